/*
 * Carries out a script on the launched app. `main` sets the screen, opens the script and installs
 * the stop handlers; `run` parses each line, hands each command to `execute`, and drains the main
 * run loop after it so its effects settle before the next line. `execute` dispatches by kind to
 * helpers that each return a failure message or nothing, and the first failure or unreadable line
 * ends the script. The only shared state is `stopRequested`, set by signal handlers or
 * `requestStop` and polled by `run` and the waits. `run` clears it when it ends.
 */
#include "platform/simulator/Simulator.h"

#include "platform/clients/PaymentApp.h"
#include "platform/clients/Sandbox.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/simulator/ScreenInspector.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

namespace zembu {

namespace {

constexpr const char* NoKeyWindow = "the app shows no key window";
// How often `wait-text` looks at the screen, and waits look for a stop request.
constexpr double WaitStep = 0.05;
// A swipe moves the finger in this many steps.
constexpr int SwipeSteps = 10;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Lock-free, so that a signal handler may set it.
std::atomic<bool> stopRequested = false;
// Compilation fails unless the flag is lock-free, which a handler that sets it needs.
static_assert(std::atomic<bool>::is_always_lock_free);

bool stopping() { return stopRequested.load(); }

extern "C" void stopOnSignal(int) { Simulator::requestStop(); }

// "2.5", "5": as a script writes seconds.
std::string secondsText(double seconds) {
    // Default stream formatting gives "2.5" for 2.5 and "5" for 5.0.
    std::ostringstream text;
    text << seconds;
    return text.str();
}

} // namespace

int Simulator::main(const SimulatorOptions& options, const std::string& delegateClassName) {
    UIScreen::mainScreen().setMode(options.screen);
    std::ifstream file;
    if (options.script) {
        file.open(*options.script);
        if (!file) {
            // An unreadable script file gives Unreadable (2), while an app that cannot start gives
            // Failed (1).
            std::cerr << "cannot read the script " << options.script->string() << '\n';
            return int(SimulatorStatus::Unreadable);
        }
    }
    // A driver may start the app with the two blocked, so that a stop sent at once waits for this.
    std::signal(SIGTERM, stopOnSignal);
    std::signal(SIGINT, stopOnSignal);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // The handlers are installed before the unblock, so a signal left pending while blocked is
    // delivered to `stopOnSignal` rather than to the default action.
    sigprocmask(SIG_UNBLOCK, &stopSignals, nullptr);
    Simulator simulator(std::cout, std::cerr);
    if (!simulator.launch(delegateClassName))
        return int(SimulatorStatus::Failed);
    return int(simulator.run(options.script ? static_cast<std::istream&>(file) : std::cin));
}

bool Simulator::launch(const std::string& delegateClassName) {
    if (!UIApplication::launch(delegateClassName)) {
        m_errors << "the app cannot start with the delegate class \"" << delegateClassName << "\"\n";
        return false;
    }
    // Runs the work queued by launching before the first script line looks at the screen.
    RunLoop::main().drain();
    return true;
}

void Simulator::requestStop() {
    stopRequested = true;
}

SimulatorStatus Simulator::run(std::istream& script) {
    SimulatorStatus status = SimulatorStatus::Finished;
    int lineNumber = 0;
    // The quit and stop checks come before each read, so a stop takes effect only after the
    // command under way has finished.
    for (std::string text; !m_quit && !stopping() && std::getline(script, text);) {
        // Blank and comment lines are counted too, so messages name the file's own line numbers.
        ++lineNumber;
        auto line = ScriptCommand::parse(text, lineNumber);
        if (auto* error = std::get_if<ScriptError>(&line)) {
            m_errors << error->describe() << '\n';
            status = SimulatorStatus::Unreadable;
            break;
        }
        auto* command = std::get_if<ScriptCommand>(&line);
        if (!command)
            continue;
        auto failure = execute(*command);
        // Drains even after a failure, so whatever the command queued runs before the app is
        // ended.
        RunLoop::main().drain();
        if (failure) {
            m_errors << "line " << lineNumber << ": " << ScriptCommand::nameOf(command->kind) << ": " << *failure
                     << '\n';
            status = SimulatorStatus::Failed;
            break;
        }
    }
    // Every way out of the loop ends the app, and the drain lets its termination work run before
    // the status is returned.
    UIApplication::sharedApplication()->terminate();
    RunLoop::main().drain();
    // Clears the flag so a later `run` does not stop at once.
    stopRequested = false;
    return status;
}

std::optional<std::string> Simulator::execute(const ScriptCommand& command) {
    auto application = UIApplication::sharedApplication();
    // Fetched once for the cases that use it inline; the helpers fetch the key window themselves.
    auto window = UIWindow::keyWindow();
    switch (command.kind) {
    case ScriptCommandKind::Tap:
        return tap(command.point);
    case ScriptCommandKind::TapText:
        return tapText(command.text);
    case ScriptCommandKind::Swipe:
        return swipe(command.point, command.translation);
    case ScriptCommandKind::Type:
        // `typeText` and `clearText` return false when no text field is first responder.
        if (!window || !window->typeText(command.text))
            return "nothing takes typed text: no text field is first responder";
        return std::nullopt;
    case ScriptCommandKind::Clear:
        if (!window || !window->clearText())
            return "nothing to clear: no text field is first responder";
        return std::nullopt;
    case ScriptCommandKind::Wait:
        wait(command.seconds);
        return std::nullopt;
    case ScriptCommandKind::WaitText:
        return waitForText(command.text, command.seconds);
    case ScriptCommandKind::WaitReplies:
        return waitForReplies(command.seconds);
    case ScriptCommandKind::ExpectText:
    case ScriptCommandKind::ExpectNoText:
        return expectText(command.text, command.kind);
    case ScriptCommandKind::Shot:
        return shot(command.text);
    case ScriptCommandKind::Dump:
        if (!window)
            return NoKeyWindow;
        ScreenInspector::dump(*window, m_out);
        return std::nullopt;
    case ScriptCommandKind::Texts:
        if (!window)
            return NoKeyWindow;
        for (const auto& text : ScreenInspector::textsTopToBottom(*window))
            m_out << text << '\n';
        return std::nullopt;
    case ScriptCommandKind::OpenURL:
        return openURL(command.text);
    case ScriptCommandKind::Background:
        application->enterBackground();
        return std::nullopt;
    case ScriptCommandKind::Foreground:
        application->enterForeground();
        return std::nullopt;
    case ScriptCommandKind::Steer:
        return Sandbox::perform(command.text);
    case ScriptCommandKind::Quit:
        m_quit = true;
        return std::nullopt;
    }
    // Reached only for a kind value outside the enumerators, which counts as success.
    return std::nullopt;
}

std::optional<std::string> Simulator::tap(CGPoint point) {
    auto window = UIWindow::keyWindow();
    if (!window)
        return NoKeyWindow;
    if (!window->bounds().contains(point))
        return describe(point) + " is outside the window " + describe(window->bounds());
    window->tap(point);
    return std::nullopt;
}

std::optional<std::string> Simulator::tapText(const std::string& text) {
    auto window = UIWindow::keyWindow();
    if (!window)
        return NoKeyWindow;
    auto shown = ScreenInspector::frontmostShowing(*window, text);
    if (!shown)
        return "no visible view shows " + quoted(text);
    // Taps the middle of the visible part of the view, which may differ from the middle of its
    // frame when the view is clipped.
    window->tap({shown->rect.midX(), shown->rect.midY()});
    return std::nullopt;
}

std::optional<std::string> Simulator::swipe(CGPoint from, CGPoint translation) {
    auto window = UIWindow::keyWindow();
    if (!window)
        return NoKeyWindow;
    if (!window->bounds().contains(from))
        return describe(from) + " is outside the window " + describe(window->bounds());
    if (!window->touchDown(from))
        return "nothing at " + describe(from) + " takes touches";
    // Moves at 1/10 through 10/10 of the way, so the last move lands on the end point: from (100,
    // 300) by (0, -200), step 1 is (100, 280) and step 10 is (100, 100), where the finger lifts.
    for (int step = 1; step <= SwipeSteps; ++step) {
        double part = double(step) / SwipeSteps;
        window->touchMove({from.x + translation.x * part, from.y + translation.y * part});
    }
    window->touchUp({from.x + translation.x, from.y + translation.y});
    return std::nullopt;
}

void Simulator::wait(double seconds) {
    auto& loop = RunLoop::main();
    double deadline = loop.now() + seconds;
    // `left` is recomputed from the loop's clock, so each step counts the time it actually
    // advanced. Zero seconds runs nothing.
    for (double left = seconds; left > 0 && !stopping(); left = deadline - loop.now())
        loop.runFor(std::min(WaitStep, left));
}

std::optional<std::string> Simulator::waitForText(const std::string& text, double seconds) {
    auto& loop = RunLoop::main();
    double deadline = loop.now() + seconds;
    for (;;) {
        auto window = UIWindow::keyWindow();
        // Looks before running the loop, so a text already shown passes at once, even with zero
        // seconds.
        if (window && ScreenInspector::frontmostShowing(*window, text))
            return std::nullopt;
        if (stopping())
            return std::nullopt;
        double left = deadline - loop.now();
        if (left <= 0)
            return quoted(text) + " did not show within " + secondsText(seconds) + " s";
        loop.runFor(std::min(WaitStep, left));
    }
}

std::optional<std::string> Simulator::waitForReplies(double seconds) {
    // Replies come in real time, whatever the loop's clock.
    auto& client = HttpClient::shared();
    // True when the condition holds within `seconds`; a stop counts as success here too.
    if (RunLoop::main().runUntil([&] { return stopping() || client.requestsUnderWay() == 0; }, seconds))
        return std::nullopt;
    auto left = client.requestsUnderWay();
    return std::to_string(left) + (left == 1 ? " request" : " requests") + " still under way after " +
           secondsText(seconds) + " s";
}

std::optional<std::string> Simulator::expectText(const std::string& text, ScriptCommandKind kind) {
    auto window = UIWindow::keyWindow();
    if (!window)
        return NoKeyWindow;
    // Each check uses exact matching of one frontmost visible text.
    bool shown = ScreenInspector::frontmostShowing(*window, text).has_value();
    if (kind == ScriptCommandKind::ExpectText && !shown) {
        std::string seen;
        for (const auto& visible : ScreenInspector::textsTopToBottom(*window))
            seen += (seen.empty() ? "" : " | ") + visible;
        return quoted(text) + " is not visible; visible: " + seen;
    }
    if (kind == ScriptCommandKind::ExpectNoText && shown)
        return quoted(text) + " is visible";
    return std::nullopt;
}

std::optional<std::string> Simulator::shot(const std::string& file) {
    auto window = UIWindow::keyWindow();
    if (!window)
        return NoKeyWindow;
    std::filesystem::path path(file);
    std::error_code error;
    // The error_code form keeps a failure to create directories from throwing; that failure then
    // shows up as the write failing below.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);
    if (!renderViewToPNG(*window, path))
        return "cannot write " + path.string();
    return std::nullopt;
}

std::optional<std::string> Simulator::openURL(const std::string& address) {
    auto url = NSURL::URLWithString(address);
    // A nil URL and a refusal to open it give the same message.
    if (!url || !UIApplication::sharedApplication()->openURL(url, std::string(PaymentApp::BundleIdentifier)))
        return "nothing opens " + address;
    return std::nullopt;
}

} // namespace zembu
