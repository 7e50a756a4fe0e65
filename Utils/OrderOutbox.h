#pragma once

#include "Utils/NetworkManager.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace zembu {

// The order posts that must reach the app server: the Bmob orders and the free orders. An order
// is kept in the data directory ("orders/outbox.json", rewritten atomically and durably) from the
// moment it is handed over until a post of it is taken, so that neither a failed post nor the end
// of the process loses it. Kept orders are posted again, exactly as first posted, by `resend`,
// which the app delegate calls at launch and on every return to the foreground. An order the
// server refuses for good is set aside in "orders/refused.json" instead (RefusedOrders). Main
// thread only.
class OrderOutbox : public std::enable_shared_from_this<OrderOutbox> {
public:
    // The outbox of the current data directory, read from its file at the first call; a new one
    // after DataDirectory::set. A damaged file is set aside and the outbox starts empty; orders
    // that cannot be read (of another form, or nested too deep) are set aside with a copy of the
    // file as read, and the others are read (JsonFile::loadCollection).
    static std::shared_ptr<OrderOutbox> shared();

    // Keeps the order, then posts it. `whenSafe` runs once the order can no longer be lost: at
    // once when the file keeps it; else (the file cannot be written) not before a later save
    // keeps it, the server takes it or it is set aside, while it waits in this process only. So
    // whatever shows the order done, or hides its offer, belongs in `whenSafe`.
    void post(OrderRoute route, nlohmann::json record, std::function<void()> whenSafe = {});
    // Whether the file can be written now (by writing it): for a caller that cannot undo what
    // follows the order's creation, to refuse to start while an order would not be kept.
    bool canKeepOrders();
    // One round of posting the kept orders again, oldest first, each once the previous one has
    // its reply; every order gets its try, whatever became of those before it. Orders whose post
    // is under way are left to it. While a round runs, another call does nothing.
    void resend();

private:
    enum class Posting { Alone, InRound };
    struct Entry {
        std::uint64_t number; // this process's name for it; not kept
        OrderRoute route;
        nlohmann::json record;
        bool inFlight = false;
        std::function<void()> whenSafe; // until the order is safe
    };

    explicit OrderOutbox(std::filesystem::path file);
    void load();
    // False when the file could not be written; once it is, the `whenSafe` of every order runs.
    bool save();
    Entry* find(std::uint64_t number);
    void send(Entry& entry, Posting posting);
    void heard(std::uint64_t number, Posting posting, NetworkManager::Acknowledgement acknowledgement,
               long statusCode);
    // The order is on the server or set aside: out of the outbox.
    void remove(std::uint64_t number);
    void postNextOfRound();

    std::filesystem::path m_file;
    std::vector<Entry> m_entries; // oldest first
    std::uint64_t m_nextNumber = 0;
    bool m_roundRunning = false;
    std::deque<std::uint64_t> m_roundLeft; // the running round's orders not posted yet
};

} // namespace zembu
