// Scrolling a long table a screenful at a time: the layout pass that hands the rows that left the
// view back to the reuse queue, asks the data source for the rows that came in and lays their
// cells out (optionally also drawing the window). The cost of a step must not grow with the
// number of rows: compare the row counts.

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace zembu {
namespace {

// Rows of 44 points, each cell with a label placed by constraints, as the app's list cells are.
class NumberedRows : public UITableViewDataSource {
public:
    explicit NumberedRows(int count) : m_count(count) {}

    int tableView_numberOfRowsInSection(UITableView&, int) override { return m_count; }
    std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView& tableView,
                                                                     const NSIndexPath& indexPath) override {
        auto cell = tableView.dequeueReusableCellWithIdentifier("Row");
        std::shared_ptr<UILabel> label;
        if (cell) {
            label = std::static_pointer_cast<UILabel>(cell->contentView()->subviews().front());
        } else {
            cell = UITableViewCell::create(UITableViewCellStyle::Default, "Row");
            label = UILabel::create();
            cell->contentView()->addSubview(label);
            label->layoutConstraints([&](LayoutConstraintBuilder& layout) {
                layout.edges.equalTo(cell->contentView()).inset(10);
            });
        }
        label->setText("Row " + std::to_string(indexPath.row()));
        return cell;
    }

private:
    int m_count;
};

enum class Drawing { LayoutOnly, Render };

void scrollByScreenfuls(benchmark::State& state, Drawing drawing) {
    RunLoop::main().reset();
    auto rows = std::make_shared<NumberedRows>(int(state.range(0)));
    auto window = UIWindow::create();
    auto table = UITableView::create(window->bounds());
    table->setDataSource(rows);
    window->addSubview(table);
    window->layoutIfNeeded();

    const CGFloat screenful = table->bounds().height();
    const CGFloat last = table->contentSize().height - screenful;
    CGFloat offset = 0;
    for (auto _ : state) {
        offset = offset + screenful > last ? 0 : offset + screenful;
        table->setContentOffset({0, offset});
        window->layoutIfNeeded();
        if (drawing == Drawing::Render)
            benchmark::DoNotOptimize(renderView(*window));
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
    state.counters["cells"] = double(table->visibleCells().size());
    RunLoop::main().reset();
}

void BM_TableScrollStep(benchmark::State& state) { scrollByScreenfuls(state, Drawing::LayoutOnly); }
void BM_TableScrollStepRendered(benchmark::State& state) { scrollByScreenfuls(state, Drawing::Render); }

BENCHMARK(BM_TableScrollStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableScrollStepRendered)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zembu
