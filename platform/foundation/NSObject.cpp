/*
 * Resolves selector texts through chains of SelectorTable objects, one per class, and calls the
 * handler it finds on the receiver. The two fatal helpers write the platform's message to standard
 * error and abort.
 */
#include "platform/foundation/NSObject.h"

#include "platform/foundation/Logger.h"

#include <cstdio>
#include <cstdlib>

namespace zembu {

const SelectorTable::Handler* SelectorTable::find(std::string_view selector) const {
    // Each table's own entries are searched before its base's, so a subclass entry hides a
    // superclass entry with the same text.
    for (auto* table = this; table; table = table->m_base) {
        if (auto entry = table->m_entries.find(std::string(selector)); entry != table->m_entries.end())
            return &entry->second;
    }
    return nullptr;
}

const SelectorTable& NSObject::selectorTable() const {
    // The root table is empty, so a plain NSObject answers no selector.
    static const SelectorTable table;
    return table;
}

bool NSObject::respondsToSelector(std::string_view selector) const {
    return selectorTable().find(selector) != nullptr;
}

bool NSObject::performSelector(std::string_view selector, const Id& argument) {
    auto* handler = selectorTable().find(selector);
    if (!handler) {
        platformLog.error(std::string("unrecognised selector '") + std::string(selector) + "' sent to " +
                               className());
        return false;
    }
    // Keep the receiver alive while its handler runs: the handler may drop the last owner.
    auto keepAlive = weak_from_this().lock();
    (*handler)(*this, argument);
    return true;
}

void fatalUnimplementedInitializer(std::string_view className, std::string_view initializer) {
    // The precision-limited %s is used because string_view data need not end in a null.
    std::fprintf(stderr, "Fatal error: Use of unimplemented initializer '%.*s' for class 'Zembu.%.*s'\n",
                 int(initializer.size()), initializer.data(), int(className.size()), className.data());
    std::fflush(stderr);
    std::abort();
}

void fatalInitCoderNotImplemented() {
    std::fprintf(stderr, "Fatal error: init(coder:) has not been implemented\n");
    std::fflush(stderr);
    std::abort();
}

} // namespace zembu
