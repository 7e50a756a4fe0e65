/*
 * End-to-end tests of the records tab. The app is launched against a loopback server whose canned
 * reply to the cards request fills the records table; the tests then check the cells' texts,
 * layout, reuse and avatar requests. showRecords queues the reply, makes sure the tab is entered
 * afresh so that it asks again, and waits until the reply is handled. rowCount and cellAt read the
 * table through the controller itself. SetUp points the avatar service at the same server, so
 * avatar fetches are recorded along with the other requests.
 */
#include "Utils/UIColor+Zembu.h"
#include "app/RecordCell.h"
#include "app/RecordController.h"
#include "support/PinnedRegion.h"
#include "support/ViewFixture.h"
#include "tests/app/AppFixture.h"

namespace zembu {
namespace {

// Builds one record in the reply's shape. The fields are given raw, so a test can also pass type
// and status codes and times that the app does not know.
nlohmann::json row(const std::string& account, int type, int count, int status, const std::string& createTime) {
    return {{"account", account}, {"type", type}, {"n_count", count}, {"status", status}, {"create_time", createTime}};
}

class RecordControllerTest : public testing::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The current settings are copied, the avatar base is changed and the copy is made current
        // before launch, so the launched app already uses the loopback server for avatars.
        auto settings = *Settings::current();
        settings.avatarBaseURL = server.baseURL();
        Settings::setCurrent(settings);
        launch();
        records = topScreen<RecordController>(1);
        ASSERT_TRUE(records);
    }
    void TearDown() override {
        // Released before AppFixture tears the app down, so the test holds no screen beyond the
        // app's lifetime.
        records.reset();
        AppFixture::TearDown();
    }

    // The records tab comes into view with the server answering `reply`; returns once the reply
    // has been handled.
    void showRecords(testing::CannedReply reply) {
        // The reply is queued before the tab is entered, so the request the tab makes on entry
        // receives it.
        server.reply("/api/v1/cards/", std::move(reply));
        // If the records tab at index 1 is already selected, the other tab is chosen first, so the
        // tap below is a real switch that makes a new request.
        if (tabs().selectedIndex() == 1)
            tapText("首页");
        // Counting before the tap lets the check below prove that a new cards request was made,
        // not just that an older reply was heard.
        std::size_t asked = cardsRequests();
        tapText("记录");
        ASSERT_TRUE(runUntilRepliesHeard());
        ASSERT_GT(cardsRequests(), asked);
        settle();
    }
    std::size_t cardsRequests() const {
        std::size_t count = 0;
        for (const auto& request : server.requests())
            count += request.path == "/api/v1/cards/";
        return count;
    }
    // Asks the controller's data source directly, so the count does not depend on which rows are
    // on screen.
    int rowCount() { return records->tableView_numberOfRowsInSection(*records->tableView(), 0); }
    std::shared_ptr<RecordCell> cellAt(int row) {
        // The cast yields null when no cell comes back or the cell is not a RecordCell; callers
        // assert on that.
        return std::dynamic_pointer_cast<RecordCell>(
            records->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
    }

    std::shared_ptr<RecordController> records;
};

TEST_F(RecordControllerTest, EachRowShowsWhatWasBoughtItsStateAndWhen) {
    // Pins the locale and zone so the time texts are the same on every machine: GMT+8 turns 08:30
    // UTC into 16:30.
    testing::PinnedRegion region("zh_CN", "GMT+08:00");
    // The first time has no zone and is still expected as 16:30, so a zone-less time is read as
    // UTC. The second uses a space and Z. The third has an unknown type and a time that cannot be
    // read.
    auto reply = nlohmann::json{{"data",
                                 {row("12345", 100, 8000, 200, "2016-01-05T08:30:00"),
                                  row("12345", 200, 99, 50, "2016-01-05 08:30:00Z"),
                                  row("67890", 600, 1, 300, "yesterday")}}};
    showRecords(testing::CannedReply::json(reply.dump()));
    EXPECT_EQ(records->navigationItem()->title(), "记录");
    ASSERT_EQ(rowCount(), 3);

    struct Expected {
        const char* detail;
        const char* status;
        const char* time;
    };
    // Type 600 and status 300 are both unknown and show the unknown text, and the unreadable time
    // shows as an empty text.
    const Expected expected[] = {
        {"账号 12345 购买了 8000名片赞", "已完成", "2016年01月05日 16:30"},
        {"账号 12345 购买了 圈圈赞全部99+", "已支付", "2016年01月05日 16:30"},
        {"未知", "未知", ""},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto cell = cellAt(i);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->detailLabel->text(), expected[i].detail);
        EXPECT_EQ(cell->statusLabel->text(), expected[i].status);
        EXPECT_EQ(cell->timeLabel->text(), expected[i].time);
        // Rows of 100 points under the 10-point header; the card 20 points in from each side.
        testing::expectFrame(*cell, {0, 10 + 100.0 * i, 375, 100});
        // The card is 375 - 2 * 20 = 335 wide and 90 high, 10 less than the 100-point row.
        EXPECT_EQ(testing::windowFrame(*cell->wrapView).width(), 335);
        EXPECT_EQ(testing::windowFrame(*cell->wrapView).height(), 90);
    }
    auto avatar = testing::windowFrame(*cellAt(0)->avatarView);
    auto card = testing::windowFrame(*cellAt(0)->wrapView);
    EXPECT_EQ(avatar.origin.x - card.origin.x, 17.5);
    EXPECT_EQ(avatar.origin.y - card.origin.y, 15);
    EXPECT_TRUE(showsText("没有更多了"));
}

