// The zembu executable: the app, run headless by the simulator.
#include "app/AppDelegate.h"
#include "app/HomeController.h"
#include "app/Settings.h"
#include "platform/clients/Sandbox.h"
#include "platform/clients/SandboxSettings.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/simulator/Simulator.h"
#include "platform/simulator/SimulatorOptions.h"
#include "platform/uikit/UIApplication.h"

#include <iostream>
#include <optional>
#include <string>
#include <vector>

using namespace zembu;

namespace {

constexpr const char* Usage = R"(usage: zembu [--headless] [--script FILE] [--screen WxH@S] [--data-dir DIR] [--settings FILE]
             [--root second-home]

Runs the app headless, driven by a script of user actions (one command a line), read from
FILE or else from standard input. Exit status: 0 after `quit` or the end of the script,
1 when an expectation or a command fails, 2 on a line, flag, script or settings it cannot use
or a data folder in use by another zembu.

  --headless         run without a display (the only way here: there is none)
  --script FILE      the script (default: standard input)
  --screen WxH@S     the screen in points and its scale (default 375x667@2)
  --data-dir DIR     what the phone keeps across launches (default $ZEMBU_DATA_DIR,
                     else $XDG_DATA_HOME/zembu, else ~/.local/share/zembu)
  --settings FILE    the deployment's settings (default $ZEMBU_SETTINGS, else
                     config/development.json); a ZEMBU_<Name> variable that is set
                     and not empty overrides it
  --root second-home open the second home screen in place of the tab bar (no tab
                     of the app leads to it)
)";

// Where the app server takes the BeeCloud service's notices of paid bills.
constexpr const char* BeeCloudWebhookPath = "/api/v1/purchase/beecloud_webhook";

struct AppOptions {
    std::optional<std::filesystem::path> dataDirectory;
    std::optional<std::filesystem::path> settings;
    std::optional<std::string> root;
};

// The app's own flags; the error names the flag it cannot read.
std::optional<std::string> readAppFlags(const std::vector<std::string>& arguments, AppOptions& options) {
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        std::string flag = argument.substr(0, argument.find('='));
        if (flag == "--headless" && flag == argument)
            continue;
        if (flag != "--data-dir" && flag != "--settings" && flag != "--root")
            return "unknown argument \"" + argument + "\"";
        std::string value;
        if (flag.size() < argument.size())
            value = argument.substr(flag.size() + 1);
        else if (index + 1 < arguments.size())
            value = arguments[++index];
        if (value.empty())
            return flag + " needs a value";
        if (flag == "--root") {
            if (value != "second-home")
                return "--root: unknown screen \"" + value + "\" (the one there is: second-home)";
            options.root = value;
        } else {
            (flag == "--data-dir" ? options.dataDirectory : options.settings) = value;
        }
    }
    return std::nullopt;
}

// The sandbox payment services' settings: the BeeCloud service posts paid bills to the app server
// unless told otherwise.
SandboxSettings sandboxSettings(const Settings& settings) {
    SandboxSettings sandbox;
    sandbox.beeCloudWebhookURL = settings.beeCloudWebhookURL.empty()
                                     ? settings.serverBaseURL + BeeCloudWebhookPath
                                     : settings.beeCloudWebhookURL;
    if (!settings.beeCloudMasterSecret.empty())
        sandbox.beeCloudMasterSecret = settings.beeCloudMasterSecret;
    if (!settings.ipaynowSignSecret.empty())
        sandbox.ipaynowSignSecret = settings.ipaynowSignSecret;
    return sandbox;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::cout << Usage;
        return 0;
    }
    SimulatorOptions simulatorOptions;
    AppOptions appOptions;
    auto error = SimulatorOptions::takeFrom(arguments, simulatorOptions);
    if (!error)
        error = readAppFlags(arguments, appOptions);
    if (error) {
        std::cerr << "zembu: " << *error << "\n(zembu --help lists the flags)\n";
        return 2;
    }

    if (appOptions.dataDirectory)
        DataDirectory::set(*appOptions.dataDirectory);
    // Before anything reads the folder: a second process on it would rewrite the first one's files
    // from what it read, losing the first one's orders.
    if (auto claimError = DataDirectory::claim()) {
        std::cerr << "zembu: the data folder " << DataDirectory::path().string()
                  << (claimError == std::errc::device_or_resource_busy
                          ? " is in use by another zembu"
                          : " cannot be used: " + claimError.message())
                  << '\n';
        return 2;
    }
    try {
        Settings::setCurrent(Settings::load(Settings::settingsFile(appOptions.settings)));
    } catch (const SettingsError& settingsError) {
        std::cerr << "zembu: " << settingsError.what() << '\n';
        return 2;
    }

    Sandbox::configure(sandboxSettings(*Settings::current()));

    // The bundle's registrations: the delegate class the app starts with and the URL schemes
    // under which payment apps return.
    AppDelegate::RootFactory makeRoot;
    if (appOptions.root)
        makeRoot = [] { return HomeController::create(); };
    UIApplication::registerDelegateClass("AppDelegate", [makeRoot] { return AppDelegate::create(makeRoot); });
    UIApplication::sharedApplication()->setURLSchemes(AppDelegate::urlSchemes());

    // There is no display to show the app on: it always runs headless. The simulator launches it
    // as UIApplicationMain does, by the delegate's class name, and drives it by the script.
    return Simulator::main(simulatorOptions, "AppDelegate");
}
