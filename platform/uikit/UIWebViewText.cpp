/*
 * Turns HTML into text blocks in one scan. `textOfPage` walks the markup, skipping comments and
 * the content of skipped elements, and feeds text runs and element names to `PageTextCollector`.
 * The collector builds the current block: it collapses white space outside `pre`, decodes
 * entities, and closes the block at each block element, keeping the heading level set by an
 * opening h1–h6. Markup is matched on a lowercased copy, while text is taken from the original.
 */
#include "platform/uikit/UIWebView.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

namespace zembu {

namespace {

// Elements whose content is not page text.
const std::set<std::string, std::less<>> SkippedElements = {"head", "script", "style", "title", "noscript", "template"};
// Elements that start and end a block of text.
const std::set<std::string, std::less<>> BlockElements = {
    "address", "article", "aside", "blockquote", "body", "dd", "div", "dl", "dt", "figcaption", "figure",
    "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr", "html", "li", "main",
    "nav", "ol", "p", "pre", "section", "table", "tr", "ul"};

// ASCII white space only; a non-breaking space from `&nbsp;` counts as a word character.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string lowercase(std::string_view text) {
    std::string lowered(text);
    // Casting through unsigned char keeps `tolower` defined for UTF-8 bytes above 127, and maps
    // each byte to one byte, so indices in the copy match the original.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lowered;
}

// Encodes a code point as one to four UTF-8 bytes. For example, U+00A9 becomes 0xC2 0xA9.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The text of an entity's name ("amp", "#39", "#x4E2D"); none for a name this reader does not know.
std::optional<std::string> decodeEntity(std::string_view name) {
    static const std::pair<std::string_view, char32_t> Named[] = {
        {"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}, {"apos", U'\''}, {"nbsp", U'\u00A0'},
        {"copy", U'\u00A9'}, {"hellip", U'\u2026'}, {"mdash", U'\u2014'}, {"ndash", U'\u2013'}};
    char32_t code = 0;
    if (name.size() > 1 && name[0] == '#') {
        bool hex = name[1] == 'x' || name[1] == 'X';
        std::string digits(name.substr(hex ? 2 : 1));
        // At most six digits, so `stoul` cannot overflow; "#x" with no digits is rejected.
        if (digits.empty() || digits.size() > 6 ||
            !std::all_of(digits.begin(), digits.end(), [&](unsigned char c) { return hex ? std::isxdigit(c) : std::isdigit(c); }))
            return std::nullopt;
        code = char32_t(std::stoul(digits, nullptr, hex ? 16 : 10));
        // Zero, values beyond Unicode and surrogates give nothing, and the entity then stays as
        // literal text.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
    } else {
        auto found = std::find_if(std::begin(Named), std::end(Named), [&](const auto& entry) { return entry.first == name; });
        if (found == std::end(Named))
            return std::nullopt;
        code = found->second;
    }
    std::string text;
    appendUtf8(text, code);
    return text;
}

// Collects blocks of text as the page's elements open and close them.
class PageTextCollector {
public:
    void text(std::string_view raw) {
        for (std::size_t index = 0; index < raw.size(); ++index) {
            char c = raw[index];
            if (c == '&') {
                auto end = raw.find(';', index + 1);
                // The name between `&` and `;` may have at most nine characters; otherwise, or
                // when it is unknown, the `&` is kept as a literal character.
                if (end != std::string_view::npos && end - index <= 10) {
                    if (auto decoded = decodeEntity(raw.substr(index + 1, end - index - 1))) {
                        word(*decoded);
                        index = end;
                        continue;
                    }
                }
            }
            // Outside `pre`, white space only marks a pending blank, and only after text in the
            // block, so leading space is dropped and runs become one blank.
            if (isSpace(c) && m_preformatted == 0) {
                m_pendingSpace = !m_current.empty();
            } else if (c == '\n') {
                lineBreak();
            } else if (c != '\r') {
                word(std::string_view(&c, 1));
            }
        }
    }

    void lineBreak() {
        m_current += '\n';
        m_pendingSpace = false;
    }

    void element(const std::string& name, bool closing) {
        // A `br` breaks the line within the current block; it does not start a new block.
        if (name == "br")
            return lineBreak();
        if (!BlockElements.contains(name))
            return;
        endBlock();
        if (name == "pre")
            m_preformatted = std::max(0, m_preformatted + (closing ? -1 : 1));
        // Only an opening tag sets the level. `endBlock` resets it, so the block closed by the
        // heading's closing tag is the one that carries it.
        if (!closing && name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')
            m_headingLevel = name[1] - '0';
    }

    std::vector<UIWebView::TextBlock> finish() {
        endBlock();
        return std::move(m_blocks);
    }

private:
    void word(std::string_view text) {
        // No blank is added at the start of a block or right after a line break.
        if (m_pendingSpace && !m_current.empty() && m_current.back() != '\n')
            m_current += ' ';
        m_pendingSpace = false;
        m_current += text;
    }

    void endBlock() {
        // Trailing white space is trimmed and leading blanks and newlines are skipped, so a block
        // of only white space is dropped.
        while (!m_current.empty() && isSpace(m_current.back()))
            m_current.pop_back();
        auto start = m_current.find_first_not_of(" \n");
        if (start != std::string::npos)
            m_blocks.push_back({m_current.substr(start), m_headingLevel});
        m_current.clear();
        m_headingLevel = 0;
        m_pendingSpace = false;
    }

    std::vector<UIWebView::TextBlock> m_blocks;
    std::string m_current;
    int m_headingLevel = 0;
    int m_preformatted = 0;
    bool m_pendingSpace = false;
};

} // namespace

std::vector<UIWebView::TextBlock> UIWebView::textOfPage(std::string_view html) {
    // Searches for markup ignore case; tags and entity names are ASCII.
    std::string lowered = lowercase(html);
    PageTextCollector collector;
    std::size_t index = 0;
    while (index < html.size()) {
        if (html[index] != '<') {
            // With no `<` left, `next` is npos: `substr` takes the rest and the loop ends.
            auto next = html.find('<', index);
            collector.text(html.substr(index, next - index));
            index = next;
            continue;
        }
        if (lowered.compare(index, 4, "<!--") == 0) {
            auto end = lowered.find("-->", index + 4);
            // An unclosed comment swallows the rest of the page.
            index = end == std::string::npos ? html.size() : end + 3;
            continue;
        }
        auto end = html.find('>', index);
        // A `<` with no `>` after it ends the scan, and the remaining text is not shown.
        if (end == std::string_view::npos)
            break;
        std::string_view tag = std::string_view(lowered).substr(index + 1, end - index - 1);
        index = end + 1;
        bool closing = !tag.empty() && tag.front() == '/';
        if (closing)
            tag.remove_prefix(1);
        // The name ends at white space or `/`, so "<br/>" gives "br".
        auto nameEnd = std::find_if(tag.begin(), tag.end(), [](char c) { return isSpace(c) || c == '/'; });
        std::string name(tag.begin(), nameEnd);
        // Doctypes, other "<!" markup, processing instructions and empty tags are passed over.
        if (name.empty() || name[0] == '!' || name[0] == '?')
            continue;
        if (!closing && SkippedElements.contains(name)) {
            // Jumps past the first following closing tag of the same name; an unclosed skipped
            // element drops the rest of the page. For example, "<script>a</script>b" resumes at
            // "b".
            auto close = lowered.find("</" + name, index);
            auto closeEnd = close == std::string::npos ? std::string::npos : lowered.find('>', close);
            index = closeEnd == std::string::npos ? html.size() : closeEnd + 1;
            continue;
        }
        collector.element(name, closing);
    }
    // Closes the last block still open.
    return collector.finish();
}

} // namespace zembu
