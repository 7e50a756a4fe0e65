#pragma once

#include "platform/json/JsonValue.h"
#include "platform/uikit/UITableViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace zembu {

// The settings tab: three entries that lead to the FAQ page, the about screen and the feedback
// screen of the analytics client.
class ProfileController : public UITableViewController {
public:
    static std::shared_ptr<ProfileController> create() { return std::shared_ptr<ProfileController>(new ProfileController); }
    std::string className() const override { return "ProfileController"; }

    // Kept for the screen's readers; nothing reads or writes it.
    std::optional<JsonValue> cardRecords;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    int numberOfSectionsInTableView(UITableView& tableView) override { return 1; }
    int tableView_numberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView& tableView,
                                                                     const NSIndexPath& indexPath) override;
    CGFloat tableView_heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    ProfileController() = default;
};

} // namespace zembu
