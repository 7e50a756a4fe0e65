/*
 * Turns an order's set fields into the text to be signed. A fixed table pairs each field name with
 * a member pointer, so the names always come out in sorted order, whatever order the members are
 * declared in.
 */
#include "platform/clients/ipaynow/IpaynowPreSignMessage.h"

#include <utility>

namespace zembu {

std::string IpaynowPreSignMessage::generatePresignMessage() const {
    using Field = std::optional<std::string> IpaynowPreSignMessage::*;
    // Sorted by name: the service signs the fields in this order.
    static constexpr std::pair<const char*, Field> fields[] = {
        {"appId", &IpaynowPreSignMessage::appId},
        {"consumerId", &IpaynowPreSignMessage::consumerId},
        {"consumerName", &IpaynowPreSignMessage::consumerName},
        {"mhtCharset", &IpaynowPreSignMessage::mhtCharset},
        {"mhtCurrencyType", &IpaynowPreSignMessage::mhtCurrencyType},
        {"mhtOrderAmt", &IpaynowPreSignMessage::mhtOrderAmt},
        {"mhtOrderDetail", &IpaynowPreSignMessage::mhtOrderDetail},
        {"mhtOrderName", &IpaynowPreSignMessage::mhtOrderName},
        {"mhtOrderNo", &IpaynowPreSignMessage::mhtOrderNo},
        {"mhtOrderStartTime", &IpaynowPreSignMessage::mhtOrderStartTime},
        {"mhtOrderTimeOut", &IpaynowPreSignMessage::mhtOrderTimeOut},
        {"mhtOrderType", &IpaynowPreSignMessage::mhtOrderType},
        {"mhtReserved", &IpaynowPreSignMessage::mhtReserved},
        {"notifyUrl", &IpaynowPreSignMessage::notifyUrl},
        {"payChannelType", &IpaynowPreSignMessage::payChannelType},
    };
    std::string text;
    for (const auto& [name, field] : fields) {
        const auto& value = this->*field;
        // An absent field leaves out both its name and its separator. A present but empty string
        // still gives "name=".
        if (!value)
            continue;
        // The separator goes only between pairs. With appId "1" and mhtOrderAmt "100" set, the
        // text is "appId=1&mhtOrderAmt=100", with no leading or trailing "&". With no field set,
        // it is empty.
        if (!text.empty())
            text += '&';
        text += std::string(name) + "=" + *value;
    }
    return text;
}

} // namespace zembu
