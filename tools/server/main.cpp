#include "tools/server/AppServer.h"
#include "tools/server/ServerLog.h"
#include "tools/server/ServerOptions.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <pthread.h>
#include <thread>

using namespace zembu;

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (std::ranges::find(arguments, "--help") != arguments.end()) {
        std::cout << ServerOptions::usage();
        return 0;
    }
    ServerOptions options;
    try {
        options = ServerOptions::parse(arguments);
    } catch (const ServerOptions::Error& error) {
        std::cerr << "zembu-server: " << error.what() << "\n(zembu-server --help lists the flags)\n";
        return 2;
    }
    Logger::configure(LogLevel::Info, "%^%l%$ %s:%# %v");

    // A client that goes away mid-reply must not end the server. SIGTERM and SIGINT are taken by
    // one waiting thread rather than a handler, so that stopping the server runs as plain code;
    // they are blocked before any other thread starts, which then inherits the mask.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    int wantedPort = options.port;
    std::unique_ptr<AppServer> server;
    try {
        server = std::make_unique<AppServer>(std::move(options));
    } catch (const OrderStore::UnusableFolder& error) {
        // As a bad flag: --data names a folder the server cannot use.
        std::cerr << "zembu-server: " << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "zembu-server: " << error.what() << "\n";
        return 1;
    }
    int port = server->bind();
    if (port < 0) {
        std::cerr << "zembu-server: cannot listen on 127.0.0.1 port " << wantedPort << "\n";
        return 1;
    }
    std::cout << "listening on http://127.0.0.1:" << port << std::endl;

    std::atomic<bool> served = false;
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // A signal that comes before the server runs would be lost by `stop`.
        while (!server->isServing() && !served)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server->stop();
    });
    bool servedWell = server->serve();
    served = true;
    pthread_kill(stopper.native_handle(), SIGTERM); // wakes the stopper if serving ended by itself
    stopper.join();
    serverLog.info("stopped");
    return servedWell ? 0 : 1;
}
