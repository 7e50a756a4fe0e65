/*
 * Runs the records tab. `viewDidLoad` styles the table once. Each `viewWillAppear` asks the
 * network manager for the cards, stores the reply in `cardRecords` and reloads the table. The data
 * source reads rows from the reply's "data" array on every call, so the row count and the cells
 * follow the last stored reply.
 */
#include "app/RecordController.h"

#include "Utils/Log.h"
#include "Utils/NetworkManager.h"
#include "Utils/UIColor+Zembu.h"
#include "app/Constants.h"
#include "app/RecordCell.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace zembu {

namespace {

// Used both as the dequeue key and as the reuse identifier of new cells, so every dequeued cell of
// this key is a RecordCell.
constexpr const char* CellIdentifier = "RecordCell";

} // namespace

void RecordController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    auto table = tableView();
    table->setBackgroundColor(UIColorFromHex(0x1d1d26));
    // A 10-point empty header leaves space above the first card.
    table->setTableHeaderView(UIView::create(CGRect(0, 0, ScreenWidth(), 10)));

    auto footer = UILabel::create(CGRect(0, 0, ScreenWidth(), 69));
    footer->setText("没有更多了");
    footer->setTextColor(UIColorFromHex(0xeeeeee));
    footer->setTextAlignment(NSTextAlignment::Center);
    footer->setFont(UIFont::fontWithName("Avenir-Book", 14));
    table->setTableFooterView(footer);

    auto background = UIImageView::create(UIImage::imageNamed("background.png"));
    background->setAlpha(0.7);
    table->setBackgroundView(background);
    // Cards draw their own gaps, so separators are turned off.
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
}

void RecordController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    // The pending request keeps the screen alive until its reply.
    auto self = std::static_pointer_cast<RecordController>(shared_from_this());
    // Sent on every appearance, so revisiting the tab fetches again; the last reply to arrive is
    // the one kept.
    NetworkManager::sharedInstance().getCards([self](JsonResponse response) { self->handleRecordsResponse(response); });
}

void RecordController::viewDidAppear(bool animated) {
    UITableViewController::viewDidAppear(animated);
    navigationItem()->setTitle("记录");
}

void RecordController::handleRecordsResponse(const JsonResponse& response) {
    // A response that is neither success nor failure leaves the previous reply in place, and the
    // table still reloads.
    if (auto* success = response.success()) {
        cardRecords = success->json;
    } else if (auto* failure = response.failure()) {
        log.error(failure->error.description());
        // The failure's JSON replaces the previous reply too, so rows from an earlier success
        // disappear.
        cardRecords = failure->json;
    }
    log.debug(cardRecords ? cardRecords->description() : "nil");
    tableView()->reloadData();
}

std::optional<std::vector<JsonValue>> RecordController::rows() const {
    if (!cardRecords)
        return std::nullopt;
    return (*cardRecords)["data"].array();
}

int RecordController::tableView_numberOfRowsInSection(UITableView&, int) {
    auto data = rows();
    int count = data ? int(data->size()) : 0;
    log.debug("购买记录数: " + std::to_string(count));
    return count;
}

std::shared_ptr<UITableViewCell> RecordController::tableView_cellForRowAtIndexPath(UITableView& tableView,
                                                                                   const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<RecordCell>(tableView.dequeueReusableCellWithIdentifier(CellIdentifier));
    if (!cell)
        cell = RecordCell::create(UITableViewCellStyle::Default, CellIdentifier);
    auto data = rows();
    // Checks the row against the current reply; a row past its end gets an empty JsonValue, so the
    // cell is still filled.
    cell->setRecord(data && indexPath.row() < int(data->size()) ? (*data)[indexPath.row()] : JsonValue());
    return cell;
}

CGFloat RecordController::tableView_heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    // Matches the cell's 90-point card plus its 10-point gap below.
    return RecordCell::Height;
}

void RecordController::tableView_didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // A tap does nothing beyond clearing the row's selection.
    tableView.deselectRowAtIndexPath(indexPath, true);
}

} // namespace zembu
