#pragma once

#include "platform/graphics/Geometry.h"

#include <optional>
#include <string_view>

namespace zembu {

// The device's screen: size in points and scale. 375 x 667 at scale 2 unless a test or the
// simulator's `--screen WxH@S` sets another; 320 x 568 and 414 x 736 are the other phones served.
class UIScreen {
public:
    struct Mode {
        CGSize size;
        CGFloat scale = 2;
        bool operator==(const Mode&) const = default;
    };
    static constexpr Mode DefaultMode{{375, 667}, 2};

    static UIScreen& mainScreen();

    CGRect bounds() const { return {{0, 0}, m_mode.size}; }
    CGFloat scale() const { return m_mode.scale; }
    const Mode& mode() const { return m_mode; }

    // Seams for tests and the simulator; views made afterwards see the new screen.
    void setMode(const Mode& mode) { m_mode = mode; }
    void reset() { m_mode = DefaultMode; }

    // "375x667@2" → the mode; absent for anything else (sides and scale must be positive).
    static std::optional<Mode> parseMode(std::string_view text);

private:
    Mode m_mode = DefaultMode;
};

} // namespace zembu
