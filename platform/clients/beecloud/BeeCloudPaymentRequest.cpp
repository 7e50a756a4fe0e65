/*
 * Checks a BeeCloud request field by field and names the first problem found, in this order:
 * channel, bill number, title, scheme, fee, then optional fields.
 */
#include "platform/clients/beecloud/BeeCloudPaymentRequest.h"

#include "platform/clients/PaymentApp.h"
#include "platform/foundation/NSURL.h"

#include <algorithm>

namespace zembu {

namespace {

// Uses plain ASCII ranges that do not depend on the locale, so any byte outside them fails the
// bill number.
bool isAsciiAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::optional<std::string> BeeCloudPaymentRequest::parameterProblem() const {
    if (channel != BeeCloudChannel::AliApp)
        return "unknown channel " + std::to_string(int(channel));
    if (billNo.size() < 8 || billNo.size() > 32 ||
        !std::all_of(billNo.begin(), billNo.end(), isAsciiAlphanumeric))
        return "billNo must be 8 to 32 letters and digits";
    if (title.empty())
        return "title is missing";
    if (!NSURL::isScheme(scheme))
        return "scheme is not a URL scheme";
    if (!PaymentApp::isAmountInFen(totalFee))
        return "totalFee must be a whole number of fen above 0";
    // A null value stands for absent fields and passes the check.
    if (!optional.is_null() && !optional.is_object())
        return "optional must be an object";
    return std::nullopt;
}

} // namespace zembu
