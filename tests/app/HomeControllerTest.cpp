/*
 * Drives the home screen in the window that SecondHomeFixture supplies. Each test shows a fresh
 * HomeController as the window's root, then taps, types and reads back the number field, the
 * service list, the avatar requests and the sliding purchase panel. Saved account numbers live in
 * the standard user defaults under AccountKey. Tests seed or clear that key before showing a
 * screen, because the screen reads it when it loads.
 */
#include "app/HomeController.h"

#include "External/RKAlertView/RKCustomAlertView.h"
#include "Utils/CardProductId.h"
#include "app/CardIndexCell.h"
#include "app/CardPurchaseTableView.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/app/SecondHomeFixture.h"

namespace zembu {
namespace {

// Title of the extra fifth row that appears once the online status is 1; it is compared against
// the last list title.
constexpr char FreeRow[] = "QQ圈圈赞全部99+(首次免费)";

class HomeControllerTest : public testing::SecondHomeFixture {
protected:
    // A new screen as the window's root, laid out.
    std::shared_ptr<HomeController> showScreen() {
        auto screen = HomeController::create();
        window->setRootViewController(screen);
        window->layoutIfNeeded();
        return screen;
    }

    // Depth-first: a view's own shown texts come before those of its subviews, so index 0 of a
    // cell's result is the first text the cell itself shows, which listTitles takes as the row
    // title.
    static std::vector<std::string> texts(const UIView& view) {
        std::vector<std::string> all;
        for (const auto& shown : view.shownTexts())
            all.push_back(shown.text);
        for (const auto& subview : view.subviews()) {
            auto below = texts(*subview);
            all.insert(all.end(), below.begin(), below.end());
        }
        return all;
    }
    // The service rows as the list shows them.
    static std::vector<std::string> listTitles(HomeController& screen) {
        std::vector<std::string> titles;
        for (auto& cell : screen.tableView()->visibleCells())
            titles.push_back(texts(*cell).at(0));
        return titles;
    }
    static std::optional<std::int64_t> savedNumber() {
        auto value = NSUserDefaults::standardUserDefaults()->objectForKey(AccountKey());
        // Absent or non-integer values read as nullopt, so the tests can tell nothing saved apart
        // from a saved zero.
        return value.is_number_integer() ? std::optional(value.get<std::int64_t>()) : std::nullopt;
    }
    // The number pad opened by a tap on the avatar, then `text` typed into the emptied field.
    void typeNumber(HomeController& screen, const std::string& text) {
        auto avatar = screen.avatarImageView();
        // The tap point is the avatar's centre converted to window coordinates (a nullptr target
        // means the window), since the window places taps by window position.
        window->tap(avatar->convertPoint(avatar->bounds().center(), nullptr));
        // An ASSERT in a void helper returns only from the helper. The calling test carries on, so
        // its later expectations may fail as well.
        ASSERT_TRUE(screen.numField()->isFirstResponder());
        window->clearText();
        window->typeText(text);
    }
    // Where the panel and the list lie in the window now.
    static CGFloat panelX(HomeController& screen) { return screen.purchaseView()->convertPoint({0, 0}, nullptr).x; }
    static CGFloat listX(HomeController& screen) { return screen.tableView()->convertPoint({0, 0}, nullptr).x; }
};

TEST_F(HomeControllerTest, WithNothingSavedTheFieldIsEmptyTheListHasFourRowsAndTheAvatarIsNumberZero) {
    auto screen = showScreen();

    EXPECT_EQ(screen->numField()->text(), "");
    ASSERT_TRUE(screen->numField()->attributedPlaceholder());
    EXPECT_EQ(screen->numField()->attributedPlaceholder()->string(), "点击输入QQ");
    EXPECT_EQ(screen->numField()->attributedPlaceholder()->attributes().foregroundColor, UIColor::whiteColor());
    EXPECT_TRUE(shows("点击输入QQ"));
    EXPECT_EQ(listTitles(*screen), (std::vector<std::string>{"QQ名片赞", "QQ空间人气", "QQ空间说说赞", "QQ空间主页赞"}));
    // With nothing saved, the avatar is fetched for number 0, seen as one request to the 0/0/100
    // path.
    EXPECT_EQ(requestsAt("/qzone/0/0/100", 1).size(), 1u);

    // The avatar centred 64 below the top, the field under it, the list in view, the panel off
    // to the right.
    testing::expectFrame(*screen->avatarImageView()->superview(), {130, 64, 60, 60});
    testing::expectFrame(*screen->numField(), {0, 134, 320, 18});
    EXPECT_EQ(listX(*screen), 0);
    EXPECT_EQ(panelX(*screen), 320);
    // Content begins 20 below the field's bottom edge: 134 + 18 = 152, and 152 + 20 = 172.
    EXPECT_EQ(screen->contentView()->frame().minY(), 172);
    // Each row's tile: 20 in from the sides, 15 short of the 90-point row.
    auto firstRow = std::dynamic_pointer_cast<CardIndexCell>(screen->tableView()->visibleCells().at(0));
    ASSERT_TRUE(firstRow);
    testing::expectFrame(*firstRow, {0, 0, 320, 90});
    testing::expectFrame(*firstRow->wrapView(), {20, 0, 280, 75});
}

TEST_F(HomeControllerTest, RowsAndTilesFollowAChangedCellHeight) {
    // The destructor puts the height back to 90 even when an ASSERT ends the test early, so later
    // tests get default rows.
    struct ChangedHeight {
        ChangedHeight() { CardIndexCell::setHeight(120); }
        ~ChangedHeight() { CardIndexCell::setHeight(90); }
    } changed;
    auto screen = showScreen();
    auto& table = *screen->tableView();
    EXPECT_EQ(table.rectForRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0)), CGRect(0, 360, 320, 120));
    auto firstRow = std::dynamic_pointer_cast<CardIndexCell>(table.visibleCells().at(0));
    ASSERT_TRUE(firstRow);
    testing::expectFrame(*firstRow->wrapView(), {20, 0, 280, 105});
}

