#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zembu {

// The simulated payment services that notify the merchant's server of paid orders.
enum class PaymentService { BeeCloud, Ipaynow };

// A simulated payment service's notifications of paid orders to the merchant's server. A real
// service keeps such a notification on its own side and retries it whatever becomes of the app;
// here the service lives in the app's process, so it keeps each notification (the exact signed
// request) in the data directory, "<service>/notifications.json", written before the request
// goes out, until the server takes it: a 2xx reply whose body is a JSON object.
//
// A notification not taken is posted again after each of `RetryDelays` seconds while the process
// runs, then waits; every kept notification is posted again at launch and at every return to the
// foreground (`followApplicationLifecycle`), each time on the same schedule. A reply that refuses
// it for good (a 4xx other than 408 and 429) sets it aside, once, with the status, in
// "<service>/notifications-refused.json", kept for someone to look into and never posted again. A
// damaged file is set aside and the generation before it read instead; a notification that cannot
// be read is left out, once the file as it was read is set aside.
//
// Log lines name a notification by its description and address, never by its body or headers:
// they are signed. Main thread only.
class PaymentNotifier : public std::enable_shared_from_this<PaymentNotifier> {
public:
    static constexpr std::array<double, 3> RetryDelays = {5, 30, 120};

    // The notifier of `service` in the current data directory, read from its file at the first
    // call; a new one after DataDirectory::set or `reset`, whose predecessor then hears no reply.
    static std::shared_ptr<PaymentNotifier> of(PaymentService service);
    static std::filesystem::path keptFile(PaymentService service);
    static std::filesystem::path refusedFile(PaymentService service);

    // Keeps the notification, then posts it; false (logged) when it could not be kept, and then it
    // is not posted either: a service that cannot record a payment must not report it paid.
    // `description` names it in log lines.
    [[nodiscard]] bool send(HttpRequest request, std::string description);
    // Whether a notification could be kept now, found by writing the file.
    bool canKeepNotifications() const;
    // Posts every kept notification that is not waiting for a reply, its retries starting afresh.
    void resend();

    // Every service's kept notifications are posted again when the application finishes launching
    // and when it returns to the foreground (the sandbox's start-up turns this on; `reset` off).
    static void followApplicationLifecycle();
    // How many posts of the current notifiers are waiting for their reply.
    static std::size_t awaitingReply();
    // Drops the notifiers and the lifecycle hook: what is under way does nothing more. The files stay.
    static void reset();

private:
    struct Entry {
        std::uint64_t number; // this process's name for it; not kept
        std::string description;
        HttpRequest request;
        bool awaitingReply = false;
        std::size_t retriesDone = 0;
        std::optional<RunLoop::TimerId> retry = std::nullopt;
    };

    PaymentNotifier(std::filesystem::path file, std::filesystem::path refusedFile);
    void load();
    bool save() const;
    Entry* find(std::uint64_t number);
    void post(Entry& entry);
    void heard(std::uint64_t number, const HttpResponse& response);
    void setAside(const Entry& entry, long status);
    std::string nameOf(const Entry& entry) const;

    std::filesystem::path m_file;
    std::filesystem::path m_refusedFile;
    std::vector<Entry> m_entries; // oldest first
    std::uint64_t m_nextNumber = 0;
};

} // namespace zembu
