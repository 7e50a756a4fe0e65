#pragma once

#include "platform/net/HttpRequest.h"

#include <array>
#include <cstddef>
#include <string>

namespace zembu {

// Delivers a simulated payment service's notification to the merchant's server, from the app
// process, through the platform's HTTP client. A notification is delivered when the reply is 2xx
// and its body reads as a JSON object; otherwise it is sent again after each of `RetryDelays`
// seconds on the run loop, and after the last try given up with an error line. Log lines name
// the notification by its description and address, never by its body or headers (they are signed).
// Main thread only.
class PaymentNotifier {
public:
    static constexpr std::array<double, 3> RetryDelays = {5, 30, 120};

    static void send(HttpRequest request, std::string description);
    // How many tries are waiting for their reply.
    static std::size_t awaitingReply();

    // Notifications still under way are dropped: their replies and retries do nothing.
    static void reset();
};

} // namespace zembu
