#pragma once

#include "platform/foundation/NSObject.h"

#include <memory>
#include <optional>
#include <string>

namespace zembu {

// The fields of one Ipaynow order before it is signed. Fields left absent are not sent.
class IpaynowPreSignMessage : public NSObject {
public:
    static std::shared_ptr<IpaynowPreSignMessage> create() {
        return std::make_shared<IpaynowPreSignMessage>();
    }
    std::string className() const override { return "IpaynowPreSignMessage"; }

    // The text to sign: "name=value" for every set field, in the order of the field names,
    // joined by "&". Values stand as they are, unescaped.
    std::string generatePresignMessage() const;

    std::optional<std::string> appId;
    std::optional<std::string> consumerId;
    std::optional<std::string> consumerName;
    std::optional<std::string> mhtOrderNo;
    std::optional<std::string> mhtOrderName;
    std::optional<std::string> mhtOrderType;
    std::optional<std::string> mhtCurrencyType;
    std::optional<std::string> mhtOrderAmt; // fen
    std::optional<std::string> mhtOrderDetail;
    std::optional<std::string> mhtOrderStartTime;
    std::optional<std::string> notifyUrl;
    std::optional<std::string> mhtCharset;
    std::optional<std::string> mhtOrderTimeOut;
    std::optional<std::string> payChannelType;
    std::optional<std::string> mhtReserved;
};

} // namespace zembu
