/*
 * Keeps the notifications that payment services post to merchants, one file for each service in
 * the current data directory, and posts them until they are delivered or refused for good. send
 * saves an entry before posting it; post marks it as awaiting a reply and hands it to HttpClient
 * with a weak callback; heard drops it on delivery, moves it to the refused file on a refusal for
 * good, or schedules the next of RetryDelays. Once the retries are spent the entry stays kept for
 * resend at launch or return to the foreground. Entries are found by number, so replies and
 * retries still find the right one after the vector has changed.
 */
#include "platform/clients/PaymentNotifier.h"

#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/JsonFile.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/uikit/UIApplication.h"

#include <algorithm>
#include <map>

namespace zembu {

namespace {

// The services whose notifiers are posted again on launch and on return to the foreground.
constexpr PaymentService Services[] = {PaymentService::BeeCloud, PaymentService::Ipaynow};

// The service's folder in the data directory.
const char* folderOf(PaymentService service) {
    switch (service) {
    case PaymentService::BeeCloud:
        return "beecloud";
    case PaymentService::Ipaynow:
        return "ipaynow";
    }
    // Reached only for a value outside the enum's named ones.
    return "payment-service";
}

// Posts every service's kept notifications again when the application launches or comes back.
class LifecycleObserver : public NSObject {
public:
    std::string className() const override { return "PaymentNotifierLifecycleObserver"; }
    // Chains NSObject's table and maps "resendKept" to the method, so the notification center can
    // call it by that name.
    const SelectorTable& selectorTable() const override {
        static const SelectorTable table(
            &NSObject::selectorTable(),
            {{"resendKept", SelectorTable::method(&LifecycleObserver::resendKept)}});
        return table;
    }
    // Calling of() here creates any notifier not yet made, which loads its file before resending.
    void resendKept() {
        for (auto service : Services)
            PaymentNotifier::of(service)->resend();
    }
};

struct Registry {
    std::uint64_t generation = 0; // of the data directory the notifiers belong to
    std::map<PaymentService, std::shared_ptr<PaymentNotifier>> notifiers;
    std::shared_ptr<LifecycleObserver> lifecycleObserver;
};

Registry& registry() {
    static Registry current;
    return current;
}

// The request exactly as it goes out: the query is already part of the address.
nlohmann::json toJson(const std::string& description, const HttpRequest& request) {
    // Headers are kept as [name, value] pairs in an array, which holds their order and any
    // repeated name.
    auto headers = nlohmann::json::array();
    for (const auto& [name, value] : request.headers)
        headers.push_back(nlohmann::json::array({name, value}));
    return {{"description", description},
            {"request",
             {{"method", request.method},
              {"url", request.urlWithQuery()},
              {"headers", headers},
              {"contentType", request.contentType},
              {"body", request.body}}}};
}

bool isText(const nlohmann::json& object, const char* key) {
    return object.contains(key) && object[key].is_string();
}

// Any field missing or not text, any header that is not a pair of two strings, or an empty address
// makes the whole request unreadable.
std::optional<HttpRequest> requestFrom(const nlohmann::json& json) {
    if (!json.is_object() || !isText(json, "method") || !isText(json, "url") ||
        !isText(json, "contentType") || !isText(json, "body") || !json.contains("headers") ||
        !json["headers"].is_array())
        return std::nullopt;
    HttpRequest request;
    request.method = json["method"];
    request.url = json["url"];
    request.contentType = json["contentType"];
    request.body = json["body"];
    for (const auto& header : json["headers"]) {
        if (!header.is_array() || header.size() != 2 || !header[0].is_string() || !header[1].is_string())
            return std::nullopt;
        request.headers.emplace_back(header[0], header[1]);
    }
    if (request.url.empty())
        return std::nullopt;
    return request;
}

// The request of a notification as the file keeps it; absent when it cannot be read.
std::optional<HttpRequest> notificationOf(const nlohmann::json& kept) {
    if (!kept.is_object() || !isText(kept, "description") || !kept.contains("request"))
        return std::nullopt;
    return requestFrom(kept["request"]);
}

} // namespace

std::shared_ptr<PaymentNotifier> PaymentNotifier::of(PaymentService service) {
    auto& current = registry();
    // A new data directory drops every notifier of the old one; their pending replies reach them
    // only through weak pointers.
    if (current.generation != DataDirectory::generation()) {
        current.notifiers.clear();
        current.generation = DataDirectory::generation();
    }
    // operator[] inserts an empty pointer for a new service, which is filled just below.
    auto& notifier = current.notifiers[service];
    if (!notifier)
        notifier.reset(new PaymentNotifier(keptFile(service), refusedFile(service)));
    return notifier;
}

std::filesystem::path PaymentNotifier::keptFile(PaymentService service) {
    return DataDirectory::path() / folderOf(service) / "notifications.json";
}

std::filesystem::path PaymentNotifier::refusedFile(PaymentService service) {
    return DataDirectory::path() / folderOf(service) / "notifications-refused.json";
}

PaymentNotifier::PaymentNotifier(std::filesystem::path file, std::filesystem::path refusedFile)
    : m_file(std::move(file)), m_refusedFile(std::move(refusedFile)) {
    load();
}

void PaymentNotifier::load() {
    // A notification that cannot be read is set aside with the file as read; the others are read.
    auto stored = JsonFile::loadCollection(
        m_file,
        {.key = "notifications",
         .isEntry = [](const auto& kept) { return notificationOf(kept).has_value(); }},
        JsonFileGenerations::KeepPrevious);
    if (stored.is_null())
        return;
    // Each entry is checked again and numbered in file order from m_nextNumber.
    for (const auto& kept : stored["notifications"]) {
        if (auto request = notificationOf(kept))
            m_entries.push_back({.number = m_nextNumber++,
                                 .description = kept["description"],
                                 .request = std::move(*request)});
    }
    if (!m_entries.empty())
        platformLog.info(std::to_string(m_entries.size()) + " notifications in " + m_file.string() +
                         " wait to be posted again");
}

// Writes every entry, including those awaiting a reply.
bool PaymentNotifier::save() const {
    auto kept = nlohmann::json::array();
    for (const auto& entry : m_entries)
        kept.push_back(toJson(entry.description, entry.request));
    return JsonFile::save(m_file, {{"notifications", kept}}, JsonFileGenerations::KeepPrevious);
}

// The pointer points into m_entries and holds only until the vector next changes.
PaymentNotifier::Entry* PaymentNotifier::find(std::uint64_t number) {
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [number](const Entry& entry) { return entry.number == number; });
    return found == m_entries.end() ? nullptr : &*found;
}

