/*
 * Formats an index path in its log form and streams that same text to any ostream.
 */
#include "platform/uikit/NSIndexPath.h"

#include <ostream>

namespace zembu {

std::string NSIndexPath::description() const {
    return "<NSIndexPath> {length = 2, path = " + std::to_string(m_section) + " - " + std::to_string(m_row) + "}";
}

std::ostream& operator<<(std::ostream& stream, const NSIndexPath& indexPath) { return stream << indexPath.description(); }

} // namespace zembu
