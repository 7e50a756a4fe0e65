#pragma once

#include "platform/foundation/NSObject.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zembu {

// The ways of paying the BeeCloud client offers here; the raw value is the client's channel code.
enum class BeeCloudChannel { None = 0, AliApp = 21 };

// One payment request of the BeeCloud client.
class BeeCloudPaymentRequest : public NSObject {
public:
    static std::shared_ptr<BeeCloudPaymentRequest> create() {
        return std::make_shared<BeeCloudPaymentRequest>();
    }
    std::string className() const override { return "BeeCloudPaymentRequest"; }

    // The request's own check: a known channel, a bill number of 8 to 32 letters and digits, a
    // title, a URL scheme to return under, a total fee of whole fen above 0 ("600"), and optional
    // fields that are absent or a JSON object.
    bool checkParametersAreValid() const { return !parameterProblem(); }
    // What the check finds wrong, for the error detail; absent when nothing is.
    std::optional<std::string> parameterProblem() const;

    BeeCloudChannel channel = BeeCloudChannel::None;
    std::string billNo;
    std::string title;
    std::string scheme;
    std::string totalFee;    // fen, as text
    nlohmann::json optional; // fields kept with the bill
};

} // namespace zembu
