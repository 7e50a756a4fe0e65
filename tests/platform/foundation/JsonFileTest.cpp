#include "platform/foundation/JsonFile.h"
#include "support/ReadOnlyFolder.h"
#include "support/TemporaryFolder.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>

namespace zembu {
namespace {

using Generations = JsonFileGenerations;

class JsonFileTest : public ::testing::Test {
protected:
    static void write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string read(const std::filesystem::path& file) {
        std::ifstream input(file, std::ios::binary);
        std::stringstream text;
        text << input.rdbuf();
        return text.str();
    }
    // What the files set aside in the folder hold, sorted.
    std::vector<std::string> setAside() const {
        std::vector<std::string> texts;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            if (entry.path().filename().string().find(".damaged-") != std::string::npos)
                texts.push_back(read(entry.path()));
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    testing::TemporaryFolder folder;
    std::filesystem::path file = folder.path() / "kept.json";
    std::filesystem::path previous = JsonFile::previousGeneration(file);
};

TEST_F(JsonFileTest, ADamagedFileIsSetAsideAndGivesWayToThePreviousGeneration) {
    struct Case {
        const char* name;
        std::optional<std::string> current;
        std::optional<std::string> previous;
        Generations generations;
        nlohmann::json loaded;
        std::vector<std::string> setAside;
    };
    const std::string Damaged = R"({"n": )";
    const std::string Before = R"({"n": 1})";
    constexpr auto Keep = Generations::KeepPrevious;
    const Case cases[] = {
        {"a good file", R"({"n": 2})", Before, Keep, {{"n", 2}}, {}},
        {"not JSON", Damaged, Before, Keep, {{"n", 1}}, {Damaged}},
        {"refused by the check", "[2]", Before, Keep, {{"n", 1}}, {"[2]"}},
        {"damaged, nothing before it", Damaged, std::nullopt, Keep, nullptr, {Damaged}},
        {"damaged, and the generation before too", Damaged, "null", Keep, nullptr, {"null", Damaged}},
        {"removed", std::nullopt, Before, Keep, nullptr, {}},
        {"damaged, without generations", Damaged, Before, Generations::LatestOnly, nullptr, {Damaged}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.path());
        std::filesystem::create_directories(folder.path());
        if (c.current)
            write(file, *c.current);
        if (c.previous)
            write(previous, *c.previous);

        ::testing::internal::CaptureStderr();
        auto loaded = JsonFile::load(
            file, [](const auto& document) { return document.is_object(); }, c.generations);
        auto logged = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(setAside(), c.setAside);
        if (!c.setAside.empty()) {
            EXPECT_FALSE(std::filesystem::exists(file));
            EXPECT_NE(logged.find("set aside as " + file.string() + ".damaged-"), std::string::npos)
                << logged;
        }
    }
}

TEST_F(JsonFileTest, SavingKeepsTheGenerationBeforeUntilTheFileIsRemoved) {
    JsonFile::save(file, {{"n", 1}}, Generations::KeepPrevious);
    EXPECT_FALSE(std::filesystem::exists(previous));
    JsonFile::save(file, {{"n", 2}}, Generations::KeepPrevious);
    JsonFile::save(file, {{"n", 3}}, Generations::KeepPrevious);
    EXPECT_EQ(JsonFile::load(file), (nlohmann::json{{"n", 3}}));
    EXPECT_EQ(JsonFile::load(previous), (nlohmann::json{{"n", 2}}));

    // A removed file starts afresh: what came before it is not a generation of the new one.
    std::filesystem::remove(file);
    JsonFile::save(file, {{"n", 1}}, Generations::KeepPrevious);
    EXPECT_FALSE(std::filesystem::exists(previous));

    JsonFile::save(file, {{"n", 2}});
    EXPECT_FALSE(std::filesystem::exists(previous)) << "only when asked for";
}

TEST_F(JsonFileTest, APartSetAsideGetsAFileOfItsOwn) {
    write(file, "{}");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(JsonFile::saveAside(file, {{"broken", 1}}));
    auto logged = ::testing::internal::GetCapturedStderr();
    auto aside = setAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(aside[0]), (nlohmann::json{{"broken", 1}}));
    EXPECT_NE(logged.find("set aside as " + file.string() + ".damaged-"), std::string::npos) << logged;
    EXPECT_EQ(read(file), "{}");
}

TEST_F(JsonFileTest, AFileThatCannotBeWrittenStaysAsItWasAndTheLogSaysWhy) {
    JsonFile::save(file, {{"n", 1}}, Generations::KeepPrevious);
    testing::ReadOnlyFolder readOnly(folder.path());
    if (!readOnly.holds())
        GTEST_SKIP() << "this machine cannot make a folder read-only";

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(JsonFile::save(file, {{"n", 2}}, Generations::KeepPrevious));
    EXPECT_FALSE(JsonFile::saveAside(file, {{"n", 2}}));
    auto logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(JsonFile::load(file), (nlohmann::json{{"n", 1}}));
    EXPECT_NE(logged.find("could not write " + file.string() + ": "), std::string::npos) << logged;
    EXPECT_NE(logged.find("could not be set aside"), std::string::npos) << logged;
}

} // namespace
} // namespace zembu
