#include "AppClient.h"
#include "RequestsAtOnce.h"
#include "support/ServerProcess.h"

#include <arpa/inet.h>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zembu {
namespace {

using testing::AppClient;
using testing::orderRecord;
using testing::ServerProcess;
using Json = nlohmann::json;

// A figure of the server's memory from /proc, in KiB: "VmRSS" (now) or "VmHWM" (the peak so far).
long memoryKilobytes(const ServerProcess& server, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(server.pid()) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":"))
            return std::stol(line.substr(field.size() + 1));
    ADD_FAILURE() << field << " not found";
    return 0;
}

// A loopback connection, closed at the end.
class Connection {
public:
    explicit Connection(int port) : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Connection() { ::close(m_socket); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool connected() const { return m_connected; }
    bool send(const std::string& text) {
        return ::send(m_socket, text.data(), text.size(), MSG_NOSIGNAL) > 0;
    }
    // True once the server has ended the connection (what it sent before is read and dropped).
    bool endedWithin(std::chrono::milliseconds wait) {
        pollfd readable{m_socket, POLLIN, 0};
        while (::poll(&readable, 1, int(wait.count())) > 0) {
            char buffer[4096];
            if (::recv(m_socket, buffer, sizeof buffer, 0) <= 0)
                return true;
            wait = std::chrono::milliseconds(0);
        }
        return false;
    }

private:
    int m_socket;
    bool m_connected = false;
};

TEST(HostileClientTest, BodiesOverOneMebibyteGet413AndLeaveTheMemoryFlat) {
    ServerProcess server;
    AppClient app(server);
    ASSERT_TRUE(app.postCard(orderRecord("DEVICE-A", 100, "12345", 8000)));
    long peakBefore = memoryKilobytes(server, "VmHWM");

    const std::string twentyMegabytes(20 << 20, 'x');
    for (int post = 0; post < 4; ++post) {
        auto reply = app.postOrder("/api/v1/cards/", twentyMegabytes);
        ASSERT_TRUE(reply) << post;
        EXPECT_EQ(reply->status, 413) << post;
    }
    // A loose bound: one body held whole would add 20 MiB by itself.
    EXPECT_LT(memoryKilobytes(server, "VmHWM") - peakBefore, 10 * 1024);
    EXPECT_LT(memoryKilobytes(server, "VmRSS") - peakBefore, 10 * 1024);

    // A body that does not say its length up front (chunked, or up to the end of the connection)
    // is refused before it is read.
    for (const char* head :
         {"POST /api/v1/cards/ HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n",
          "POST /api/v1/cards/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"}) {
        auto replies = testing::sendAtOnce({{server.port(), std::string(head) + "4\r\nabcd\r\n"}},
                                           std::chrono::seconds(10));
        ASSERT_TRUE(replies[0]) << head;
        EXPECT_EQ(replies[0]->status, 411) << head;
    }

    auto reply = app.postCard(orderRecord("DEVICE-A", 200, "67890", 0));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(app.records("DEVICE-A").size(), 2u);
}

TEST(HostileClientTest, ABodyAnnouncedOverOneMebibyteGets413AtOnceBeforeItIsSent) {
    ServerProcess server;
    const std::string oneMebibyte(1 << 20, 'x');
    struct Case {
        std::string contentLength;
        std::string body;
        int status;
    };
    const Case cases[] = {
        {std::to_string(oneMebibyte.size() + 1), "", 413},
        {"99999999999999999999999", "", 413},
        {std::to_string(oneMebibyte.size()), oneMebibyte, 400}, // read, and not an order
    };
    for (const auto& [contentLength, body, status] : cases) {
        auto started = std::chrono::steady_clock::now();
        auto replies = testing::sendAtOnce(
            {{server.port(), "POST /api/v1/cards/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                 contentLength + "\r\nConnection: close\r\n\r\n" + body}},
            std::chrono::seconds(5));
        auto waited = std::chrono::steady_clock::now() - started;
        ASSERT_TRUE(replies[0]) << contentLength;
        EXPECT_EQ(replies[0]->status, status) << contentLength;
        EXPECT_LT(waited, std::chrono::milliseconds(500)) << contentLength;
    }
}

TEST(HostileClientTest, ClientsThatTrickleTheirHeadersAreCutOffAndBlockNobody) {
    ServerProcess server({"--read-budget", "1"});
    std::vector<std::unique_ptr<Connection>> slowClients;
    for (int index = 0; index < 24; ++index) {
        slowClients.push_back(std::make_unique<Connection>(server.port()));
        ASSERT_TRUE(slowClients.back()->connected());
        ASSERT_TRUE(slowClients.back()->send("GET /api/v1/online_params?device_id=SLOW HTTP/1.1\r\n"));
    }
    // Other clients are served meanwhile.
    AppClient app(server);
    app.http().set_read_timeout(std::chrono::seconds(5));
    auto reply = app.postCard(orderRecord("DEVICE-A", 100, "12345", 8000));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);

    // A header line every 200 ms, well within the budget: each slow client is cut off once its
    // connection has waited on it for about a second in all.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::size_t ended = 0;
    while (ended < slowClients.size() && std::chrono::steady_clock::now() < giveUp) {
        ended = 0;
        Connection* waitingClient = nullptr;
        for (auto& client : slowClients) {
            if (client->endedWithin(std::chrono::milliseconds(0)) || !client->send("X-Slow: 1\r\n"))
                ++ended;
            else if (!waitingClient)
                waitingClient = client.get();
        }
        if (waitingClient)
            waitingClient->endedWithin(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(ended, slowClients.size());
}

} // namespace
} // namespace zembu
