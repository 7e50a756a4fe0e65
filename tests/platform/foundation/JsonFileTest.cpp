/*
 * Tests how JsonFile loads and saves JSON files. load renames a file aside with a .damaged- suffix
 * and logs it when the file is not valid JSON, nests past 32 levels, names a member twice, has
 * bytes after a NUL, is not a regular file, exceeds RegularFile::MaxSize, or fails the caller's
 * check. With KeepPrevious it then tries the previous generation. loadCollection does the same for
 * one array or object of entries, dropping only bad entries and rewriting the file without them.
 * save refuses documents that would not be read back and keeps a previous generation when asked.
 */
#include "platform/foundation/JsonFile.h"
#include "platform/foundation/RegularFile.h"
#include "support/ImmutableFile.h"
#include "support/ReadOnlyFolder.h"
#include "support/TemporaryFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zembu {
namespace {

using Generations = JsonFileGenerations;

class JsonFileTest : public ::testing::Test {
protected:
    // Binary mode writes the text byte for byte, so NUL bytes in the cases reach the file
    // unchanged.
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
            // Any name containing .damaged- counts, whether it was the current file or the
            // previous generation.
            if (entry.path().filename().string().find(".damaged-") != std::string::npos)
                texts.push_back(read(entry.path()));
        }
        // Directory order is unspecified, so the texts are sorted to match the sorted lists the
        // cases give.
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    // Brackets `levels` deep around nothing.
    static std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }
    // Texts by their size and start, for the messages of texts nested many thousands deep.
    static std::string describe(const std::vector<std::string>& texts) {
        std::string description;
        // Only the first 60 bytes go into the message, so failures about texts 100,000 levels deep
        // stay readable.
        for (const auto& text : texts)
            description += std::to_string(text.size()) + " bytes: " + text.substr(0, 60) + "\n";
        return description;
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
    // Our files nest a few levels; the limit is 32, the root included.
    const std::string AsDeepAsAllowed = R"({"n": )" + nested(31) + "}";
    const std::string TooDeep = R"({"n": )" + nested(32) + "}";
    const std::string NamedTwice = R"({"n": 2, "n": 3})";
    // Two NUL bytes are followed by a second object; the text after the NUL is not ignored, so the
    // whole file counts as damaged.
    const std::string AfterANul = R"({"n": 2})" + std::string(2, '\0') + R"({"n": 3})";
    constexpr auto Keep = Generations::KeepPrevious;
    // "[2]" is valid JSON but fails the object check. The expected lists are sorted, so "null"
    // comes before Damaged because 'n' sorts before '{'. In "removed", the previous generation is
    // not loaded when the current file is missing.
    const Case cases[] = {
        {"a good file", R"({"n": 2})", Before, Keep, {{"n", 2}}, {}},
        {"nested as deep as allowed",
         AsDeepAsAllowed,
         Before,
         Keep,
         nlohmann::json::parse(AsDeepAsAllowed),
         {}},
        {"nested too deep", TooDeep, Before, Keep, {{"n", 1}}, {TooDeep}},
        {"not JSON", Damaged, Before, Keep, {{"n", 1}}, {Damaged}},
        {"a member named twice", NamedTwice, Before, Keep, {{"n", 1}}, {NamedTwice}},
        {"bytes after a NUL", AfterANul, Before, Keep, {{"n", 1}}, {AfterANul}},
        {"refused by the check", "[2]", Before, Keep, {{"n", 1}}, {"[2]"}},
        {"damaged, nothing before it", Damaged, std::nullopt, Keep, nullptr, {Damaged}},
        {"damaged, and the generation before too", Damaged, "null", Keep, nullptr, {"null", Damaged}},
        {"removed", std::nullopt, Before, Keep, nullptr, {}},
        {"damaged, without generations", Damaged, Before, Generations::LatestOnly, nullptr, {Damaged}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so files set aside by one case do not show up in
        // the next.
        std::filesystem::remove_all(folder.path());
        std::filesystem::create_directories(folder.path());
        if (c.current)
            write(file, *c.current);
        if (c.previous)
            write(previous, *c.previous);

        ::testing::internal::CaptureStderr();
        // The check accepts only objects, which is how "[2]" and the previous generation "null"
        // come to be refused.
        auto loaded = JsonFile::load(
            file, [](const auto& document) { return document.is_object(); }, c.generations);
        auto logged = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(setAside(), c.setAside);
        // Whenever something was set aside, the current file must be gone from its name, and the
        // log must give the name it was moved to.
        if (!c.setAside.empty()) {
            EXPECT_FALSE(std::filesystem::exists(file));
            EXPECT_NE(logged.find("set aside as " + file.string() + ".damaged-"), std::string::npos)
                << logged;
        }
    }
}

// Runs `action`; should it still run after two seconds, blocked opening a named pipe at `pipe`,
// the pipe gets a writer, which lets it go on, and the action is reported as having waited.
bool waitedOnPipe(const std::filesystem::path& pipe, const std::function<void()>& action) {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool waited = false;
    // The watchdog waits up to two seconds for the action to finish. Its predicate also covers
    // done being set before the wait begins.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (finished.wait_for(lock, std::chrono::seconds(2), [&] { return done; }))
            return;
        waited = true;
        // For a named pipe, a non-blocking open of the write end succeeds only while a reader is
        // opening it, and it releases that reader; closing at once leaves the reader at end of
        // file.
        int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    });
    action();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_one();
    // Joined before returning, as the thread refers to this function's locals.
    watchdog.join();
    return waited;
}

