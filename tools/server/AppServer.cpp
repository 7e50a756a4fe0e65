/*
 * Serves the app's HTTP protocol on loopback for tests: API routes that take orders, sign texts
 * and list records, page routes for the FAQ and avatar pictures, admin and notification routes
 * added from other files, and a catch-all 404. Every API route is wrapped by apiRoute, which
 * describes the request, applies the current fault mode (a delay, a canned broken reply or a
 * dropped connection) and then records the description in m_received; page routes are only
 * recorded. An order body is decrypted, parsed as shallow JSON, checked as an OrderRecord and
 * handed to keepOrder, whose store outcome picks the reply. The fault mode and online parameters
 * are shared by worker threads and go through locked accessors.
 */
#include "tools/server/AppServer.h"

#include "platform/crypto/Aes128Cbc.h"
#include "platform/crypto/HexText.h"
#include "platform/json/ShallowJson.h"
#include "tools/server/AvatarImage.h"
#include "tools/server/IpaynowSigner.h"
#include "tools/server/ServerLog.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace zembu {

namespace {

// Only these headers are copied into a description, and only when the request carries them, so a
// test can tell a missing header from an empty one.
constexpr const char* AppHeaders[] = {"App-ID", "App-Version", "App-DeviceId"};

// What tests need to see of a request: method, path, the raw query, the app's headers (only
// those sent), the content type and the body (as text for forms, else as hex), cut short.
nlohmann::json describe(const httplib::Request& request) {
    // The query is taken from the raw target because request.path excludes it:
    // "/api/v1/cards/?device_id=7" records path "/api/v1/cards/" and query "device_id=7"; with no
    // '?' the query is "".
    auto query = request.target.find('?');
    nlohmann::json headers = nlohmann::json::object();
    for (const char* name : AppHeaders)
        if (request.has_header(name))
            headers[name] = request.get_header_value(name);
    nlohmann::json received = {
        {"method", request.method},
        {"path", request.path},
        {"query", query == std::string::npos ? "" : request.target.substr(query + 1)},
        {"headers", headers},
        {"content_type", request.get_header_value("Content-Type")},
    };
    // An empty body adds no body field at all.
    if (request.body.empty())
        return received;
    // Form bodies are readable text and go through setText; any other body is stored as hex of at
    // most MaxTextBytes bytes, with body_hex_cut set when more was sent.
    if (request.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded")) {
        ReceivedRequests::setText(received, "body", request.body);
        return received;
    }
    std::string_view body = request.body;
    received["body_hex"] = hexText(body.substr(0, ReceivedRequests::MaxTextBytes));
    if (body.size() > ReceivedRequests::MaxTextBytes)
        received["body_hex_cut"] = true;
    return received;
}

// Only IPv4 addresses yield a port; any other family gives 0.
std::uint16_t portOf(const sockaddr_storage& address) {
    return address.ss_family == AF_INET ? ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port) : 0;
}

// Closes the request's connection without a reply. cpp-httplib does not hand its socket to
// handlers, so it is found among the process's descriptors by its two ports; the reply that
// cpp-httplib then writes fails and it closes the socket.
void closeConnection(const httplib::Request& request) {
    std::error_code error;
    // With the error overload a folder that cannot be listed ends the loop quietly and falls
    // through to the log line. Each entry's name is a descriptor number; descriptors that are not
    // connected sockets fail getsockname or getpeername and are skipped.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int descriptor = std::atoi(entry.path().filename().c_str());
        sockaddr_storage local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
            ::getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        // The pair of local and remote ports picks out this request's connection. shutdown, not
        // close, ends it while the descriptor stays open for cpp-httplib to close itself.
        if (portOf(local) == request.local_port && portOf(peer) == request.remote_port) {
            ::shutdown(descriptor, SHUT_RDWR);
            return;
        }
    }
    serverLog.error("the connection of " + request.path + " to drop was not found");
}

