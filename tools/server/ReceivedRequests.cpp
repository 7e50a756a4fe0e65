#include "tools/server/ReceivedRequests.h"

namespace zembu {

void ReceivedRequests::add(nlohmann::json request) {
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(request));
}

nlohmann::json ReceivedRequests::all() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void ReceivedRequests::clear() {
    std::lock_guard lock(m_mutex);
    m_requests = nlohmann::json::array();
}

} // namespace zembu
