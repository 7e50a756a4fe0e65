#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace zembu::testing {

// Asks `holds` every few milliseconds of real time until it holds, for at most `seconds`; whether
// it held. For what another process (the app, the server) does in its own time.
inline bool eventually(const std::function<bool()>& holds, double seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace zembu::testing