// Fills the reply for the fault kinds that replace the handler. Empty and Drop both give a bare
// 200; for Drop the connection is shut down afterwards. None and Delay leave the response alone,
// because apiRoute runs the real handler for them.
void replyWithFault(const FaultMode& fault, httplib::Response& response) {
    switch (fault.kind) {
    case FaultMode::Kind::Html:
        response.status = 200;
        response.set_content("<!DOCTYPE html>\n<html><head><title>Service unavailable</title></head>"
                             "<body><h1>Service unavailable</h1></body></html>\n",
                             "text/html; charset=utf-8");
        break;
    case FaultMode::Kind::Json500:
        response.status = 500;
        response.set_content(R"({"error":"internal server error"})", "application/json; charset=utf-8");
        break;
    case FaultMode::Kind::Empty:
    case FaultMode::Kind::Drop:
        response.status = 200;
        break;
    case FaultMode::Kind::None:
    case FaultMode::Kind::Delay:
        break;
    }
}

// True only for a non-empty run of ASCII digits: "" and "12a" are false.
bool isDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

constexpr const char* FaqPage = R"(<!DOCTYPE html>
<html lang="zh-CN">
<head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>常见问题 FAQ</title></head>
<body>
<h1>常见问题</h1>
<h2>下单后多久到账？</h2>
<p>付款成功后，订单一般在 24 小时内完成。您可以在“记录”页查看订单状态。</p>
<h2>订单状态是什么意思？</h2>
<p>未支付：尚未收到付款；已支付：已收到付款；进行中：正在处理；已完成：已经完成。</p>
<h1>FAQ</h1>
<h2>How long does an order take?</h2>
<p>Once paid, an order is usually completed within 24 hours. The records tab shows its state.</p>
<h2>What do the order states mean?</h2>
<p>Unpaid: no payment yet; paid: payment received; in progress: being worked on; completed: done.</p>
</body>
</html>
)";

} // namespace

// Members are initialised in declaration order, and m_options is declared first, so the later
// members read the moved-in options rather than the emptied parameter.
AppServer::AppServer(ServerOptions options)
    : m_options(std::move(options)), m_orders(m_options.dataFolder), m_fault(m_options.fault),
      m_onlineParams(m_options.onlineParams), m_http(m_options.readBudget) {
    // Idle keep-alive connections hold a worker until this runs out, and stopping waits for
    // every worker: keep it short so the server stops promptly.
    m_http.set_keep_alive_timeout(1);
    // Bodies above MaxBodyBytes are refused before any handler or recording runs.
    m_http.set_payload_max_length(MaxBodyBytes);
    addApiRoutes();
    addNotificationRoutes();
    addPageRoutes();
    addAdminRoutes();
    // Anything else is recorded too, so that a test sees a request that went to the wrong path.
    auto unknown = [this](const httplib::Request& request, httplib::Response& response) {
        if (!request.path.starts_with("/admin/"))
            m_received.add(describe(request));
        sendJson(response, {{"error", "not found"}}, 404);
    };
    m_http.Get(".*", unknown);
    m_http.Post(".*", unknown);
    // Logs one line per request with its final status, including fault replies and 404s.
    m_http.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        serverLog.info(request.method + " " + request.path + " " + std::to_string(response.status));
    });
}

// Compact output with non-ASCII left unescaped; the replace handler turns invalid UTF-8 into
// U+FFFD instead of letting dump throw.
void AppServer::sendJson(httplib::Response& response, const nlohmann::json& document, int status) {
    response.status = status;
    // Recorded request texts may hold any bytes; they are shown, not refused.
    response.set_content(document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                         "application/json; charset=utf-8");
}

int AppServer::bind() {
    return m_http.bindLoopback(m_options.port);
}

// Blocks on the calling thread until stop; bind must have succeeded first.
bool AppServer::serve() {
    return m_http.listen_after_bind();
}