TEST_F(HomeControllerTest, TilesLightUpWhileAFingerIsOnTheirRow) {
    auto screen = showScreen();
    auto check = [&](UITableView& table, const char* name) {
        auto cell = std::dynamic_pointer_cast<TileCell>(table.visibleCells().back());
        ASSERT_TRUE(cell) << name;
        // Only the part of the last visible cell that lies inside the window is used, so the touch
        // lands on the cell even when the row is partly off screen.
        CGRect rect = cell->convertRect(cell->bounds(), nullptr).intersection(window->bounds());
        window->touchDown(rect.center());
        EXPECT_EQ(cell->wrapView()->alpha(), 0.3) << name;
        window->touchUp(rect.center());
        EXPECT_EQ(cell->wrapView()->alpha(), 0.1) << name;
    };
    // Typed text is needed so that a row tap opens the panel rather than the dialog shown for an
    // empty field; cancelling closes the pad without saving.
    typeNumber(*screen, "5");
    tapText("取消");
    check(*screen->tableView(), "service row"); // the lift slides the panel in
    check(*screen->purchaseView(), "panel row");
}

TEST_F(HomeControllerTest, TheFreeRowIsAddedOnceWhenTheStatusIsFirstSeenOnAndNeverRemoved) {
    struct Case {
        const char* name;
        int statusAtLoad;
        std::vector<int> laterStatuses;
        std::vector<std::size_t> rowsAfterEach; // at load, then after each notification
    };
    // Counts are 4 service rows, or 5 with the free row. In "on later" the count goes 4, 4, then 5
    // at the first status 1, and stays 5 through the second 1 (no duplicate) and the final 0 (no
    // removal).
    const Case cases[] = {
        {"on at load", 1, {1, 0}, {5, 5, 5}},
        {"on later", 0, {0, 1, 1, 0}, {4, 4, 5, 5, 5}},
    };
    for (const auto& c : cases) {
        // The status is set before the screen is created, so it is the value the screen sees at
        // load.
        RKEnv::sharedInstance()->onlineParams = JsonValue(nlohmann::json{{"status", c.statusAtLoad}});
        auto screen = showScreen();
        std::vector<std::size_t> rows{listTitles(*screen).size()};
        for (int status : c.laterStatuses) {
            receiveOnlineParams({{"status", status}});
            window->layoutIfNeeded();
            rows.push_back(listTitles(*screen).size());
        }
        EXPECT_EQ(rows, c.rowsAfterEach) << c.name;
        EXPECT_EQ(listTitles(*screen).back(), c.rowsAfterEach.back() == 5 ? FreeRow : "QQ空间主页赞") << c.name;
    }
}

