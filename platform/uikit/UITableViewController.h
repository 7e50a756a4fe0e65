#pragma once

#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

#include <memory>

namespace zembu {

// A screen that is a table: its view is the table, whose data source and delegate it is. Each
// time it is about to come into view it deselects the selected row, as the platform does.
// Subclasses answer the table's questions; by default the table has one empty section.
class UITableViewController : public UIViewController,
                              public UITableViewDataSource,
                              public UITableViewDelegate {
public:
    static std::shared_ptr<UITableViewController> create(UITableViewStyle style = UITableViewStyle::Plain);
    std::string className() const override { return "UITableViewController"; }

    // The view, loaded on first use.
    std::shared_ptr<UITableView> tableView();

    void loadView() override;
    void viewWillAppear(bool animated) override;

    int tableView_numberOfRowsInSection(UITableView& tableView, int section) override { return 0; }
    std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView& tableView,
                                                                     const NSIndexPath& indexPath) override {
        return nullptr;
    }

protected:
    explicit UITableViewController(UITableViewStyle style = UITableViewStyle::Plain) : m_style(style) {}
    void connectView(UIView& view) override;

private:
    UITableViewStyle m_style;
};

} // namespace zembu