void AppServer::addApiRoutes() {
    m_http.Get("/api/v1/online_params",
               apiRoute([this](const auto&, auto& response, auto&) { sendJson(response, onlineParams()); }));
    // A missing device_id gives 400; a store that cannot be read gives 500, and seed rows are not
    // sent alone in that case.
    m_http.Get("/api/v1/cards/", apiRoute([this](const auto& request, auto& response, auto&) {
                   if (!request.has_param("device_id"))
                       return sendJson(response, {{"error", "the query needs device_id"}}, 400);
                   auto rows = recordsRows(request.get_param_value("device_id"));
                   if (!rows)
                       return sendJson(response, {{"error", "the records could not be read"}}, 500);
                   sendJson(response, {{"data", *rows}});
               }));
    // Both order routes share takeOrder and differ only in the status kept: a store purchase
    // arrives paid, a Bmob order before payment.
    m_http.Post("/api/v1/cards/", apiRoute([this](const auto& request, auto& response, auto& received) {
                    takeOrder(request, response, received, PaidStatus);
                }));
    m_http.Post("/api/v1/purchase/bmob_sign",
                apiRoute([this](const auto& request, auto& response, auto& received) {
                    takeOrder(request, response, received, UnpaidStatus);
                }));
    m_http.Post(
        R"(/api/v1/purchase/ipaynow_sign/([^/]*))",
        apiRoute([this](const auto& request, auto& response, auto& received) {
            // The app id is the path's last segment, e.g. "/api/v1/purchase/ipaynow_sign/abc"
            // gives "abc"; any id but the configured one gets 404.
            if (request.matches[1] != m_options.ipaynowAppId)
                return sendJson(response, {{"error", "unknown app id"}}, 404);
            auto text = IpaynowSigner::presignText(request.body);
            if (!text) {
                serverLog.warning("ipaynow sign request refused: no well-escaped sign_data field");
                return sendJson(response, {{"error", "the body needs a sign_data field"}}, 400);
            }
            // The text is recorded before the outcome check, so a refused text still shows up in
            // the request log.
            ReceivedRequests::setText(received, "sign_text", *text);
            if (IpaynowSigner::claimsAPaymentOutcome(*text)) {
                serverLog.warning("ipaynow sign request refused: the text claims a payment outcome");
                return sendJson(response, {{"error", "a pre-sign text carries no payment outcome"}}, 400);
            }
            // The reply's data is the signature of the extracted text under the configured sign
            // secret.
            sendJson(response, {{"data", IpaynowSigner::signature(*text, m_options.signSecret)}});
        }));
}

void AppServer::addPageRoutes() {
    m_http.Get("/faq", pageRoute([](const auto&, auto& response) {
                   response.set_content(FaqPage, "text/html; charset=utf-8");
               }));
    m_http.Get(R"(/qzone/([^/]+)/([^/]+)/100)", pageRoute([](const auto& request, auto& response) {
                   // Both segments must be the same digit string: "/qzone/123/123/100" returns the
                   // picture for "123", while "/qzone/123/124/100" or "/qzone/abc/abc/100" gets
                   // 404.
                   if (!isDigits(request.matches[1]) || request.matches[1] != request.matches[2])
                       return sendJson(response, {{"error", "no such account"}}, 404);
                   response.set_content(AvatarImage::png(request.matches[1]), "image/png");
               }));
}

// Wraps an API handler with recording and the fault mode. The fault is read once per request, so
// an admin change in mid-request cannot split its behaviour.
httplib::Server::Handler AppServer::apiRoute(ApiHandler handler) {
    return
        [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
            auto received = describe(request);
            auto fault = this->fault();
            if (fault.kind == FaultMode::Kind::Delay)
                std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMilliseconds));
            if (fault.kind == FaultMode::Kind::None || fault.kind == FaultMode::Kind::Delay) {
                handler(request, response, received);
            } else {
                // A broken server in front of the real one: the request is not acted on.
                received["fault"] = fault.text();
                replyWithFault(fault, response);
            }
            // Recording comes after the handler so the log also holds the fields it added, such as
            // refused, record or sign_text.
            m_received.add(std::move(received));
            // The connection is dropped only after recording, so a test still sees the request it
            // sent.
            if (fault.kind == FaultMode::Kind::Drop)
                closeConnection(request);
        };
}

httplib::Server::Handler AppServer::pageRoute(httplib::Server::Handler handler) {
    return
        [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
            // Recorded before the handler runs; page routes never see the fault mode.
            m_received.add(describe(request));
            handler(request, response);
        };
}

