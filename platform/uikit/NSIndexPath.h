#pragma once

#include <compare>
#include <iosfwd>
#include <string>

namespace zembu {

// A place in a sectioned list: a section and a row (a table's) or an item (a collection's).
// Ordered by section, then row.
class NSIndexPath {
public:
    constexpr NSIndexPath() = default;
    static constexpr NSIndexPath indexPathForRow(int row, int section) { return {section, row}; }
    static constexpr NSIndexPath indexPathForItem(int item, int section) { return {section, item}; }

    constexpr int section() const { return m_section; }
    constexpr int row() const { return m_row; }
    constexpr int item() const { return m_row; }

    constexpr auto operator<=>(const NSIndexPath&) const = default;

    // "<NSIndexPath> {length = 2, path = 0 - 2}": the printed form in logs.
    std::string description() const;

private:
    constexpr NSIndexPath(int section, int row) : m_section(section), m_row(row) {}

    int m_section = 0;
    int m_row = 0;
};

std::ostream& operator<<(std::ostream& stream, const NSIndexPath& indexPath);

} // namespace zembu
