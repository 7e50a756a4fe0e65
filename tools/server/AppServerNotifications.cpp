/*
 * Takes payment services' notifications of paid orders. Each route passes the raw body, plus the
 * webhook's signature header for the second route, together with the configured app id and secret
 * to PaymentNotification, which gives back either a checked OrderRecord or a Refusal carrying its
 * own status. takeNotification answers a refusal with that status and records its reason, or keeps
 * the order as paid through keepOrder. Both routes go through apiRoute, so the fault mode and the
 * request log apply to them.
 */
#include "tools/server/AppServer.h"

#include "tools/server/ServerLog.h"

namespace zembu {

// The payment services tell the server of paid orders; each bill is kept once, for the one device
// it first named.
void AppServer::addNotificationRoutes() {
    m_http.Post("/api/v1/purchase/ipaynow_callback",
                apiRoute([this](const auto& request, auto& response, auto& received) {
                    takeNotification(PaymentNotification::fromIpaynow(request.body, m_options.ipaynowAppId,
                                                                      m_options.signSecret),
                                     request, response, received);
                }));
    m_http.Post("/api/v1/purchase/beecloud_webhook",
                apiRoute([this](const auto& request, auto& response, auto& received) {
                    takeNotification(PaymentNotification::fromBeeCloud(
                                         request.body, request.get_header_value("X-Webhook-Signature"),
                                         m_options.beeCloudAppId, m_options.beeCloudMasterSecret),
                                     request, response, received);
                }));
}

void AppServer::takeNotification(const PaymentNotification::Checked& notification,
                                 const httplib::Request& request, httplib::Response& response,
                                 nlohmann::json& received) {
    // The refusal carries its own status, so replies here are not fixed at 400 the way order
    // refusals are.
    if (auto* refusal = std::get_if<PaymentNotification::Refusal>(&notification)) {
        serverLog.warning("notification refused at " + request.path + ": " + refusal->reason);
        received["refused"] = refusal->reason;
        return sendJson(response, {{"error", refusal->reason}}, refusal->status);
    }
    // Notifications arrive after payment, hence PaidStatus; uniqueness is PerRoute, while store
    // orders use PerDevice.
    keepOrder(std::get<OrderRecord>(notification), request.path, PaidStatus, OrderStore::Uniqueness::PerRoute,
              response);
}

} // namespace zembu