// Each case first loads one row; then a reply that yields no list must clear it. An empty list, no
// data key, data that is an object and a non-JSON 502 page all end with zero rows and the footer.
TEST_F(RecordControllerTest, RepliesWithoutRecordsShowOnlyTheFooter) {
    const std::pair<const char*, testing::CannedReply> cases[] = {
        {"empty data", testing::CannedReply::json(R"({"data": []})")},
        {"no data", testing::CannedReply::json(R"({"result": "ok"})")},
        {"data not a list", testing::CannedReply::json(R"({"data": {"account": "12345"}})")},
        {"not JSON", testing::CannedReply::html("<html>502 Bad Gateway</html>", 502)},
    };
    auto earlier = nlohmann::json{{"data", {row("1", 100, 1000, 0, "2016-01-05T08:30:00Z")}}};
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        // A row from an earlier visit, which the reply must take away.
        showRecords(testing::CannedReply::json(earlier.dump()));
        ASSERT_EQ(rowCount(), 1);
        showRecords(reply);
        EXPECT_EQ(rowCount(), 0);
        EXPECT_TRUE(showsText("没有更多了"));
    }
}

// A dropped connection after a successful load must clear both the table and the controller's
// records, so no old row stays on screen.
TEST_F(RecordControllerTest, AFailedRequestAfterRecordsEmptiesTheList) {
    auto reply = nlohmann::json{{"data",
                                 {row("1", 100, 1000, 0, "2016-01-05T08:30:00Z"),
                                  row("2", 300, 2000, 0, "2016-01-05T08:30:00Z"),
                                  row("3", 400, 5000, 0, "2016-01-05T08:30:00Z")}}};
    showRecords(testing::CannedReply::json(reply.dump()));
    EXPECT_EQ(rowCount(), 3);
    showRecords(testing::CannedReply::dropConnection());
    EXPECT_EQ(rowCount(), 0);
    // cardRecords tests false, so the controller drops its data, not only the rows it shows.
    EXPECT_FALSE(records->cardRecords);
    EXPECT_FALSE(showsText("账号 1 购买了 1000名片赞"));
}

// Forty rows overflow the screen. Scrolling 3000 points down makes the table reuse the first row's
// cell for a later row, and that cell must show its new row's text while keeping the accent it
// first got.
TEST_F(RecordControllerTest, ScrollingReusesCellsWhichKeepTheirAccentAndShowTheirNewRecord) {
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < 40; ++i)
        rows.push_back(row(std::to_string(10000 + i), 100, 1000 + i, 0, "2016-01-05T08:30:00Z"));
    showRecords(testing::CannedReply::json(nlohmann::json{{"data", rows}}.dump()));

    auto first = cellAt(0);
    ASSERT_TRUE(first);
    auto accent = *first->leftLine->backgroundColor();
    // Any of the three accents is accepted; whichever one the first cell has becomes the reference
    // for the reuse check.
    const UIColor accents[] = {UIColorFromHex(0x50d2c2), UIColorFromHex(0xfcab53), UIColorFromHex(0xff3366)};
    // isApproximately tolerates colour rounding here; the later check on the reused cell compares
    // exactly against the colour read above.
    EXPECT_TRUE(std::ranges::any_of(accents, [&](const UIColor& colour) { return colour.isApproximately(accent); }));

    auto table = records->tableView();
    table->setContentOffset({0, 3000});
    // Layout after the offset change brings in cells for the newly visible rows.
    table->layoutIfNeeded();
    auto visible = table->visibleCells();
    ASSERT_FALSE(visible.empty());
    EXPECT_LT(visible.size(), 10u);
    bool reused = false;
    for (const auto& cell : visible) {
        auto recordCell = std::static_pointer_cast<RecordCell>(cell);
        // The row a cell shows is found from its position, not from anything stored in the cell,
        // so the text check catches a reused cell whose content was not refreshed.
        int shownRow = table->indexPathForRowAtPoint(cell->center())->row();
        EXPECT_EQ(recordCell->detailLabel->text(),
                  "账号 " + std::to_string(10000 + shownRow) + " 购买了 " + std::to_string(1000 + shownRow) + "名片赞");
        // Pointer identity: this is the very cell object that first showed row 0.
        if (recordCell == first) {
            reused = true;
            EXPECT_EQ(*recordCell->leftLine->backgroundColor(), accent);
        }
    }
    EXPECT_TRUE(reused) << "the first row's cell shows a later row";
}

// The first cell shows the placeholder until its avatar loads. Each account makes one avatar
// request, and an account containing slashes and a query must stay percent-encoded inside its path
// segments.
TEST_F(RecordControllerTest, TheAvatarShowsThePlaceholderAndComesFromTheAvatarService) {
    showRecords(testing::CannedReply::json(
        nlohmann::json{{"data", {row("12345", 100, 8000, 0, "2016-01-05T08:30:00Z"),
                                  row("../../admin?x=1", 100, 8000, 0, "2016-01-05T08:30:00Z")}}}
            .dump()));
    auto cell = cellAt(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->avatarView->image(), UIImage::imageNamed("default_avatar.jpeg"));
    // Waits until both avatar requests have arrived; they can come in either order, hence the sort
    // below.
    ASSERT_TRUE(runUntil([&] {
        auto requests = server.requests();
        return std::ranges::count_if(requests, [](const auto& r) { return r.path.starts_with("/qzone/"); }) == 2;
    }));
    std::vector<std::string> paths;
    for (const auto& request : server.requests())
        if (request.path.starts_with("/qzone/"))
            paths.push_back(request.path + (request.query.empty() ? "" : "?" + request.query));
    std::ranges::sort(paths);
    EXPECT_EQ(paths, (std::vector<std::string>{"/qzone/..%2F..%2Fadmin%3Fx%3D1/..%2F..%2Fadmin%3Fx%3D1/100",
                                                "/qzone/12345/12345/100"}));
}

} // namespace
} // namespace zembu
