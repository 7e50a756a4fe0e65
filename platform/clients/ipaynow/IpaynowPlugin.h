#pragma once

#include "platform/clients/ipaynow/IpaynowPluginDelegate.h"
#include "platform/foundation/NSObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zembu {

class NSURL;
class UIApplication;
class UIViewController;

// The Ipaynow payment plug-in (class-level, main thread only). A payment takes the signed pay text
// ("name=value" pairs joined by "&", holding at least `mhtOrderNo`, `mhtOrderAmt`, `mhtSignature`
// and `mhtSignType`), becomes the one pending payment and goes to the payment app. When the
// payment ends, the simulated Ipaynow service records the outcome and, for a paid order, tells the
// merchant's server at the order's `notifyUrl` (`IpaynowNotification`, `PaymentNotifier`); the
// order's own signature (`mhtSignature`) is not checked here. The payment app's return, handed
// over through `application_openURL_sourceApplication_annotation`, becomes the delegate's result
// with the service's outcome, only for the pending payment (`PendingPayment`). A payment the
// plug-in cannot start is answered `Fail` on a later turn.
class IpaynowPlugin {
public:
    struct ProductRegistration {
        std::string productId;
        std::int64_t quantity;
        std::string orderNo;
    };

    static void registerProduct_quantity_orderNo(const std::string& productId, std::int64_t quantity,
                                                 const std::string& orderNo);
    // The delegate is held weakly. The view controller is where the plug-in would present its own
    // screens; here it shows none.
    static bool
    payWithData_urlScheme_viewController_delegate(const std::string& payData, const std::string& urlScheme,
                                                  const std::shared_ptr<UIViewController>& viewController,
                                                  std::weak_ptr<IpaynowPluginDelegate> delegate);
    // The app came back to the foreground.
    static void willEnterForeground();
    // Takes the payment app's return for the pending payment; false for any other address.
    static bool application_openURL_sourceApplication_annotation(
        UIApplication& application, const std::shared_ptr<NSURL>& url,
        const std::optional<std::string>& sourceApplication, const Id& annotation);

    // What the sandbox service signs its notifications with; without one, a paid order is logged
    // and not notified. Kept in memory only, never logged.
    static void setSignSecret(std::optional<std::string> secret);

    // What the app told the plug-in, for tests.
    static const std::vector<ProductRegistration>& registeredProducts();
    static int foregroundNotices();

    // Nothing registered, no payment pending, no sign secret.
    static void reset();
};

} // namespace zembu