TEST_F(JsonFileTest, WhatIsNotARegularFileOrIsPastTheSizeLimitIsSetAsideUnread) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        std::string damage;
    };
    const Case cases[] = {
        {"a named pipe", [](const auto& file) { ::mkfifo(file.c_str(), 0600); }, "it is not a regular file"},
        {"a link to a device", [](const auto& file) { std::filesystem::create_symlink("/dev/null", file); },
         "it is not a regular file"},
        {"a folder", [](const auto& file) { std::filesystem::create_directory(file); }, "it is a folder"},
        {"one byte past the limit",
         [](const auto& file) {
             write(file, "{}");
             // Resizing pads the two bytes of "{}" with zero bytes up to MaxSize + 1, one past the
             // limit, so the size alone refuses it.
             std::filesystem::resize_file(file, RegularFile::MaxSize + 1);
         },
         "it is larger than 16 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.path());
        std::filesystem::create_directories(folder.path());
        c.make(file);
        // symlink_status reports the link itself rather than /dev/null, so the kind compared below
        // is what was actually renamed.
        auto kind = std::filesystem::symlink_status(file).type();

        ::testing::internal::CaptureStderr();
        nlohmann::json loaded;
        // A true result would mean loadCollection opened the pipe and sat blocked until the
        // watchdog released it.
        EXPECT_FALSE(waitedOnPipe(file, [&] { loaded = JsonFile::loadCollection(file, {.key = "list"}); }));
        auto logged = ::testing::internal::GetCapturedStderr();

        EXPECT_TRUE(loaded.is_null());
        // symlink_status is used so that a link left in place would count, whatever its target.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
        std::vector<std::filesystem::file_type> setAsideKinds;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            setAsideKinds.push_back(entry.symlink_status().type());
        EXPECT_EQ(setAsideKinds, std::vector{kind}) << "renamed aside as it was";
        EXPECT_NE(logged.find("(" + c.damage + ") set aside as " + file.string() + ".damaged-"),
                  std::string::npos)
            << logged;
    }
}

