/*
 * Builds the NSError for a StoreKit error code, each known code with its own localized
 * description. Unknown, like any value outside the enumerators, falls through to the generic
 * description with the Unknown code.
 */
#include "platform/storekit/SKError.h"

namespace zembu {

NSError makeSKError(SKErrorCode code) {
    switch (code) {
    case SKErrorCode::PaymentCancelled:
        return NSError(SKErrorDomain, int(code), {{NSLocalizedDescriptionKey, "购买已取消"}});
    case SKErrorCode::PaymentInvalid:
        return NSError(SKErrorDomain, int(code), {{NSLocalizedDescriptionKey, "无效的购买"}});
    case SKErrorCode::PaymentNotAllowed:
        return NSError(SKErrorDomain, int(code), {{NSLocalizedDescriptionKey, "此设备不允许应用内购买"}});
    case SKErrorCode::Unknown:
        break;
    }
    return NSError(SKErrorDomain, int(SKErrorCode::Unknown), {{NSLocalizedDescriptionKey, "无法完成购买"}});
}

} // namespace zembu
