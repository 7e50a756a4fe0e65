/*
 * Creates a uniquely named folder under the system temporary directory and deletes it recursively
 * on destruction.
 */
#include "support/TemporaryFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace zembu::testing {

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zembu-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so `pattern` becomes the path that was made.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // Errors are swallowed so that a destructor never throws.
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace zembu::testing
