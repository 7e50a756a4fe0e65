#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace zembu {

// The device's advertising identifier: a random UUID made once per data directory and kept there
// ("advertising-identifier.json"), so that it survives launches like the phone's. Thread-safe.
class ASIdentifierManager {
public:
    static ASIdentifierManager& sharedManager();

    // The identifier as 36 upper-case hexadecimal characters in groups of 8-4-4-4-12.
    std::string advertisingIdentifier();
    // What the user's "reset advertising identifier" does: a new random identifier, kept from now
    // on, while the app may be running.
    void resetAdvertisingIdentifier();

private:
    ASIdentifierManager() = default;
    void loadIfNeeded();

    std::mutex m_mutex;
    std::string m_identifier;
    std::uint64_t m_loadedGeneration = 0; // the data directory the identifier belongs to
};

} // namespace zembu
