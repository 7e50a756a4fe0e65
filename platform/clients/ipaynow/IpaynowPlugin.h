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
// and `mhtSignType`) and goes to the payment app; its return, handed over through
// `application_openURL_sourceApplication_annotation`, becomes the delegate's result. The service
// itself tells the merchant's server through the order's `notifyUrl`, so the signature is checked
// there, not here. A payment the plug-in cannot start is answered `Fail` on a later turn.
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
    // Takes a payment app's return for a payment under way; false for any other address.
    static bool application_openURL_sourceApplication_annotation(
        UIApplication& application, const std::shared_ptr<NSURL>& url,
        const std::optional<std::string>& sourceApplication, const Id& annotation);

    // What the app told the plug-in, for tests.
    static const std::vector<ProductRegistration>& registeredProducts();
    static int foregroundNotices();

    // Nothing registered, no payment under way.
    static void reset();
};

} // namespace zembu
