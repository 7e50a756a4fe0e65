#pragma once

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zembu {

class CardPurchaseTableView;

// A home screen for one QQ number: its round avatar, the number in a field under it, and the
// list of services. A tap on a service slides the purchase panel (CardPurchaseTableView) in from
// the right with the service's products, once a number has been typed; without one it shows a
// dialog. The free service row is added the first time the online status is seen on.
//
// The number is saved as an integer under AccountKey in the standard defaults, only by "保存" on
// the number pad's toolbar, and only when the text is a signed 64-bit decimal integer; the avatar
// follows the saved number. No tab of the app shows this screen.
class HomeController : public UIViewController,
                       public UITableViewDataSource,
                       public UITableViewDelegate,
                       public UITextFieldDelegate {
public:
    // init(nibName: nil, bundle: nil)
    static std::shared_ptr<HomeController> create();

    std::string className() const override { return "HomeController"; }
    const SelectorTable& selectorTable() const override;

    // The number field's leading width; no layout reads it.
    int numLeadingWidth = 50;

    // Absent until the view loads; then the service titles in row order.
    const std::optional<std::vector<std::string>>& tableData() const { return m_tableData; }
    const std::shared_ptr<UITableView>& tableView() const { return m_tableView; }
    // Holds the list and, one screen width to its right, the panel; slides as a whole.
    const std::shared_ptr<UIView>& contentView() const { return m_contentView; }
    const std::shared_ptr<CardPurchaseTableView>& purchaseView() const { return m_purchaseView; }
    const std::shared_ptr<UITextField>& numField() const { return m_numField; }
    const std::shared_ptr<UIImageView>& avatarImageView() const { return m_avatarImageView; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The notification's selector: adds the free row once the online status is on.
    void updateOnlineParams();
    // (Re)loads the avatar of the saved number.
    void loadAvatar();
    // Slides the content between the list and the panel over 0.5 s.
    void switchPurchase();
    // The avatar's tap action: opens the number pad.
    void editNum(const Id& sender);
    // The toolbar's actions: "取消" and "保存".
    void cancelNumberPad(const Id& sender);
    void doneWithNumberPad(const Id& sender);

    int tableView_numberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView& tableView,
                                                                     const NSIndexPath& indexPath) override;
    CGFloat tableView_heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    // 0 for the list's one section, so its header never shows; 20 for any other.
    CGFloat tableView_heightForHeaderInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UIView> tableView_viewForHeaderInSection(UITableView& tableView, int section) override;

    bool textFieldShouldReturn(UITextField& textField) override { return true; }

private:
    HomeController() = default;
    std::shared_ptr<HomeController> self();
    void addAvatar();
    void addNumField();
    void addContent();

    std::optional<std::vector<std::string>> m_tableData;
    std::shared_ptr<UITableView> m_tableView;
    std::shared_ptr<UIView> m_contentView;
    std::shared_ptr<CardPurchaseTableView> m_purchaseView;
    std::shared_ptr<UITextField> m_numField;
    std::shared_ptr<UIImageView> m_avatarImageView;
};

} // namespace zembu
