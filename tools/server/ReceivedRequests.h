#pragma once

#include <mutex>
#include <nlohmann/json.hpp>

namespace zembu {

// What the server was asked, oldest first, one JSON object a request, for tests to inspect
// through the admin routes. Safe from any thread.
class ReceivedRequests {
public:
    void add(nlohmann::json request);
    nlohmann::json all() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    nlohmann::json m_requests = nlohmann::json::array();
};

} // namespace zembu