TEST_F(HomeControllerTest, SaveKeepsOnlyASigned64BitDecimalInteger) {
    struct Case {
        const char* typed;
        std::optional<std::int64_t> saved; // absent: the earlier number stays and the pad stays open
        const char* fieldAtNextLoad;
    };
    // Cases cover signs, leading zeros, both int64 bounds, one past each bound, and malformed
    // text. A saved zero or negative number reloads as an empty field; others reload in plain
    // decimal without sign or leading zeros.
    const Case cases[] = {
        {"12345", 12345, "12345"},
        {"0", 0, ""},
        {"-42", -42, ""},
        {"+7", 7, "7"},
        {"0042", 42, "42"},
        {"9223372036854775807", INT64_MAX, "9223372036854775807"},
        {"-9223372036854775808", INT64_MIN, ""},
        {"", std::nullopt, "777"},
        {"abc", std::nullopt, "777"},
        {"12a", std::nullopt, "777"},
        {"+", std::nullopt, "777"},
        {"+-5", std::nullopt, "777"},
        {" 5", std::nullopt, "777"},
        {"9223372036854775808", std::nullopt, "777"},
        {"-9223372036854775809", std::nullopt, "777"},
    };
    for (const auto& c : cases) {
        // Each case starts from a saved 777, so a rejected entry shows up as 777 still saved and
        // still in the field at the next load.
        NSUserDefaults::standardUserDefaults()->setInteger(777, AccountKey());
        auto screen = showScreen();
        typeNumber(*screen, c.typed);
        tapText("保存");

        if (c.saved) {
            EXPECT_EQ(savedNumber(), c.saved) << c.typed;
            EXPECT_FALSE(screen->numField()->isFirstResponder()) << c.typed;
            // The avatar follows the saved number (each case saves a number of its own).
            auto number = std::to_string(*c.saved);
            EXPECT_EQ(requestsAt("/qzone/" + number + "/" + number + "/100", 1).size(), 1u) << c.typed;
        } else {
            EXPECT_EQ(savedNumber(), 777) << c.typed;
            EXPECT_TRUE(screen->numField()->isFirstResponder()) << c.typed;
            EXPECT_TRUE(shows("保存")) << c.typed;
        }
        // A second screen is created only to read what a fresh load puts in the field from the
        // saved number.
        EXPECT_EQ(showScreen()->numField()->text(), c.fieldAtNextLoad) << c.typed;
    }
}

TEST_F(HomeControllerTest, CancelRestoresTheSavedNumberOrSetsThePlainPlaceholder) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> saved;
        const char* text;
        bool plainPlaceholder;
    };
    // A saved zero behaves like nothing saved: the typed 999 stays, and the attributed placeholder
    // is dropped, leaving only the plain placeholder text.
    const Case cases[] = {
        {"saved 12345", 12345, "12345", false},
        {"nothing saved", std::nullopt, "999", true},
        {"saved 0", 0, "999", true},
    };
    for (const auto& c : cases) {
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->removeObjectForKey(AccountKey());
        if (c.saved)
            defaults->setInteger(*c.saved, AccountKey());
        auto screen = showScreen();
        typeNumber(*screen, "999");
        tapText("取消");

        EXPECT_EQ(screen->numField()->text(), c.text) << c.name;
        EXPECT_EQ(!screen->numField()->attributedPlaceholder(), c.plainPlaceholder) << c.name;
        EXPECT_EQ(screen->numField()->placeholder(), "点击输入QQ") << c.name;
        EXPECT_FALSE(screen->numField()->isFirstResponder()) << c.name;
        EXPECT_EQ(savedNumber(), c.saved) << c.name;
    }
}

