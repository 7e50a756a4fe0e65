#pragma once

#include "platform/uikit/UITableViewController.h"

#include <memory>
#include <string>

namespace zembu {

// The about screen: a table whose only content is its header, the app icon over a line with the
// app's name and version.
class AboutUsController : public UITableViewController {
public:
    static std::shared_ptr<AboutUsController> create() { return std::shared_ptr<AboutUsController>(new AboutUsController); }
    std::string className() const override { return "AboutUsController"; }

    void viewDidLoad() override;

    int numberOfSectionsInTableView(UITableView& tableView) override { return 1; }
    int tableView_numberOfRowsInSection(UITableView& tableView, int section) override { return 0; }
    std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView& tableView,
                                                                     const NSIndexPath& indexPath) override;
    CGFloat tableView_heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override {
        return 40;
    }
    void tableView_didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    AboutUsController() = default;
};

} // namespace zembu
