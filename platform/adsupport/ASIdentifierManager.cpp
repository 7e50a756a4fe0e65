/*
 * Keeps one advertising identifier for each data directory. The first request after the data
 * directory's generation changes reads the identifier file and keeps its value if it is an
 * upper-case UUID; otherwise a new random one is made and saved. Both public methods hold the
 * mutex, so a load and a reset never interleave, and a reset marks the current generation as
 * loaded so that the next request returns the new value without reading the file.
 */
#include "platform/adsupport/ASIdentifierManager.h"

#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/JsonFile.h"
#include "platform/foundation/Logger.h"

#include <openssl/rand.h>
#include <random>
#include <regex>

namespace zembu {

namespace {

constexpr char IdentifierKey[] = "advertisingIdentifier";

std::filesystem::path identifierFile() {
    return DataDirectory::path() / "advertising-identifier.json";
}

// The 16 bytes come from OpenSSL; when RAND_bytes fails they come from std::random_device instead.
std::string randomUpperCaseUuid() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        std::random_device device;
        for (auto& byte : bytes)
            byte = static_cast<unsigned char>(device());
    }
    bytes[6] = (bytes[6] & 0x0F) | 0x40; // version 4: random
    bytes[8] = (bytes[8] & 0x3F) | 0x80; // the standard variant
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string text;
    // A dash goes before bytes 4, 6, 8 and 10, giving groups of 4, 2, 2, 2 and 6 bytes, i.e.
    // 8-4-4-4-12 hexadecimal characters, 36 in all.
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += Hex[bytes[i] >> 4];
        text += Hex[bytes[i] & 0xF];
    }
    return text;
}

bool isUpperCaseUuid(const std::string& text) {
    // Upper case only: a stored identifier in lower case counts as malformed and is replaced.
    static const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    return std::regex_match(text, form);
}

} // namespace

ASIdentifierManager& ASIdentifierManager::sharedManager() {
    static ASIdentifierManager manager;
    return manager;
}

void ASIdentifierManager::loadIfNeeded() {
    auto generation = DataDirectory::generation();
    if (m_loadedGeneration == generation)
        return;
    // Marked before the file is read, so a failing save does not cause a retry on every call; the
    // identifier made here stays in memory for this generation.
    m_loadedGeneration = generation;

    auto file = identifierFile();
    auto stored = JsonFile::load(file);
    if (stored.is_object() && stored.contains(IdentifierKey) && stored[IdentifierKey].is_string() &&
        isUpperCaseUuid(stored[IdentifierKey].get<std::string>())) {
        m_identifier = stored[IdentifierKey].get<std::string>();
        return;
    }
    // Only a stored value that is not null is logged as malformed.
    if (!stored.is_null())
        platformLog.error("advertising identifier in " + file.string() + " is malformed; a new one is made");
    m_identifier = randomUpperCaseUuid();
    JsonFile::save(file, {{IdentifierKey, m_identifier}});
}

std::string ASIdentifierManager::advertisingIdentifier() {
    std::lock_guard lock(m_mutex);
    loadIfNeeded();
    return m_identifier;
}

void ASIdentifierManager::resetAdvertisingIdentifier() {
    std::lock_guard lock(m_mutex);
    m_loadedGeneration = DataDirectory::generation();
    m_identifier = randomUpperCaseUuid();
    JsonFile::save(identifierFile(), {{IdentifierKey, m_identifier}});
}

} // namespace zembu
