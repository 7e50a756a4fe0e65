/*
 * Resolves font names to shared faces. Each name is parsed once into a family and a CSS weight and
 * cached, and fontconfig is asked for the installed family only when a font's family or family
 * list is first read. Fontconfig's configuration may load on a background thread started by
 * loadConfigurationInBackground, and the first lookup waits on that future. Every font of one name
 * shares one Face, so every size reuses a family resolved once. The cache and the lazily filled
 * Face fields have no lock, so these calls belong on one thread.
 */
#include "platform/graphics/UIFont.h"

#include "platform/foundation/Logger.h"
#include "platform/graphics/TextLayout.h"

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <future>
#include <map>
#include <optional>

namespace zembu {

// The family is asked of fontconfig on first use, so that fonts made while the app starts do
// not wait for fontconfig's configuration, which loads meanwhile.
struct UIFont::Face {
    std::string name;
    std::string requestedFamily;
    // The CSS weight from weightForStyle; 400 when the name carries no style.
    int weight = 400;
    // Empty until installed() first runs; once set, familyList is filled as well.
    std::optional<std::string> family;
    std::string familyList;
};

namespace {

// Both names map to fontconfig's sans-serif in resolve, with styles Regular and Bold.
constexpr const char* SystemFontName = ".SFUIText";
constexpr const char* BoldSystemFontName = ".SFUIText-Bold";
// Installed by fonts-noto-cjk; pango also falls back through fontconfig, this only fixes the order.
constexpr const char* ChineseFallback = "Noto Sans CJK SC";

// The style is taken by value, so lowercasing it leaves the caller's string alone. Order matters:
// "semibold" and "demibold" contain "bold", so they are tested first and give 600. "ExtraBold"
// gives 700, "Black" gives 800, "UltraLight" gives 300, and anything unmatched gives 400.
int weightForStyle(std::string style) {
    for (auto& c : style)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (style.find("black") != std::string::npos || style.find("heavy") != std::string::npos)
        return 800;
    if (style.find("semibold") != std::string::npos || style.find("demi") != std::string::npos)
        return 600;
    if (style.find("bold") != std::string::npos)
        return 700;
    if (style.find("medium") != std::string::npos)
        return 500;
    if (style.find("light") != std::string::npos)
        return 300;
    return 400;
}

// A default-constructed future is not valid, so waiting does nothing until a load has been
// started.
std::future<FcBool>& configurationLoading() {
    static std::future<FcBool> loading;
    return loading;
}

// Asks fontconfig which installed family serves a family name; unknown names give its best match.
std::string installedFamily(const std::string& family) {
    // Blocks until a background load finishes, if one was started.
    UIFont::waitForConfiguration();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Applies the configuration's substitutions and the defaults before matching, as an ordinary
    // font lookup does.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    // Kept when fontconfig gives no match or the match carries no family.
    std::string resolved = "sans-serif";
    FcChar8* name = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
        resolved = reinterpret_cast<const char*>(name);
    // The family string belongs to match, so it is copied into resolved before match is destroyed.
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return resolved;
}

std::shared_ptr<UIFont::Face> resolve(const std::string& name) {
    // Keyed by the full name and never emptied, so each name keeps its Face from first use on.
    static std::map<std::string, std::shared_ptr<UIFont::Face>> cache;
    if (auto found = cache.find(name); found != cache.end())
        return found->second;

    // "Avenir-Book" is family "Avenir", style "Book"; the system font is the default sans-serif.
    std::string family = name;
    std::string style;
    if (name == SystemFontName || name == BoldSystemFontName) {
        family = "sans-serif";
        style = name == BoldSystemFontName ? "Bold" : "Regular";
    } else if (auto dash = name.rfind('-'); dash != std::string::npos && dash > 0) {
        family = name.substr(0, dash);
        style = name.substr(dash + 1);
    }
    auto face = std::make_shared<UIFont::Face>();
    face->name = name;
    face->requestedFamily = family;
    face->weight = weightForStyle(style);
    cache.emplace(name, face);
    return face;
}

// Fills the fields on the first call and returns the same Face afterwards, so fontconfig is asked
// once per name.
const UIFont::Face& installed(UIFont::Face& face) {
    if (face.family)
        return face;
    face.family = installedFamily(face.requestedFamily);
    face.familyList = *face.family + "," + ChineseFallback;
    // Logs only when a named family was substituted; the system font asks for sans-serif itself,
    // so it never logs.
    if (*face.family != face.requestedFamily && face.requestedFamily != "sans-serif")
        platformLog.debug("font " + face.name + " is not installed; drawing it with " + *face.family);
    return face;
}

} // namespace

UIFont UIFont::fontWithName(const std::string& name, CGFloat pointSize) { return UIFont(name, pointSize, resolve(name)); }

UIFont UIFont::systemFontOfSize(CGFloat pointSize) { return fontWithName(SystemFontName, pointSize); }

UIFont UIFont::boldSystemFontOfSize(CGFloat pointSize) { return fontWithName(BoldSystemFontName, pointSize); }

// Keeps the resolved Face, so a resized font needs no new lookup.
UIFont UIFont::fontWithSize(CGFloat pointSize) const { return UIFont(m_name, pointSize, m_face); }

void UIFont::loadConfigurationInBackground() {
    auto& loading = configurationLoading();
    // A call made while loading is running does nothing. After waitForConfiguration's get() the
    // future is invalid again, so a later call would run FcInit once more.
    if (!loading.valid())
        loading = std::async(std::launch::async, [] { return FcInit(); });
}

void UIFont::waitForConfiguration() {
    // get() leaves the future invalid, so only the first wait blocks and later calls return at
    // once.
    if (auto& loading = configurationLoading(); loading.valid())
        loading.get();
}

const std::string& UIFont::familyName() const { return *installed(*m_face).family; }

int UIFont::weight() const { return m_face->weight; }

const std::string& UIFont::familyList() const { return installed(*m_face).familyList; }

// Measured by TextLayout, so it matches the metrics that text is drawn with.
CGFloat UIFont::lineHeight() const { return TextLayout::lineHeight(*this); }

} // namespace zembu