void AppServer::takeOrder(const httplib::Request& request, httplib::Response& response,
                          nlohmann::json& received, int status) {
    // Every refusal is logged, noted in the recorded request and answered with 400 and its reason.
    auto refuse = [&](const std::string& reason) {
        serverLog.warning("order refused at " + request.path + ": " + reason);
        received["refused"] = reason;
        sendJson(response, {{"error", reason}}, 400);
    };
    Aes128Cbc::Bytes cipher(request.body.begin(), request.body.end());
    // The raw body is taken as ciphertext under the configured key and IV; a body that does not
    // decrypt is refused.
    auto plain = Aes128Cbc::decrypt(cipher, m_options.aesKey, m_options.aesIv);
    if (!plain)
        return refuse("the body does not decrypt");
    auto parsed = ShallowJson::parse(*plain);
    if (auto* refusal = std::get_if<ShallowJson::Refusal>(&parsed))
        return refuse("the decrypted body is " + refusal->reason);
    const auto& document = std::get<nlohmann::json>(parsed);
    // A small decrypted body is recorded as parsed JSON; a larger one only as capped text, so a
    // log entry never holds an unbounded document.
    if (plain->size() <= ReceivedRequests::MaxTextBytes)
        received["record"] = document;
    else
        ReceivedRequests::setText(received, "record_text", *plain);
    auto record = OrderRecord::parse(document);
    if (auto* rejection = std::get_if<OrderRecord::Rejection>(&record))
        return refuse(rejection->reason);
    // Store orders are unique per device; the notification routes use PerRoute instead.
    keepOrder(std::get<OrderRecord>(record), request.path, status, OrderStore::Uniqueness::PerDevice,
              response);
}

void AppServer::keepOrder(const OrderRecord& record, const std::string& path, int status,
                          OrderStore::Uniqueness uniqueness, httplib::Response& response) {
    // Kept, Repeat and RepeatWithChanges all answer ok, so a client that retries gets the same
    // reply; changed repeats are only logged, and the first copy stays.
    switch (m_orders.add(record, path, status, uniqueness)) {
    case OrderStore::Outcome::RepeatWithChanges:
        serverLog.warning("order at " + path + " repeats transaction " + record.transactionId +
                          " of device " + record.deviceId + " with other fields; the first is kept");
        [[fallthrough]];
    case OrderStore::Outcome::Kept:
    case OrderStore::Outcome::Repeat:
        return sendJson(response, {{"result", "ok"}});
    case OrderStore::Outcome::KeptForAnotherDevice:
        serverLog.warning("order at " + path + " names device " + record.deviceId + " for bill " +
                          record.transactionId + ", which is kept for another device; it is not kept");
        return sendJson(response, {{"error", "the bill is kept for another device"}}, 409);
    case OrderStore::Outcome::Failed:
        return sendJson(response, {{"error", "the order could not be kept"}}, 500);
    }
}

// Returns the store's rows for the device followed by the configured seed rows. A seed row with a
// device_id goes only to that device and loses the field; one without a device_id goes to every
// device. Each seed is copied by the loop, so erasing never alters m_options. nullopt only when
// the store cannot be read.
std::optional<nlohmann::json> AppServer::recordsRows(const std::string& deviceId) const {
    auto rows = m_orders.rowsFor(deviceId);
    if (!rows)
        return std::nullopt;
    for (auto row : m_options.seedRecords) {
        if (row.contains("device_id") && row["device_id"] != deviceId)
            continue;
        row.erase("device_id");
        rows->push_back(std::move(row));
    }
    return rows;
}

// Returns a copy taken under the lock, so callers use a snapshot without holding it.
FaultMode AppServer::fault() const {
    std::lock_guard lock(m_mutex);
    return m_fault;
}

void AppServer::setFault(FaultMode fault) {
    std::lock_guard lock(m_mutex);
    m_fault = fault;
}

// A copy, so a later setOnlineParams cannot change a reply that is being sent.
nlohmann::json AppServer::onlineParams() const {
    std::lock_guard lock(m_mutex);
    return m_onlineParams;
}

void AppServer::setOnlineParams(nlohmann::json params) {
    std::lock_guard lock(m_mutex);
    m_onlineParams = std::move(params);
}

} // namespace zembu
