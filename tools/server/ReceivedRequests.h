#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zembu {

// What the server was asked, oldest first, one JSON object a request, for tests to inspect
// through the admin routes: the last `Capacity` requests, with their texts cut to
// `MaxTextBytes`, so that the log stays small whatever clients send. Safe from any thread.
class ReceivedRequests {
public:
    static constexpr std::size_t Capacity = 1000;
    static constexpr std::size_t MaxTextBytes = 4096;

    // Sets `entry[key]` to `text`; a longer text is cut to its first `MaxTextBytes` bytes and
    // `entry[key + "_cut"]` is set true.
    static void setText(nlohmann::json& entry, const std::string& key, std::string_view text);

    void add(nlohmann::json request);
    nlohmann::json all() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::deque<nlohmann::json> m_requests;
};

} // namespace zembu