std::string PaymentNotifier::nameOf(const Entry& entry) const {
    return entry.description + " to " + entry.request.url;
}

bool PaymentNotifier::send(HttpRequest request, std::string description) {
    m_entries.push_back(
        {.number = m_nextNumber++, .description = std::move(description), .request = std::move(request)});
    // Kept before it goes out, and before the app hears of the payment: a process that ends at any
    // point from here loses nothing.
    if (!save()) {
        platformLog.error(nameOf(m_entries.back()) + " could not be kept in " + m_file.string() +
                          "; not posted");
        // The entry leaves memory too, so memory and file agree, and the caller learns from false
        // that nothing was posted.
        m_entries.pop_back();
        return false;
    }
    post(m_entries.back());
    return true;
}

// Tests whether the file can be written by saving the current entries.
bool PaymentNotifier::canKeepNotifications() const {
    return save();
}

// Entries awaiting a reply are skipped so none goes out twice; others have any pending retry
// cancelled and start a fresh series of retries.
void PaymentNotifier::resend() {
    for (auto& entry : m_entries) {
        if (entry.awaitingReply)
            continue;
        if (entry.retry)
            RunLoop::main().cancel(*entry.retry);
        entry.retry.reset();
        entry.retriesDone = 0;
        post(entry);
    }
}

void PaymentNotifier::post(Entry& entry) {
    entry.awaitingReply = true;
    // Weak: a notifier replaced by that of another data directory, or reset, hears nothing more.
    std::weak_ptr<PaymentNotifier> weakSelf = shared_from_this();
    // The callback carries the number, not the entry, since the entry may move or be erased before
    // the reply comes.
    HttpClient::shared().send(entry.request, [weakSelf, number = entry.number](HttpResponse response) {
        if (auto self = weakSelf.lock())
            self->heard(number, response);
    });
}

