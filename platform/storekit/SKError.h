#pragma once

#include "platform/foundation/NSError.h"


namespace zembu {

inline constexpr const char* SKErrorDomain = "SKErrorDomain";

// Why a store transaction failed.
enum class SKErrorCode {
    Unknown = 0,
    PaymentCancelled = 2,  // the user cancelled the store's purchase dialogue
    PaymentInvalid = 3,    // the payment names no product of the store, or a quantity below 1
    PaymentNotAllowed = 4, // the device does not allow in-app purchase
};

// The store's error for a code, with its text for people.
NSError makeSKError(SKErrorCode code);

} // namespace zembu
