#include "platform/storekit/SKError.h"

namespace zembu {

std::shared_ptr<NSError> makeSKError(SKErrorCode code) {
    switch (code) {
    case SKErrorCode::PaymentCancelled:
        return NSError::create(SKErrorDomain, int(code), "购买已取消");
    case SKErrorCode::PaymentInvalid:
        return NSError::create(SKErrorDomain, int(code), "无效的购买");
    case SKErrorCode::PaymentNotAllowed:
        return NSError::create(SKErrorDomain, int(code), "此设备不允许应用内购买");
    case SKErrorCode::Unknown:
        break;
    }
    return NSError::create(SKErrorDomain, int(SKErrorCode::Unknown), "无法完成购买");
}

} // namespace zembu