TEST_F(HomeControllerTest, ATapWithNoNumberShowsTheDialogInsteadOfThePanel) {
    auto screen = showScreen();
    tapRow(*screen->tableView(), 0);

    auto dialog = std::dynamic_pointer_cast<RKCustomAlertView>(window->subviews().back());
    ASSERT_TRUE(dialog);
    testing::expectFrame(*dialog->dialogView(), {10, 183.5, 300, 201});
    EXPECT_TRUE(shows("OK") && shows("Cancel"));
    EXPECT_EQ(listX(*screen), 0);
    EXPECT_TRUE(screen->purchaseView()->cards().empty());

    tapText("Cancel");
    // Running the loop for 0.2 s lets the dismissal finish before the dialog is checked as removed
    // from the window.
    loop().runFor(0.2);
    EXPECT_EQ(dialog->superview(), nullptr);
    EXPECT_FALSE(shows("OK"));

    // The screen takes taps again.
    typeNumber(*screen, "5");
    tapRow(*screen->tableView(), 0);
    EXPECT_EQ(listX(*screen), -320);
}

TEST_F(HomeControllerTest, AServiceSlidesThePanelInWithItsProductsAndBackSlidesItOut) {
    using enum CardProductId;
    const std::vector<CardProductId> products[] = {
        {QQZan1000, QQZan4000, QQZan8000},
        {QQRenqi2000, QQRenqi5000, QQRenqi10000},
        {QQShuo2000, QQShuo5000, QQShuo10000},
        {QQZhuye2000, QQZhuye5000, QQZhuye10000},
        {QQQuanRate, QQQuan},
    };
    RKEnv::sharedInstance()->onlineParams = JsonValue(nlohmann::json{{"status", 1}});
    auto screen = showScreen();
    // Typed but not saved: any text in the field will do.
    typeNumber(*screen, "12345");
    // Cancel leaves the typed text in the field without saving, which is enough for row taps to
    // open the panel; the last check confirms nothing was saved.
    tapText("取消");

    for (int row = 0; row < 5; ++row) {
        tapRow(*screen->tableView(), row);
        window->layoutIfNeeded();
        EXPECT_EQ(screen->purchaseView()->cards(), products[row]) << row;
        EXPECT_EQ(listX(*screen), -320) << row;
        EXPECT_EQ(panelX(*screen), 0) << row;
        for (auto product : products[row])
            EXPECT_TRUE(shows(title(product))) << title(product);

        tapText("返回");
        window->layoutIfNeeded();
        EXPECT_EQ(listX(*screen), 0) << row;
        EXPECT_EQ(panelX(*screen), 320) << row;
    }
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->objectForKey(AccountKey()).is_number());
}

TEST_F(HomeControllerTest, TheScreenAndItsPanelGoWhenTheWindowLetsGoOfThem) {
    std::weak_ptr<HomeController> screen = showScreen();
    std::weak_ptr<CardPurchaseTableView> panel = screen.lock()->purchaseView();
    // Dropping the root and running the loop for 1 s lets pending work release its references;
    // both weak pointers expiring shows nothing else keeps the screen or its panel alive.
    window->setRootViewController(nullptr);
    loop().runFor(1);
    EXPECT_TRUE(screen.expired());
    EXPECT_TRUE(panel.expired());
}

} // namespace
} // namespace zembu
