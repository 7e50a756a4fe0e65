#pragma once

#include "platform/foundation/NSObject.h"

namespace zembu::testing {

// A target that counts the "tapped:" actions it receives.
class ActionCounter : public NSObject {
public:
    const SelectorTable& selectorTable() const override {
        static const SelectorTable table(&NSObject::selectorTable(),
                                         {{"tapped:", SelectorTable::method(&ActionCounter::tapped)}});
        return table;
    }
    void tapped() { ++taps; }

    int taps = 0;
};

} // namespace zembu::testing
