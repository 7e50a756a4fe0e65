#pragma once

#include "tools/server/FaultMode.h"
#include "tools/server/OrderStore.h"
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
    // Throws std::runtime_error when the kept orders cannot be read.
    explicit AppServer(ServerOptions options);

    // Binds 127.0.0.1 on the options' port (0: a free one). The port bound, or -1.
    int bind();
    // Serves until `stop`; false when serving failed.
    bool serve();
    bool isServing() const { return m_http.is_running(); }
    // Safe from any thread once `isServing`.
    void stop() { m_http.stop(); }

private:
    using ApiHandler =
        std::function<void(const httplib::Request&, httplib::Response&, nlohmann::json& received)>;

    void addApiRoutes();
    void addPageRoutes();
    void addAdminRoutes(); // AppServerAdmin.cpp

    // A route under "/api/": recorded, and subject to the fault mode.
    httplib::Server::Handler apiRoute(ApiHandler handler);
    // A route outside "/api/": recorded only.
    httplib::Server::Handler pageRoute(httplib::Server::Handler handler);

    void takeOrder(const httplib::Request& request, httplib::Response& response, nlohmann::json& received,
                   int status);
    nlohmann::json recordsRows(const std::string& deviceId) const;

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

    httplib::Server m_http;
};

} // namespace zembu
