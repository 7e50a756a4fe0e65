/*
 * Adds the test-only admin routes: read and clear the request log, set or clear the fault mode
 * that apiRoute applies, and replace the online parameters served to apps. Changes go through the
 * locked setters, so the next request on any worker thread sees them.
 */
#include "tools/server/AppServer.h"

#include "platform/json/ShallowJson.h"
#include "tools/server/ServerLog.h"

#include <variant>

namespace zembu {

namespace {

// Strips spaces, tabs, CR and LF at both ends: "delay:200\n" becomes "delay:200", and an empty or
// all-blank text becomes "".
std::string trimmed(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r\n");
    auto last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

} // namespace

// Routes for tests. The server listens on 127.0.0.1 only, so only this machine reaches them.
void AppServer::addAdminRoutes() {
    m_http.Get("/admin/requests",
               [this](const auto&, auto& response) { sendJson(response, m_received.all()); });
    m_http.Delete("/admin/requests", [this](const auto&, auto& response) {
        m_received.clear();
        sendJson(response, {{"result", "ok"}});
    });
    m_http.Post("/admin/fault", [this](const auto& request, auto& response) {
        // The body is trimmed so a trailing newline does not make a valid fault text unparsable.
        auto fault = FaultMode::parse(trimmed(request.body));
        if (!fault)
            return sendJson(response, {{"error", "a fault is none, html, json500, empty, delay:MS or drop"}},
                            400);
        setFault(*fault);
        serverLog.info("fault mode: " + fault->text());
        sendJson(response, {{"fault", fault->text()}});
    });
    m_http.Delete("/admin/fault", [this](const auto&, auto& response) {
        setFault(FaultMode{});
        serverLog.info("fault mode: none");
        sendJson(response, {{"fault", "none"}});
    });
    m_http.Post("/admin/online_params", [this](const auto& request, auto& response) {
        // Served to every app from now on: as shallow as any JSON the server takes from outside.
        auto params = ShallowJson::parse(request.body);
        // A refused body leaves the previous parameters in place.
        if (std::holds_alternative<ShallowJson::Refusal>(params))
            return sendJson(response, {{"error", "the online parameters must be JSON"}}, 400);
        setOnlineParams(std::get<nlohmann::json>(std::move(params)));
        sendJson(response, {{"result", "ok"}});
    });
}

} // namespace zembu
