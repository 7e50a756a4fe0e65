// A tap on a service tile of the home tab to the purchase form on the screen: the form is made
// and pushed, the window laid out and rendered at 375 x 667, scale 2. The goal is a quarter of a
// 60 Hz frame (4.2 ms).

#include "app/MainTabBarController.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/RunLoop.h"
#include "platform/simulator/ScreenInspector.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace zembu {
namespace {

void BM_TapTileToRenderedPurchaseForm(benchmark::State& state) {
    auto dataFolder = std::filesystem::temp_directory_path() / "zembu-bench-purchase-form";
    std::filesystem::remove_all(dataFolder);
    DataDirectory::set(dataFolder);
    RunLoop::main().reset();
    RunLoop::main().useVirtualClock(0);
    UIScreen::mainScreen().reset();

    auto window = UIWindow::create();
    auto tabs = MainTabBarController::create();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    auto tile = ScreenInspector::frontmostShowing(*window, "手机名片赞");
    if (!tile) {
        state.SkipWithError("no tile shows 手机名片赞");
        return;
    }
    CGPoint point{tile->rect.midX(), tile->rect.midY()};
    auto home = std::static_pointer_cast<UINavigationController>(tabs->selectedViewController());

    for (auto _ : state) {
        window->tap(point);
        benchmark::DoNotOptimize(renderView(*window, 2));

        state.PauseTiming();
        if (home->viewControllers().size() != 2)
            state.SkipWithError("the tap pushed no form");
        home->popViewControllerAnimated(false);
        RunLoop::main().runFor(1);
        window->layoutIfNeeded();
        state.ResumeTiming();
    }
    window.reset();
    RunLoop::main().reset();
    RunLoop::main().useRealClock();
    std::filesystem::remove_all(dataFolder);
}
BENCHMARK(BM_TapTileToRenderedPurchaseForm)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zembu
