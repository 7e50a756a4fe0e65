#include "Utils/OrderOutbox.h"

#include "Utils/Log.h"
#include "Utils/RefusedOrders.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/JsonFile.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace zembu {

namespace {

// The route and record of an order as the file keeps it; absent when it cannot be read.
std::optional<std::pair<OrderRoute, nlohmann::json>> orderOf(const nlohmann::json& kept) {
    auto route = kept.is_object() && kept.contains("route") && kept["route"].is_string()
                     ? orderRouteWithPath(kept["route"].get<std::string>())
                     : std::nullopt;
    if (!route || !kept.contains("record") || !kept["record"].is_object())
        return std::nullopt;
    return std::pair(*route, kept["record"]);
}

} // namespace

std::shared_ptr<OrderOutbox> OrderOutbox::shared() {
    static std::shared_ptr<OrderOutbox> outbox;
    static std::uint64_t outboxGeneration = 0;
    if (!outbox || outboxGeneration != DataDirectory::generation()) {
        outbox.reset(new OrderOutbox(DataDirectory::path() / "orders" / "outbox.json"));
        outboxGeneration = DataDirectory::generation();
    }
    return outbox;
}

OrderOutbox::OrderOutbox(std::filesystem::path file) : m_file(std::move(file)) {
    load();
}

void OrderOutbox::load() {
    // An order that cannot be read is set aside with the file as read; the others are read.
    auto stored = JsonFile::loadCollection(
        m_file,
        {.key = "orders", .isEntry = [](const nlohmann::json& kept) { return orderOf(kept).has_value(); }});
    if (stored.is_null())
        return;
    for (const auto& kept : stored["orders"]) {
        if (auto order = orderOf(kept))
            m_entries.push_back({m_nextNumber++, order->first, std::move(order->second), false, {}});
    }
    if (!m_entries.empty())
        log.info(std::to_string(m_entries.size()) + " orders wait to be posted again");
}

bool OrderOutbox::save() {
    auto kept = nlohmann::json::array();
    for (const auto& entry : m_entries)
        kept.push_back({{"route", pathOf(entry.route)}, {"record", entry.record}});
    if (!JsonFile::save(m_file, {{"orders", kept}}))
        return false;
    // Every order is in the file now. Run after the loop: a callback may hand over an order.
    std::vector<std::function<void()>> nowSafe;
    for (auto& entry : m_entries)
        if (entry.whenSafe)
            nowSafe.push_back(std::exchange(entry.whenSafe, {}));
    for (const auto& whenSafe : nowSafe)
        whenSafe();
    return true;
}

OrderOutbox::Entry* OrderOutbox::find(std::uint64_t number) {
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [number](const Entry& entry) { return entry.number == number; });
    return found == m_entries.end() ? nullptr : &*found;
}

void OrderOutbox::post(OrderRoute route, nlohmann::json record, std::function<void()> whenSafe) {
    // Kept before it is sent: a process that ends while the post is under way loses nothing.
    m_entries.push_back({m_nextNumber++, route, std::move(record), false, std::move(whenSafe)});
    auto number = m_entries.back().number;
    if (!save())
        log.error("the order of transaction " + NetworkManager::transactionIdOf(m_entries.back().record) +
                  " could not be kept on the device; it waits in this process until the server takes it");
    // A `whenSafe` may have handed over another order, moving the entries.
    if (auto* entry = find(number))
        send(*entry, Posting::Alone);
}

bool OrderOutbox::canKeepOrders() {
    return save();
}

void OrderOutbox::resend() {
    if (m_roundRunning)
        return;
    m_roundLeft.clear();
    for (const auto& entry : m_entries)
        if (!entry.inFlight)
            m_roundLeft.push_back(entry.number);
    m_roundRunning = true;
    postNextOfRound();
}

void OrderOutbox::postNextOfRound() {
    while (!m_roundLeft.empty()) {
        auto* entry = find(m_roundLeft.front());
        m_roundLeft.pop_front();
        if (entry && !entry->inFlight)
            return send(*entry, Posting::InRound);
    }
    m_roundRunning = false;
}

void OrderOutbox::send(Entry& entry, Posting posting) {
    entry.inFlight = true;
    // Weak: an outbox replaced by that of another data directory hears nothing more.
    std::weak_ptr<OrderOutbox> weakSelf = shared_from_this();
    NetworkManager::sharedInstance().postOrder(
        entry.route, entry.record,
        [weakSelf, number = entry.number, posting](NetworkManager::Acknowledgement acknowledgement,
                                                   long statusCode) {
            if (auto self = weakSelf.lock())
                self->heard(number, posting, acknowledgement, statusCode);
        });
}

void OrderOutbox::heard(std::uint64_t number, Posting posting,
                        NetworkManager::Acknowledgement acknowledgement, long statusCode) {
    if (auto* entry = find(number)) {
        entry->inFlight = false;
        if (acknowledgement == NetworkManager::Acknowledgement::Taken)
            remove(number);
        // Posted again it would be refused again: set aside, it no longer comes back. Should that
        // fail, it stays here, tried in each round without holding up the others.
        else if (acknowledgement == NetworkManager::Acknowledgement::RefusedForGood &&
                 RefusedOrders::setAside(entry->route, entry->record, statusCode))
            remove(number);
    }
    if (posting == Posting::InRound)
        postNextOfRound();
}

void OrderOutbox::remove(std::uint64_t number) {
    auto* entry = find(number);
    auto whenSafe = std::exchange(entry->whenSafe, {});
    std::erase_if(m_entries, [number](const Entry& kept) { return kept.number == number; });
    save();
    if (whenSafe)
        whenSafe();
}

} // namespace zembu
