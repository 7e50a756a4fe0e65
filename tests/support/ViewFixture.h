/*
 * A fixture that builds on PlatformFixture to reset the main screen and create a key, visible
 * window for each test, and undoes this in reverse order on teardown. `expectFrame` checks each
 * edge of a view's frame separately.
 */
#pragma once

#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "support/PlatformFixture.h"

#include <gtest/gtest.h>

namespace zembu::testing {

// A platform test with the default screen and a key window that fills it.
class ViewFixture : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        UIScreen::mainScreen().reset();
        window = UIWindow::create();
        window->makeKeyAndVisible();
    }
    // The window is released before the screen is reset and before the base fixture resets the run
    // loop, which reverses SetUp.
    void TearDown() override {
        window.reset();
        UIScreen::mainScreen().reset();
        PlatformFixture::TearDown();
    }

    std::shared_ptr<UIWindow> window;
};

// Compares each edge with a tolerance of 1e-9, so float rounding in layout does not fail a test.
// Each mismatch prints the view's description.
inline void expectFrame(const UIView& view, CGRect expected) {
    CGRect frame = view.frame();
    EXPECT_NEAR(frame.minX(), expected.minX(), 1e-9) << view.description();
    EXPECT_NEAR(frame.minY(), expected.minY(), 1e-9) << view.description();
    EXPECT_NEAR(frame.width(), expected.width(), 1e-9) << view.description();
    EXPECT_NEAR(frame.height(), expected.height(), 1e-9) << view.description();
}

} // namespace zembu::testing
