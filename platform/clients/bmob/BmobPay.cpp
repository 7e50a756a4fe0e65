/*
 * Runs one Bmob payment in steps. A posted order creation checks the payment and consults the
 * sandbox setting, then reports to the block. After that it hands the payment to the payment app,
 * whose status reaches the delegate through report.
 */
#include "platform/clients/bmob/BmobPay.h"

#include "platform/clients/PaymentApp.h"
#include "platform/clients/ServiceNumber.h"
#include "platform/clients/bmob/Bmob.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/RunLoop.h"

#include <cmath>

namespace zembu {

std::optional<std::string> BmobPay::problem() const {
    if (!Bmob::isRegistered())
        return "the Bmob client is not registered";
    if (!(price > 0))
        return "the price must be above 0";
    if (productName.empty())
        return "the product name is missing";
    if (!NSURL::isScheme(appScheme))
        return "the app scheme is not a URL scheme";
    return std::nullopt;
}

void BmobPay::payInBackgroundWithBlock(Completion completion) {
    // shared_from_this needs the object to be owned by a shared_ptr, as create provides. The
    // captured pointer keeps the payment alive until the posted task runs.
    auto self = std::static_pointer_cast<BmobPay>(shared_from_this());
    RunLoop::main().post([self, completion = std::move(completion)] { self->createOrder(completion); });
}

void BmobPay::createOrder(const Completion& completion) {
    // Captures completion by reference, so it is used only within this call.
    auto fail = [&](BmobPayErrorCode code, const std::string& text) {
        if (completion)
            completion(false, NSError(BmobPayErrorDomain, int(code), {{NSLocalizedDescriptionKey, text}}));
    };
    if (auto why = problem())
        return fail(BmobPayErrorCode::InvalidPayment, *why);
    if (Bmob::orderCreation() == BmobOrderCreation::Refused)
        return fail(BmobPayErrorCode::OrderRefused, "订单创建失败");

    // The trade number is 32 lower-case hex characters.
    m_tradeNo = ServiceNumber::make(ServiceNumber::LowerHex, 32);
    if (completion)
        completion(true, std::nullopt);
    auto self = std::static_pointer_cast<BmobPay>(shared_from_this());
    // The price in yuan becomes whole fen: 12.34 gives "1234", and llround absorbs float error
    // such as 0.1 * 100 giving 10.000000000000002.
    PaymentApp::handOver({appScheme, *m_tradeNo, std::to_string(std::llround(price * 100)), productName},
                         [self](int resultStatus) { self->report(resultStatus); });
}

void BmobPay::report(int resultStatus) {
    auto delegate = m_delegate.lock();
    if (!delegate) {
        platformLog.warning("BmobPay: no delegate for result status " + std::to_string(resultStatus));
        return;
    }
    if (resultStatus == PaymentApp::StatusPaid)
        delegate->paySuccess();
    else
        delegate->payFailWithErrorCode(resultStatus);
}

} // namespace zembu
