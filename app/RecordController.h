#pragma once

#include "Utils/JsonResponse.h"
#include "platform/json/JsonValue.h"
#include "platform/uikit/UITableViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace zembu {

// The records tab: the orders the app server holds for this device, asked for afresh each time
// the tab is about to appear. Nothing about orders is kept on the device.
class RecordController : public UITableViewController {
public:
    static std::shared_ptr<RecordController> create() { return std::shared_ptr<RecordController>(new RecordController); }
    std::string className() const override { return "RecordController"; }

    // The whole reply of the last records request; absent until the first reply and after a
    // failed request.
    std::optional<JsonValue> cardRecords;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // Completion of the records request: keeps the reply and reloads the table.
    void handleRecordsResponse(const JsonResponse& response);

    int numberOfSectionsInTableView(UITableView& tableView) override { return 1; }
    int tableView_numberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView& tableView,
                                                                     const NSIndexPath& indexPath) override;
    CGFloat tableView_heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    RecordController() = default;

    std::optional<std::vector<JsonValue>> rows() const;
};

} // namespace zembu
