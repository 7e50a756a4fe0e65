#include "platform/foundation/JsonFile.h"

#include "platform/foundation/Logger.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zembu {

namespace {

std::filesystem::path setAsideName(const std::filesystem::path& file) {
    auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    auto candidate = file;
    candidate += ".damaged-" + std::to_string(stamp);
    for (int suffix = 1; std::filesystem::exists(candidate); ++suffix) {
        candidate = file;
        candidate += ".damaged-" + std::to_string(stamp) + "-" + std::to_string(suffix);
    }
    return candidate;
}

} // namespace

nlohmann::json JsonFile::load(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    if (!input)
        return nullptr;
    std::stringstream contents;
    contents << input.rdbuf();
    input.close();

    auto document = nlohmann::json::parse(contents.str(), nullptr, /*allow_exceptions=*/false);
    if (!document.is_discarded())
        return document;

    auto aside = setAsideName(file);
    std::error_code error;
    std::filesystem::rename(file, aside, error);
    if (error)
        platformLog.error("damaged file " + file.string() + " could not be set aside: " + error.message());
    else
        platformLog.error("damaged file " + file.string() + " set aside as " + aside.string());
    return nullptr;
}

bool JsonFile::save(const std::filesystem::path& file, const nlohmann::json& document) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    auto temporary = file;
    temporary += ".tmp-" + std::to_string(::getpid());

    std::string text = document.dump(2);
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                   std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0;
    if (out)
        written = (std::fclose(out) == 0) && written;
    if (written) {
        std::filesystem::rename(temporary, file, error);
        written = !error;
    }
    if (!written) {
        std::filesystem::remove(temporary, error);
        platformLog.error("could not write " + file.string());
    }
    return written;
}

} // namespace zembu
