#pragma once

#include "platform/simulator/ScriptCommand.h"
#include "platform/simulator/SimulatorOptions.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace zembu {

// How a simulator run ends; the values are the process's exit status.
enum class SimulatorStatus { Finished = 0, Failed = 1, Unreadable = 2 };

// The headless driver of an app: it launches the app with its delegate, runs the main run loop
// and carries out a script of user actions (ScriptCommand), one command a line, on the key window.
//
// Between commands the run loop runs what is ready (queued tasks, due timers, the layout pass)
// without moving the clock; only `wait`, `wait-text` and `wait-replies` let time pass. The last
// runs until every HTTP request of the app has had its reply handled, so that a script can show
// that the app has done what its requests led to, and has sent nothing more, without guessing a
// time. A stop request (SIGTERM or SIGINT to `zembu --headless`, or `requestStop`) ends the script
// as `quit` does, once the command under way is done; a wait under way ends early for it, so that
// a driver can stop the app as soon as what it waits for outside the app has happened. A line it cannot read
// stops the script with `Unreadable`; a failed expectation, or a command that cannot be done on
// the screen as it is (no view shows the text to tap, nothing takes typed text), stops it with
// `Failed`; either way the message names the line. `quit` or the end of the script ends the app
// and gives `Finished`. Main thread only.
class Simulator {
public:
    // What `zembu --headless` runs once the app has read its own flags (data directory,
    // settings) and registered its delegate class: the screen of `options`, the app launched with
    // a delegate of the class registered as `delegateClassName`
    // (`UIApplication::registerDelegateClass`), the script from its file or standard input.
    // Returns the exit status; 1 when the app cannot start.
    static int main(const SimulatorOptions& options, const std::string& delegateClassName);

    // `dump` and `texts` print to `out`, failures and unreadable lines to `errors`.
    Simulator(std::ostream& out, std::ostream& errors) : m_out(out), m_errors(errors) {}

    // The app finishes launching with a delegate of that class and becomes active; false, with a
    // message, when no such class is registered or the app has launched already.
    bool launch(const std::string& delegateClassName);
    // Reads and carries out commands until `quit`, a failure or the end of `script`, then ends the
    // app.
    SimulatorStatus run(std::istream& script);
    // Carries out one command; the failure, without the line, when it fails.
    std::optional<std::string> execute(const ScriptCommand& command);

    // Asks the running script to end as `quit` does. Safe from a signal handler.
    static void requestStop();

private:
    std::optional<std::string> tap(CGPoint point);
    std::optional<std::string> tapText(const std::string& text);
    std::optional<std::string> swipe(CGPoint from, CGPoint translation);
    void wait(double seconds);
    std::optional<std::string> waitForText(const std::string& text, double seconds);
    std::optional<std::string> waitForReplies(double seconds);
    std::optional<std::string> expectText(const std::string& text, ScriptCommandKind kind);
    std::optional<std::string> shot(const std::string& file);
    std::optional<std::string> openURL(const std::string& address);

    std::ostream& m_out;
    std::ostream& m_errors;
    bool m_quit = false;
};

} // namespace zembu