void PaymentNotifier::heard(std::uint64_t number, const HttpResponse& response) {
    auto* entry = find(number);
    // No entry means it was already delivered, set aside, or dropped with its notifier.
    if (!entry)
        return;
    entry->awaitingReply = false;
    auto name = nameOf(*entry);
    auto refusal = response.refusal();
    if (!refusal) {
        platformLog.debug(name + " delivered");
        std::erase_if(m_entries, [number](const Entry& kept) { return kept.number == number; });
        save();
        return;
    }
    if (response.refusesForGood())
        return setAside(*entry, response.statusCode);
    // With N delays, the first post plus N retries makes N + 1 tries before the entry is left
    // kept.
    if (entry->retriesDone == RetryDelays.size()) {
        platformLog.warning(
            name + " not delivered (" + *refusal + ") after " + std::to_string(entry->retriesDone + 1) +
            " tries; kept, to be posted again at the next launch or return to the foreground");
        return;
    }
    double delay = RetryDelays[entry->retriesDone++];
    platformLog.warning(name + " not delivered (" + *refusal + "); trying again in " +
                        std::to_string(int(delay)) + " s");
    std::weak_ptr<PaymentNotifier> weakSelf = shared_from_this();
    // The handle is kept so resend can cancel it; the callback finds the entry again by number.
    entry->retry = RunLoop::main().schedule(delay, [weakSelf, number] {
        auto self = weakSelf.lock();
        auto* due = self ? self->find(number) : nullptr;
        if (!due)
            return;
        due->retry.reset();
        self->post(*due);
    });
}

void PaymentNotifier::setAside(const Entry& entry, long status) {
    auto name = nameOf(entry);
    // A damaged file, or notification, is set aside by the loading, not overwritten: nothing set
    // aside is lost.
    auto refused = JsonFile::loadCollection(m_refusedFile, {.key = "notifications"});
    if (refused.is_null())
        refused = {{"notifications", nlohmann::json::array()}};
    auto& notifications = refused["notifications"];
    auto record = toJson(entry.description, entry.request);
    // Already there when the process ended before the notification left the kept file.
    bool known = std::any_of(notifications.begin(), notifications.end(), [&](const nlohmann::json& aside) {
        // Compared by request only, so a differing status or description still counts as already
        // set aside.
        return aside.is_object() && aside.value("request", nlohmann::json()) == record["request"];
    });
    if (!known) {
        record["status"] = status;
        notifications.push_back(std::move(record));
        // Written aside before it leaves the kept file, so that it is always in one of the two.
        if (!JsonFile::save(m_refusedFile, refused)) {
            platformLog.error(name + ", refused for good (status " + std::to_string(status) +
                              "), could not be set aside; it stays kept");
            return;
        }
    }
    platformLog.warning(name + " refused for good (status " + std::to_string(status) + "); set aside in " +
                        m_refusedFile.string() + ", not posted again");
    // The number is copied because `entry` refers into m_entries, which the erase changes.
    auto number = entry.number;
    std::erase_if(m_entries, [number](const Entry& kept) { return kept.number == number; });
    save();
}

// A second call does nothing; one observer serves both the launch and the foreground
// notifications.
void PaymentNotifier::followApplicationLifecycle() {
    auto& current = registry();
    if (current.lifecycleObserver)
        return;
    current.lifecycleObserver = std::make_shared<LifecycleObserver>();
    auto& center = NSNotificationCenter::defaultCenter();
    center.addObserver(current.lifecycleObserver, "resendKept", UIApplicationDidFinishLaunchingNotification);
    center.addObserver(current.lifecycleObserver, "resendKept", UIApplicationWillEnterForegroundNotification);
}

// Counts only notifiers of the current data directory; if the generation has moved on before of()
// refreshes the registry, the answer is 0.
std::size_t PaymentNotifier::awaitingReply() {
    const auto& current = registry();
    if (current.generation != DataDirectory::generation())
        return 0;
    std::size_t count = 0;
    for (const auto& [service, notifier] : current.notifiers)
        count += std::count_if(notifier->m_entries.begin(), notifier->m_entries.end(),
                               [](const Entry& entry) { return entry.awaitingReply; });
    return count;
}

// The observer is removed from the center before the registry drops its pointer to it.
void PaymentNotifier::reset() {
    if (auto& observer = registry().lifecycleObserver)
        NSNotificationCenter::defaultCenter().removeObserver(observer.get());
    registry() = Registry{};
}

} // namespace zembu