TEST_F(JsonFileTest, SavingKeepsTheGenerationBeforeUntilTheFileIsRemoved) {
    // The first save has no earlier file to keep. From the second on, each save moves the file it
    // replaces into the previous generation, so after three saves it holds n = 2.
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

TEST_F(JsonFileTest, ADamagedEntryIsLeftOutAndTheFileAsReadSetAsideBeforeItIsWrittenWithoutIt) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> previous; // read with KeepPrevious when given
        nlohmann::json loaded;
        std::vector<std::string> setAside;
    };
    // The entries are anything but a text, in the array "list", or by name in the object "byName".
    const std::string Deep = nested(100000);
    const std::string Good = R"({"list": [1, 2]})";
    const std::string DeepEntry = R"({"list": [1, )" + Deep + ", 2]}";
    const std::string DeepNamedEntry = R"({"byName": {"a": 1, "b": )" + Deep + "}}";
    // One level too deep within an entry: the entry goes whole, never cut down to what is shallow.
    const std::string DeepWithinAnEntry = R"({"list": [1, {"n": 2, "deeper": )" + nested(30) + "}]}";
    // The over-deep value sits under "other", outside the collection; the expected result keeps
    // only "list" with its entry 1.
    const std::string DeepElsewhere = R"({"list": [1], "other": )" + Deep + "}";
    const std::string NotAnEntry = R"({"list": [1, "two"]})";
    // Several refused strings lie between good entries: all of them go, and 1 and 2 keep their
    // order.
    const std::string NotEntries = R"({"list": ["a", 1, "b", "c", 2, "d"]})";
    const std::string EntryNamedTwice = R"({"list": [1, {"n": 2, "n": 3}, 2]})";
    // Unlike a duplicate inside an entry, a duplicate collection key refuses the whole document.
    const std::string CollectionNamedTwice = R"({"list": [1], "list": [2]})";
    const std::string AfterANul = Good + std::string(2, '\0') + R"({"list": []})";
    const std::string NotJson = R"({"list": [1)";
    const nlohmann::json One = {{"list", {1}}};
    const nlohmann::json OneAndTwo = {{"list", {1, 2}}};
    // In the last case the current file is not JSON, so the previous generation is read and loses
    // its deep entry. NotJson sorts first in its list because it is a prefix of DeepEntry.
    const Case cases[] = {
        {"every entry good", Good, std::nullopt, OneAndTwo, {}},
        {"an entry nested 100,000 deep", DeepEntry, std::nullopt, OneAndTwo, {DeepEntry}},
        {"an entry by name nested 100,000 deep",
         DeepNamedEntry,
         std::nullopt,
         {{"byName", {{"a", 1}}}},
         {DeepNamedEntry}},
        {"a part too deep within an entry", DeepWithinAnEntry, std::nullopt, One, {DeepWithinAnEntry}},
        {"a part too deep outside the entries", DeepElsewhere, std::nullopt, One, {DeepElsewhere}},
        {"an entry the check refuses", NotAnEntry, std::nullopt, One, {NotAnEntry}},
        {"entries the check refuses, side by side", NotEntries, std::nullopt, OneAndTwo, {NotEntries}},
        {"an entry with a member named twice", EntryNamedTwice, std::nullopt, OneAndTwo, {EntryNamedTwice}},
        {"the collection named twice", CollectionNamedTwice, std::nullopt, nullptr, {CollectionNamedTwice}},
        {"bytes after a NUL", AfterANul, std::nullopt, nullptr, {AfterANul}},
        {"the whole file nested too deep", Deep, std::nullopt, nullptr, {Deep}},
        {"a damaged file, and a damaged entry in the generation before",
         NotJson,
         DeepEntry,
         OneAndTwo,
         {NotJson, DeepEntry}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.path());
        std::filesystem::create_directories(folder.path());
        write(file, c.text);
        if (c.previous)
            write(previous, *c.previous);
        // Only the by-name case begins with this key; every other case reads the array "list".
        bool byName = c.text.starts_with(R"({"byName")");
        // The check refuses only strings, so every other damaged entry in the cases is broken by
        // depth or by a duplicate member.
        JsonFile::Collection numbers = {
            .key = byName ? "byName" : "list",
            .type = byName ? nlohmann::json::value_t::object : nlohmann::json::value_t::array,
            .isEntry = [](const nlohmann::json& entry) { return !entry.is_string(); }};
        auto generations = c.previous ? Generations::KeepPrevious : Generations::LatestOnly;

        ::testing::internal::CaptureStderr();
        auto loaded = JsonFile::loadCollection(file, numbers, generations);
        auto logged = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(loaded, c.loaded);
        auto aside = setAside();
        // EXPECT_TRUE with describe is used so a failure prints sizes and openings instead of
        // texts 100,000 levels deep.
        EXPECT_TRUE(aside == c.setAside) << "set aside:\n"
                                         << describe(aside) << "expected:\n"
                                         << describe(c.setAside);
        if (!c.setAside.empty())
            EXPECT_NE(logged.find("set aside as " + folder.path().string()), std::string::npos) << logged;
        if (c.loaded.is_null()) {
            EXPECT_FALSE(std::filesystem::exists(file));
        } else {
            // Written without the damaged entries: read again, it sets nothing more aside.
            EXPECT_EQ(JsonFile::loadCollection(file, numbers, generations), c.loaded);
            EXPECT_EQ(setAside().size(), c.setAside.size());
        }
    }
}

