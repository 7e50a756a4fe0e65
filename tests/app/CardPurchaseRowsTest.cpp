/*
 * Tests the rows of the purchase form one at a time: the account field with its number pad and
 * toolbar, saving or restoring the account through that toolbar, and the quantity row's options.
 * Account tests push a whole form through PurchaseFormFixture and read the saved account from
 * RKUserDefaults; quantity tests place a lone CardPurchaseNumberCell in the window with
 * makeQuantityRow. inWindow converts any view's bounds to window coordinates, so taps and frame
 * checks use one space. The saved account is shared state, set at the start of each row case.
 */
#include "Utils/RKUserDefaults.h"
#include "Utils/UIColor+Zembu.h"
#include "app/CardPurchaseNumberCell.h"
#include "platform/uikit/UIKeyboard.h"

#include "PurchaseFormFixture.h"

namespace zembu {
namespace {

class CardPurchaseRowsTest : public testing::PurchaseFormFixture {
protected:
    // A quantity row as the form shows it: 140 high, 100 points down the window.
    std::shared_ptr<CardPurchaseNumberCell> makeQuantityRow(std::vector<CardProductId> products) {
        auto cell = CardPurchaseNumberCell::create();
        cell->setCardProductIds(std::move(products));
        window->addSubview(cell);
        // The frame is set after the cell is added to the window and before layout, so option
        // positions come out as they do inside the form.
        cell->setFrame({0, 100, 375, 140});
        window->layoutIfNeeded();
        return cell;
    }
    CGRect inWindow(const UIView& view) const { return view.convertRect(view.bounds(), nullptr); }
};

TEST_F(CardPurchaseRowsTest, AccountFieldTakesTheNumberPadWithItsToolbar) {
    auto form = pushForm(CardType::QQZan);
    auto field = form->inputCell()->inputField();
    ASSERT_TRUE(shows("请输入帐号"));
    ASSERT_TRUE(field->attributedPlaceholder());
    // The placeholder's colour comes from its attributed string, so both the text and the colour
    // are checked.
    EXPECT_EQ(field->attributedPlaceholder()->attributes().foregroundColor, UIColorFromHex(0x979797));

    tapText("请输入帐号");
    EXPECT_EQ(window->firstResponder(), field);
    auto keyboard = std::dynamic_pointer_cast<UIKeyboard>(window->keyboardView());
    ASSERT_TRUE(keyboard);
    EXPECT_EQ(keyboard->type(), UIKeyboardType::NumberPad);
    // The pad is a dark number pad, so only digits can be typed through it.
    EXPECT_EQ(keyboard->appearance(), UIKeyboardAppearance::Dark);
    // "取消" at the left end, "保存" at the right, on the bar right above the pad.
    auto cancel = ScreenInspector::frontmostShowing(*window, "取消");
    auto save = ScreenInspector::frontmostShowing(*window, "保存");
    ASSERT_TRUE(cancel && save);
    EXPECT_LT(cancel->rect.maxX(), save->rect.minX());
    EXPECT_LE(save->rect.maxY(), inWindow(*keyboard).minY());
    // The toolbar buttons lie above the pad's top edge, within 50 points of it, which places them
    // on the bar just over the pad.
    EXPECT_GT(save->rect.minY(), inWindow(*keyboard).minY() - 50);
}

TEST_F(CardPurchaseRowsTest, ToolbarSavesALongEnoughAccountOrPutsTheSavedOneBack) {
    struct Case {
        const char* name;
        std::optional<std::string> savedBefore;
        std::string typed;
        const char* button;
        std::optional<std::string> savedAfter;
        std::string fieldText;
        std::string placeholder;
    };
    const Case cases[] = {
        {"保存 five digits", std::nullopt, "12345", "保存", "12345", "12345", "请输入帐号"},
        {"保存 replaces the saved one", "99999", "123456", "保存", "123456", "123456", "请输入帐号"},
        {"保存 four digits keeps the saved one", "99999", "1234", "保存", "99999", "1234", "请输入帐号"},
        {"保存 nothing typed", std::nullopt, "", "保存", std::nullopt, "", "请输入帐号"},
        {"取消 puts the saved one back", "99999", "123", "取消", "99999", "99999", "请输入帐号"},
        {"取消 without a saved one", std::nullopt, "123", "取消", std::nullopt, "123", "点击输入QQ"},
    };
    for (const auto& row : cases) {
        // Set before the form is pushed, because the form reads the saved account when it is
        // built.
        RKUserDefaults::setQqAccount(row.savedBefore);
        auto form = pushForm(CardType::QQZan);
        auto field = form->inputCell()->inputField();
        window->tap(inWindow(*field).center());
        ASSERT_EQ(window->firstResponder(), field) << row.name;
        // Cleared first so the field holds only the typed text, whatever the form filled in from
        // the saved account.
        window->clearText();
        window->typeText(row.typed);

        // The cases show 保存 storing five or six characters, keeping the saved account for four,
        // and storing nothing for an empty field; 取消 puts the saved account back, or, with none
        // saved, leaves the typed text and changes the placeholder to "点击输入QQ".
        tapText(row.button);
        EXPECT_EQ(RKUserDefaults::qqAccount(), row.savedAfter) << row.name;
        EXPECT_EQ(field->text(), row.fieldText) << row.name;
        EXPECT_EQ(field->placeholder(), row.placeholder) << row.name;
        EXPECT_NE(window->firstResponder(), field) << row.name << ": the pad closes in every case";
        EXPECT_FALSE(window->keyboardView()) << row.name;
        navigation->popViewControllerAnimated(false);
    }
}

TEST_F(CardPurchaseRowsTest, OptionsStackUnderTheTitleWithTheLastPreselected) {
    auto row = makeQuantityRow({CardProductId::QQZan1000, CardProductId::QQZan4000, CardProductId::QQZan8000});
    const auto& options = row->select()->cardProductCells();
    ASSERT_EQ(options.size(), 3u);
    for (std::size_t i = 0; i < options.size(); ++i) {
        auto frame = inWindow(*options[i]);
        // Options start 52 below the row's top at y 100 and step by 25, each 15 high, so there are
        // 10 points between them: 152, 177, 202.
        EXPECT_DOUBLE_EQ(frame.minY(), 100 + 52 + 25.0 * i) << i;
        EXPECT_DOUBLE_EQ(frame.minX(), 75) << i;
        EXPECT_DOUBLE_EQ(frame.width(), 240) << i;
        EXPECT_DOUBLE_EQ(frame.height(), 15) << i;
    }
    EXPECT_EQ(options[2]->textLabel()->text(), "8000名片赞 (¥18)");
    // The title runs from x 75 to the row's right edge at 375, hence 300 wide.
    EXPECT_EQ(row->titleLabel()->frame(), (CGRect{75, 20, 300, 12}));
}

TEST_F(CardPurchaseRowsTest, ExactlyOneOptionIsSelectedAfterAnyTaps) {
    using enum CardProductId;
    struct Case {
        const char* name;
        std::vector<CardProductId> products;
        std::vector<int> taps;
        std::optional<int> selected;
    };
    const Case cases[] = {
        {"untouched: the last", {QQZan1000, QQZan4000, QQZan8000}, {}, 2},
        {"tap the first", {QQZan1000, QQZan4000, QQZan8000}, {0}, 0},
        {"tap the first twice", {QQZan1000, QQZan4000, QQZan8000}, {0, 0}, 0},
        {"first, then second", {QQZan1000, QQZan4000, QQZan8000}, {0, 1}, 1},
        {"back to the last", {QQShuo2000, QQShuo5000, QQShuo10000}, {1, 2}, 2},
        {"a single option stays", {QQQuan}, {0}, 0},
        {"no products: no option, no product", {}, {}, std::nullopt},
    };
    for (const auto& row : cases) {
        auto cell = makeQuantityRow(row.products);
        const auto& options = cell->select()->cardProductCells();
        ASSERT_EQ(options.size(), row.products.size()) << row.name;
        for (int tap : row.taps)
            window->tap(inWindow(*options[tap]).center());
        for (std::size_t i = 0; i < options.size(); ++i)
            EXPECT_EQ(options[i]->selected(), row.selected == int(i)) << row.name << ", option " << i;
        std::optional<CardProductId> expected;
        if (row.selected)
            expected = row.products[*row.selected];
        EXPECT_EQ(cell->selectedProductId(), expected) << row.name;
        // Removed so that each case's row is the only one in the window.
        cell->removeFromSuperview();
    }
}

TEST_F(CardPurchaseRowsTest, CreationWithAFrameOrFromAnArchiveStops) {
    // The option list cannot be made from a frame, and the base row cannot be made from an
    // archive; both abort with the matched message.
    EXPECT_DEATH(CardPurchaseNumberCell::CardNumberSelect::initWithFrame({}),
                 "Use of unimplemented initializer 'init\\(frame:\\)' for class 'Zembu.CardNumberSelect'");
    EXPECT_DEATH(CardPurchaseBaseCell::initWithCoder(), "init\\(coder:\\) has not been implemented");
}

} // namespace
} // namespace zembu
