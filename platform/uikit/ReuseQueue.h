#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zembu {

// Cells that left the view, kept by reuse identifier until a data source asks for one again.
// A cell without an identifier cannot be asked for and is not kept.
template <class Cell>
class ReuseQueue {
public:
    void enqueue(std::shared_ptr<Cell> cell) {
        if (const auto& identifier = cell->reuseIdentifier())
            m_free[*identifier].push_back(std::move(cell));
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
    std::unordered_map<std::string, std::vector<std::shared_ptr<Cell>>> m_free;
};

} // namespace zembu
