/*
 * Keeps the Bmob registration flag and the sandbox order-creation setting in one process-wide
 * State that BmobPay reads.
 */
#include "platform/clients/bmob/Bmob.h"

#include "platform/foundation/Logger.h"

namespace zembu {

namespace {

struct State {
    bool registered = false;
    BmobOrderCreation orderCreation = BmobOrderCreation::Created;
};

State& state() {
    static State current;
    return current;
}

} // namespace

void Bmob::registerWithAppKey(const std::string& appKey) {
    // Each call overwrites the flag, so an empty key after a good one unregisters the client.
    state().registered = !appKey.empty();
    if (!state().registered)
        platformLog.error("Bmob: registration needs an app key");
}

bool Bmob::isRegistered() {
    return state().registered;
}

BmobOrderCreation Bmob::orderCreation() {
    return state().orderCreation;
}

void Bmob::setOrderCreation(BmobOrderCreation creation) {
    state().orderCreation = creation;
}

void Bmob::reset() {
    state() = State{};
}

} // namespace zembu
