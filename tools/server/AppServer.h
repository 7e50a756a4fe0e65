#pragma once

#include "tools/server/FaultMode.h"
#include "tools/server/HttpServer.h"
#include "tools/server/OrderStore.h"
#include "tools/server/PaymentNotification.h"
#include "tools/server/ReceivedRequests.h"
#include "tools/server/ServerOptions.h"

#include <functional>
#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>

namespace zembu {

// The local app server: the server side of the app's protocol on 127.0.0.1 only, plus the FAQ
// page, avatar pictures and, for tests, fault modes and admin routes. Requests are served on
// cpp-httplib's worker threads; the state they share is locked.
class AppServer {
public:
    // A request that announces a larger body is refused (413) before any of it is read.
    static constexpr std::size_t MaxBodyBytes = 1 << 20;

    // Throws std::runtime_error when the order store cannot be opened.
    explicit AppServer(ServerOptions options);

    // Binds 127.0.0.1 on the options' port (0: a free one). The port bound, or -1.
    int bind();
    // Serves until `stop`; false when serving failed.
    bool serve();
    bool isServing() const { return m_http.is_running(); }
    // Safe from any thread once `isServing`.
    void stop() { m_http.stop(); }

private:
    // The state the records tab shows for an order, by the route it came to: a store purchase and
    // a payment service's notification come once the order is paid, a Bmob order as soon as Bmob
    // has created it, before the user pays.
    static constexpr int PaidStatus = 50;
    static constexpr int UnpaidStatus = 0;

    using ApiHandler =
        std::function<void(const httplib::Request&, httplib::Response&, nlohmann::json& received)>;

    void addApiRoutes();
    void addPageRoutes();
    void addAdminRoutes();        // AppServerAdmin.cpp
    void addNotificationRoutes(); // AppServerNotifications.cpp

    // A route under "/api/": recorded, and subject to the fault mode.
    httplib::Server::Handler apiRoute(ApiHandler handler);
    // A route outside "/api/": recorded only.
    httplib::Server::Handler pageRoute(httplib::Server::Handler handler);

    void takeOrder(const httplib::Request& request, httplib::Response& response, nlohmann::json& received,
                   int status);
    void takeNotification(const PaymentNotification::Checked& notification, const httplib::Request& request,
                          httplib::Response& response, nlohmann::json& received);
    // Keeps the order once and answers alike however often it comes; a bill that another device
    // holds gets 409.
    void keepOrder(const OrderRecord& record, const std::string& path, int status,
                   OrderStore::Uniqueness uniqueness, httplib::Response& response);
    std::optional<nlohmann::json> recordsRows(const std::string& deviceId) const;

    static void sendJson(httplib::Response& response, const nlohmann::json& document, int status = 200);

    FaultMode fault() const;
    void setFault(FaultMode fault);
    nlohmann::json onlineParams() const;
    void setOnlineParams(nlohmann::json params);

    const ServerOptions m_options;
    OrderStore m_orders;
    ReceivedRequests m_received;

    mutable std::mutex m_mutex; // guards the two below, which the admin routes change
    FaultMode m_fault;
    nlohmann::json m_onlineParams;

    HttpServer m_http;
};

} // namespace zembu
