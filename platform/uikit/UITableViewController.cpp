/*
 * Makes a controller whose view is a full-screen table in the chosen style, wires itself in as
 * that table's data source and delegate when the view is connected, and clears the row selection
 * before each appearance.
 */
#include "platform/uikit/UITableViewController.h"

#include "platform/uikit/UIScreen.h"

namespace zembu {

std::shared_ptr<UITableViewController> UITableViewController::create(UITableViewStyle style) {
    // The constructor is protected, so a plain new builds the shared pointer that connectView's
    // shared_from_this relies on.
    return std::shared_ptr<UITableViewController>(new UITableViewController(style));
}

std::shared_ptr<UITableView> UITableViewController::tableView() {
    return std::dynamic_pointer_cast<UITableView>(view());
}

void UITableViewController::loadView() { setView(UITableView::create(UIScreen::mainScreen().bounds(), m_style)); }

void UITableViewController::connectView(UIView& view) {
    UIViewController::connectView(view);
    if (auto* table = dynamic_cast<UITableView*>(&view)) {
        auto self = std::static_pointer_cast<UITableViewController>(shared_from_this());
        table->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
        table->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
    }
}

void UITableViewController::viewWillAppear(bool animated) {
    auto table = tableView();
    if (auto selected = table ? table->indexPathForSelectedRow() : std::nullopt)
        table->deselectRowAtIndexPath(*selected, animated);
}

} // namespace zembu
