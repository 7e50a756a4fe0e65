#pragma once

#include "Utils/NetworkManager.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace zembu {

// The order posts that must reach the app server: the Bmob orders and the free orders. An order
// is kept in the data directory ("orders/outbox.json", rewritten atomically) from the moment it
// is handed over until a post of it is taken, so that neither a failed post nor the end of the
// process loses it. Kept orders are posted again, exactly as first posted, by `resend`, which
// the app delegate calls at launch and on every return to the foreground. Main thread only.
class OrderOutbox : public std::enable_shared_from_this<OrderOutbox> {
public:
    // The outbox of the current data directory, read from its file at the first call; a new one
    // after DataDirectory::set. A damaged file is set aside and the outbox starts empty; an order
    // that cannot be read is set aside on its own.
    static std::shared_ptr<OrderOutbox> shared();

    // Keeps the order, then posts it. It stays kept until a post of it is taken.
    void post(OrderRoute route, nlohmann::json record);
    // One round of posting the kept orders again, oldest first, each once its predecessor is
    // taken; the round ends at the first post that is not taken. Orders whose post is under way
    // are left to it. While a round runs, another call does nothing.
    void resend();

private:
    enum class Posting { Alone, InRound };
    struct Entry {
        std::uint64_t number; // this process's name for it; not kept
        OrderRoute route;
        nlohmann::json record;
        bool inFlight = false;
    };

    explicit OrderOutbox(std::filesystem::path file);
    void load();
    void save() const;
    Entry* find(std::uint64_t number);
    void send(Entry& entry, Posting posting);
    void heard(std::uint64_t number, Posting posting, NetworkManager::Acknowledgement acknowledgement);
    void postNextOfRound();

    std::filesystem::path m_file;
    std::vector<Entry> m_entries; // oldest first
    nlohmann::json m_unreadableOrders = nlohmann::json::array(); // when they could not be set aside
    std::uint64_t m_nextNumber = 0;
    bool m_roundRunning = false;
    std::deque<std::uint64_t> m_roundLeft; // the running round's orders not posted yet
};

} // namespace zembu
