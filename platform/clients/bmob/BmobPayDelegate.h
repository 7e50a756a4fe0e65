#pragma once

namespace zembu {

// Learns how a Bmob payment ended, on the main thread.
class BmobPayDelegate {
public:
    virtual ~BmobPayDelegate() = default;
    // `paySuccess`: the payment app took the payment.
    virtual void paySuccess() = 0;
    // `payFailWithErrorCode:`: any other end, with the payment app's result status
    // (4000, 6001, 6002, 8000, ...).
    virtual void payFailWithErrorCode(int errorCode) = 0;
};

} // namespace zembu
