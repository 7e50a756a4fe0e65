#pragma once

#include "platform/uikit/NSIndexPath.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zembu {

// The cells a table or collection view shows, by index path, and the cells that left the view,
// kept by reuse identifier until a data source asks for one again. A cell without an identifier
// cannot be asked for and is dropped when it leaves.
template <class Cell>
class VisibleCells {
public:
    std::shared_ptr<Cell> find(const NSIndexPath& indexPath) const {
        auto found = m_shown.find(indexPath);
        return found == m_shown.end() ? nullptr : found->second;
    }

    // In index-path order.
    std::vector<std::shared_ptr<Cell>> all() const {
        std::vector<std::shared_ptr<Cell>> cells;
        cells.reserve(m_shown.size());
        for (const auto& [indexPath, cell] : m_shown)
            cells.push_back(cell);
        return cells;
    }

    void show(const NSIndexPath& indexPath, std::shared_ptr<Cell> cell) { m_shown[indexPath] = std::move(cell); }

    // Takes the cells of every index path not in `shown` (sorted) out of the view and keeps them
    // for reuse.
    void keepOnly(const std::vector<NSIndexPath>& shown) {
        std::erase_if(m_shown, [&](const auto& entry) {
            if (std::binary_search(shown.begin(), shown.end(), entry.first))
                return false;
            entry.second->removeFromSuperview();
            if (const auto& identifier = entry.second->reuseIdentifier())
                m_free[*identifier].push_back(entry.second);
            return true;
        });
    }

    // The cell that left last under `identifier`; null when none is free.
    std::shared_ptr<Cell> dequeue(const std::string& identifier) {
        auto found = m_free.find(identifier);
        if (found == m_free.end() || found->second.empty())
            return nullptr;
        auto cell = std::move(found->second.back());
        found->second.pop_back();
        return cell;
    }

private:
    std::map<NSIndexPath, std::shared_ptr<Cell>> m_shown;
    std::unordered_map<std::string, std::vector<std::shared_ptr<Cell>>> m_free;
};

} // namespace zembu
