// The app as a whole, at 375 x 667, scale 2, against the local app server (zembu-server) on a
// free loopback port with the demo online parameters and records of the run command. Goals: cold
// launch to the first rendered home tab within 40 ms, and to its first shot written within 60 ms;
// the layout and the render of each tab's screen each within a quarter of a 60 Hz frame (4.2 ms);
// the run command's tour within 40 MB of peak memory.

#include "app/AppDelegate.h"
#include "app/MainTabBarController.h"
#include "app/RecordController.h"
#include "app/Settings.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"
#include "support/ServerProcess.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zembu {
namespace {

const std::filesystem::path SourceDir = ZEMBU_SOURCE_DIR;
const std::filesystem::path BinaryDir = ZEMBU_BINARY_DIR;

std::filesystem::path makeFolder(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + ".XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

struct Finished {
    double seconds = 0;
    int exitStatus = -1;
    long peakKilobytes = 0;
};

// Runs a program in `folder` with its output thrown away and waits for it.
Finished runProgram(std::vector<std::string> arguments, const std::filesystem::path& folder) {
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + arguments[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Finished finished;
    finished.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    finished.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    finished.peakKilobytes = usage.ru_maxrss;
    return finished;
}

// The local app server of the run command, started on first use and stopped at exit; the app's
// settings (ZEMBU_ServerBaseURL, ZEMBU_AvatarBaseURL) point at it, for child processes too.
class DemoServer {
public:
    static DemoServer& shared() {
        static DemoServer server;
        return server;
    }

private:
    DemoServer()
        : m_server({"--status", "1", "--payments", "alipay,apple", "--seed-records",
                    (SourceDir / "scripts/demo/records.json").string()}) {
        ::setenv("ZEMBU_ServerBaseURL", m_server.baseUrl().c_str(), 1);
        ::setenv("ZEMBU_AvatarBaseURL", m_server.baseUrl().c_str(), 1);
    }

    testing::ServerProcess m_server;
};

// The whole process, from start to exit: the home tab laid out (expect-text), or also rendered
// and written as a PNG (shot), on a data directory of an installed app.
void BM_ColdLaunchToHomeTab(benchmark::State& state) {
    DemoServer::shared();
    bool render = state.range(0) == 1;
    auto folder = makeFolder("zembu-bench-launch");
    std::ofstream(folder / "launch.txt") << "expect-text QQ业务\n" << (render ? "shot home.png\n" : "") << "quit\n";
    std::vector<std::string> arguments = {(BinaryDir / "zembu").string(), "--headless",
                                          "--data-dir", (folder / "data").string(),
                                          "--script", (folder / "launch.txt").string()};
    runProgram(arguments, folder); // the installation's first launch
    for (auto _ : state) {
        auto finished = runProgram(arguments, folder);
        if (finished.exitStatus != 0)
            state.SkipWithError("the launch script failed");
        state.SetIterationTime(finished.seconds);
    }
    std::filesystem::remove_all(folder);
    state.SetLabel(render ? "to the first shot" : "to the home tab laid out");
}
BENCHMARK(BM_ColdLaunchToHomeTab)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The run command's tour of every screen (scripts/demo/scenario.txt), its shots included.
void BM_TourPeakMemory(benchmark::State& state) {
    DemoServer::shared();
    auto folder = makeFolder("zembu-bench-tour");
    long peak = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(folder / "data");
        auto finished = runProgram({(BinaryDir / "zembu").string(), "--headless", "--data-dir",
                                    (folder / "data").string(), "--script",
                                    (SourceDir / "scripts/demo/scenario.txt").string()},
                                   folder);
        if (finished.exitStatus != 0)
            state.SkipWithError("the tour failed");
        peak = std::max(peak, finished.peakKilobytes);
        state.SetIterationTime(finished.seconds);
    }
    std::filesystem::remove_all(folder);
    state.counters["peak_MB"] = double(peak) / 1024;
}
BENCHMARK(BM_TourPeakMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The app launched in this process, each tab shown once with the server's replies in.
class InProcessApp {
public:
    static InProcessApp& shared() {
        static InProcessApp app;
        return app;
    }

    // Selects a tab and lets its requests come back.
    UIWindow& show(std::size_t tab) {
        m_tab = tab;
        auto& tabs = static_cast<MainTabBarController&>(*m_delegate->window->rootViewController());
        tabs.setSelectedIndex(tab);
        auto screen = std::static_pointer_cast<UINavigationController>(tabs.viewControllers()[tab])->topViewController();
        if (auto records = std::dynamic_pointer_cast<RecordController>(screen)) {
            records->cardRecords.reset();
            RunLoop::main().runUntil([&] { return records->cardRecords.has_value(); }, 5);
        }
        RunLoop::main().runUntil([] { return false; }, 0.2); // avatars
        m_delegate->window->layoutIfNeeded();
        return *m_delegate->window;
    }

    // The shown tab's screen.
    std::shared_ptr<UIView> screen() const {
        auto& tabs = static_cast<MainTabBarController&>(*m_delegate->window->rootViewController());
        return std::static_pointer_cast<UINavigationController>(tabs.viewControllers()[m_tab])->topViewController()->view();
    }

private:
    InProcessApp() : m_folder(makeFolder("zembu-bench-app")) {
        DemoServer::shared();
        UIScreen::mainScreen().reset();
        DataDirectory::set(m_folder);
        Settings::setCurrent(Settings::load(SourceDir / "config/development.json"));
        m_delegate = AppDelegate::create();
        auto application = UIApplication::sharedApplication();
        application->setDelegate(m_delegate);
        application->finishLaunching();
        RunLoop::main().runUntil([] { return false; }, 0.2);
    }

    std::filesystem::path m_folder;
    std::shared_ptr<AppDelegate> m_delegate;
    std::size_t m_tab = 0;
};

int countViews(const UIView& view) {
    int count = 1;
    for (const auto& subview : view.subviews())
        count += countViews(*subview);
    return count;
}

// A size change of the window relays out every view of the screen.
void BM_LayoutTab(benchmark::State& state) {
    auto& window = InProcessApp::shared().show(std::size_t(state.range(0)));
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        window.setFrame({0, 0, wide ? 376.0 : 375.0, 667});
        window.layoutIfNeeded();
    }
    window.setFrame({0, 0, 376, 667});
    window.layoutIfNeeded();
    if (InProcessApp::shared().screen()->bounds().width() != 376)
        state.SkipWithError("the screen does not follow the window's size");
    window.setFrame({0, 0, 375, 667});
    window.layoutIfNeeded();
    state.counters["views"] = countViews(window);
}
BENCHMARK(BM_LayoutTab)->DenseRange(0, 2)->ArgName("tab")->Unit(benchmark::kMillisecond);

void BM_RenderTab(benchmark::State& state) {
    auto& window = InProcessApp::shared().show(std::size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(renderView(window, 2));
}
BENCHMARK(BM_RenderTab)->DenseRange(0, 2)->ArgName("tab")->Unit(benchmark::kMillisecond);

// The PNG file of a shot of each tab, from its render; cairo's own writer as the yardstick.
enum class PNGWriter { Platform, Cairo };

void BM_WriteTabPNG(benchmark::State& state) {
    auto image = renderView(InProcessApp::shared().show(std::size_t(state.range(0))), 2);
    auto writer = PNGWriter(state.range(1));
    auto file = makeFolder("zembu-bench-png") / "tab.png";
    for (auto _ : state) {
        bool written = writer == PNGWriter::Platform
                           ? image->writePNG(file)
                           : cairo_surface_write_to_png(image->cgImage()->surface(), file.c_str()) == CAIRO_STATUS_SUCCESS;
        if (!written)
            state.SkipWithError("cannot write the PNG");
    }
    std::error_code error;
    state.counters["kB"] = double(std::filesystem::file_size(file, error)) / 1024;
    std::filesystem::remove_all(file.parent_path());
    state.SetLabel(writer == PNGWriter::Platform ? "the platform's writer" : "cairo's writer");
}
BENCHMARK(BM_WriteTabPNG)
    ->ArgsProduct({{0, 1, 2}, {int(PNGWriter::Platform), int(PNGWriter::Cairo)}})
    ->ArgNames({"tab", "writer"})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zembu