TEST_F(JsonFileTest, AFileWhoseDamagedEntriesCannotBeSetAsideIsNotWrittenUntilTheyAre) {
    const std::string text = R"({"list": [1, )" + nested(100000) + "]}";
    write(file, text);
    // Held in an optional so the folder can be made writable again before the save below.
    std::optional<testing::ReadOnlyFolder> readOnly(folder.path());
    if (!readOnly->holds())
        GTEST_SKIP() << "this machine cannot make a folder read-only";

    ::testing::internal::CaptureStderr();
    // The damaged entry is still dropped from the result, although nothing can be renamed or
    // written in the folder.
    EXPECT_EQ(JsonFile::loadCollection(file, {.key = "list"}), (nlohmann::json{{"list", {1}}}));
    readOnly.reset();
    EXPECT_EQ(read(file), text) << "kept as it was";

    // The next save sets the file as read aside first.
    EXPECT_TRUE(JsonFile::save(file, {{"list", {1, 3}}}));
    auto logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(JsonFile::load(file), (nlohmann::json{{"list", {1, 3}}}));
    auto aside = setAside();
    EXPECT_TRUE(aside == std::vector{text}) << describe(aside);
    // The log captured over the load and the save says the file keeps the damaged entries until
    // they can be set aside.
    EXPECT_NE(logged.find(file.string() + " keeps them until it is"), std::string::npos) << logged;
}

TEST_F(JsonFileTest, TheSameDamagedEntriesAreCopiedAsideOnceHoweverOftenTheFileIsRead) {
    // The file cannot be replaced, so it keeps its damaged entry; its folder still takes new files.
    const std::string text = R"({"list": [1, "two", 3]})";
    write(file, text);
    // ImmutableFile stops the file from being replaced, so each load finds the same damaged entry
    // again.
    testing::ImmutableFile unreplaceable(file);
    if (!unreplaceable.holds())
        GTEST_SKIP() << "this machine cannot make a file immutable";

    ::testing::internal::CaptureStderr();
    for (int launch = 0; launch < 4; ++launch) {
        auto loaded = JsonFile::loadCollection(
            file, {.key = "list", .isEntry = [](const nlohmann::json& entry) { return entry.is_number(); }});
        EXPECT_EQ(loaded, (nlohmann::json{{"list", {1, 3}}}));
    }
    auto logged = ::testing::internal::GetCapturedStderr();
    // Four loads give one copy: a text already set aside is not copied again, and the log says
    // where it went before.
    EXPECT_EQ(setAside(), std::vector{text});
    EXPECT_NE(logged.find("was set aside before as " + file.string() + ".damaged-"), std::string::npos)
        << logged;
}

TEST_F(JsonFileTest, ADocumentThatWouldNotBeReadBackIsNotWritten) {
    JsonFile::save(file, {{"n", 1}});
    struct Case {
        const char* name;
        nlohmann::json document;
        std::string why;
    };
    // The first literal is split after \xff because a hex escape takes every hex digit that
    // follows, and 345 would join it. In the second case the string alone is MaxSize bytes, so
    // with its quotes and the object around it the text is past the limit.
    const Case cases[] = {
        {"a text that is not UTF-8",
         {{"n", "12\xff"
                "345"}},
         "it holds text that is not UTF-8"},
        {"past the size limit", {{"n", std::string(RegularFile::MaxSize, 'a')}}, "larger than 16 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(JsonFile::save(file, c.document));
        auto logged = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(JsonFile::load(file), (nlohmann::json{{"n", 1}}));
        EXPECT_NE(logged.find("could not write " + file.string() + ": "), std::string::npos) << logged;
        EXPECT_NE(logged.find(c.why), std::string::npos) << logged;
    }
}

TEST_F(JsonFileTest, AFileThatCannotBeWrittenStaysAsItWasAndTheLogSaysWhy) {
    JsonFile::save(file, {{"n", 1}}, Generations::KeepPrevious);
    testing::ReadOnlyFolder readOnly(folder.path());
    if (!readOnly.holds())
        GTEST_SKIP() << "this machine cannot make a folder read-only";

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(JsonFile::save(file, {{"n", 2}}, Generations::KeepPrevious));
    auto logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(JsonFile::load(file), (nlohmann::json{{"n", 1}}));
    EXPECT_NE(logged.find("could not write " + file.string() + ": "), std::string::npos) << logged;
}

} // namespace
} // namespace zembu
