#pragma once

#include "platform/clients/PaymentApp.h"
#include "platform/clients/PaymentNotifier.h"
#include "platform/clients/beecloud/BeeCloud.h"
#include "platform/clients/ipaynow/IpaynowPlugin.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIApplication.h"
#include "support/SandboxFixture.h"

namespace zembu::testing {

// Plays the app delegate's part in a payment app's return: a "safepay" address goes to the client
// of the active channel (BeeCloud for Alipay, the Ipaynow plug-in for Ipaynow, no one for Bmob).
class RoutingAppDelegate : public UIApplicationDelegate {
public:
    enum class Channel { Alipay, IPaynow, Bmob };

    bool application_openURL_sourceApplication_annotation(UIApplication& application,
                                                          const std::shared_ptr<NSURL>& url,
                                                          const std::optional<std::string>& sourceApplication,
                                                          const Id& annotation) override {
        returns.push_back(url);
        if (url->host() != "safepay")
            return true;
        if (channel == Channel::Alipay)
            BeeCloud::handleOpenUrl(url);
        else if (channel == Channel::IPaynow)
            IpaynowPlugin::application_openURL_sourceApplication_annotation(application, url,
                                                                            sourceApplication, annotation);
        return true;
    }

    Channel channel = Channel::Alipay;
    std::vector<std::shared_ptr<NSURL>> returns;
};

// The app as the payment clients meet it: its URL schemes registered and a delegate that routes
// the payment app's returns.
class PaymentClientFixture : public SandboxFixture {
protected:
    static constexpr const char* IpaynowScheme = "iPaynow1450000000000001";

    void SetUp() override {
        SandboxFixture::SetUp();
        auto application = UIApplication::sharedApplication();
        application->setURLSchemes({"zembu", IpaynowScheme});
        application->setDelegate(appDelegate);
    }

    // Lets the payment app finish and the app take its return.
    static void letThePaymentAppReturn() { loop().runFor(PaymentApp::ReturnDelay + 0.5); }
    // Lets the payment services' notifications under way have their replies.
    static void waitForNotifications() {
        EXPECT_TRUE(loop().runUntil([] { return PaymentNotifier::awaitingReply() == 0; }));
    }

    std::shared_ptr<RoutingAppDelegate> appDelegate = std::make_shared<RoutingAppDelegate>();
};

} // namespace zembu::testing
