/*
 * Keeps a bounded, locked log of requests. add appends and drops the oldest entry once more than
 * Capacity are held, all copies the deque into a JSON array under the lock, and clear empties it.
 */
#include "tools/server/ReceivedRequests.h"

namespace zembu {

void ReceivedRequests::setText(nlohmann::json& entry, const std::string& key, std::string_view text) {
    entry[key] = std::string(text.substr(0, MaxTextBytes));
    if (text.size() > MaxTextBytes)
        entry[key + "_cut"] = true;
}

void ReceivedRequests::add(nlohmann::json request) {
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(request));
    if (m_requests.size() > Capacity)
        m_requests.pop_front();
}

nlohmann::json ReceivedRequests::all() const {
    std::lock_guard lock(m_mutex);
    return nlohmann::json(m_requests);
}

void ReceivedRequests::clear() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

} // namespace zembu
