#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>
#include <string>

namespace zembu {

// A font by name and size. Names are the platform's PostScript-style names ("Avenir-Book",
// "Helvetica-Bold"); each is resolved once through fontconfig to an installed family, and
// Chinese text falls back to the Noto CJK fonts. A name that no installed font carries still
// gives a font: the closest match fontconfig finds, so text always draws.
class UIFont {
public:
    static UIFont fontWithName(const std::string& name, CGFloat pointSize);
    static UIFont systemFontOfSize(CGFloat pointSize);
    static UIFont boldSystemFontOfSize(CGFloat pointSize);

    // Loading fontconfig's configuration (dozens of XML files) is the dearest part of the first
    // text; an app starts it on a thread of its own when it launches. The first use of fonts
    // waits for it; without the call, the first use loads it.
    static void loadConfigurationInBackground();
    static void waitForConfiguration();

    const std::string& fontName() const { return m_name; }
    CGFloat pointSize() const { return m_pointSize; }
    UIFont fontWithSize(CGFloat pointSize) const;

    // What fontconfig resolved the name to: the installed family and the weight (CSS scale, 400 regular).
    const std::string& familyName() const;
    int weight() const;
    // The families handed to the text layout, the resolved one first, then the CJK fallback.
    const std::string& familyList() const;

    // Height of one line of text in points (ascent + descent).
    CGFloat lineHeight() const;

    bool operator==(const UIFont& other) const { return m_name == other.m_name && m_pointSize == other.m_pointSize; }

    struct Face;

private:
    UIFont(std::string name, CGFloat pointSize, std::shared_ptr<Face> face)
        : m_name(std::move(name)), m_pointSize(pointSize), m_face(std::move(face)) {}

    std::string m_name;
    CGFloat m_pointSize = 17;
    std::shared_ptr<Face> m_face;
};

} // namespace zembu
