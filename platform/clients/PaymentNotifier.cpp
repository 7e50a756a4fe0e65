#include "platform/clients/PaymentNotifier.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"

#include <cstdint>
#include <memory>

namespace zembu {

namespace {

struct State {
    // Bumped by `reset`, so that a reply or retry of an earlier generation does nothing.
    std::uint64_t generation = 0;
    std::size_t awaitingReply = 0;
};

State& state() {
    static State current;
    return current;
}

struct Notification {
    HttpRequest request;
    std::string description;
    std::uint64_t generation;
};

void attempt(std::shared_ptr<const Notification> notification, std::size_t retriesDone) {
    ++state().awaitingReply;
    HttpClient::shared().send(notification->request, [notification, retriesDone](HttpResponse response) {
        if (notification->generation != state().generation)
            return;
        --state().awaitingReply;
        auto name = notification->description + " to " + notification->request.url;
        auto refusal = response.refusal();
        if (!refusal) {
            platformLog.debug(name + " delivered");
            return;
        }
        if (retriesDone == PaymentNotifier::RetryDelays.size()) {
            platformLog.error(name + " not delivered (" + *refusal + "); given up after " +
                              std::to_string(retriesDone + 1) + " tries");
            return;
        }
        double delay = PaymentNotifier::RetryDelays[retriesDone];
        platformLog.warning(name + " not delivered (" + *refusal + "); trying again in " +
                            std::to_string(int(delay)) + " s");
        RunLoop::main().schedule(delay, [notification, retriesDone] {
            if (notification->generation == state().generation)
                attempt(notification, retriesDone + 1);
        });
    });
}

} // namespace

void PaymentNotifier::send(HttpRequest request, std::string description) {
    attempt(std::make_shared<const Notification>(
                Notification{std::move(request), std::move(description), state().generation}),
            0);
}

std::size_t PaymentNotifier::awaitingReply() {
    return state().awaitingReply;
}

void PaymentNotifier::reset() {
    ++state().generation;
    state().awaitingReply = 0;
}

} // namespace zembu
