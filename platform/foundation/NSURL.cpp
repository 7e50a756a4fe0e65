/*
 * Parses address text into scheme, host, port, path, query and fragment, and keeps the text as
 * given. Building from parts escapes them and then parses the result, so both ways pass the same
 * checks. Escapes stay in the stored path and query and are decoded only when read, by path and
 * queryItems.
 */
#include "platform/foundation/NSURL.h"

#include <algorithm>

namespace zembu {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isUnreserved(char c) {
    return isAsciiLetter(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isAllowedInAddress(char c) {
    auto byte = static_cast<unsigned char>(c);
    // Space, control bytes, DEL and every byte of a non-ASCII character are refused, so such text
    // has to be escaped first.
    if (byte <= 0x20 || byte >= 0x7f)
        return false;
    return std::string_view("\"<>\\^`{|}").find(c) == std::string_view::npos;
}

std::optional<int> parsePort(std::string_view text) {
    // Allowing at most five digits keeps the sum within int. "99999" is then refused as above
    // 65535, and "080" reads as 80.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), isDigit))
        return std::nullopt;
    int port = 0;
    for (char c : text)
        port = port * 10 + (c - '0');
    if (port > 65535)
        return std::nullopt;
    return port;
}

} // namespace

bool NSURL::isScheme(std::string_view text) {
    if (text.empty() || !isAsciiLetter(text.front()))
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return isAsciiLetter(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
    });
}

std::shared_ptr<NSURL> NSURL::URLWithString(std::string_view text) {
    // Any malformed escape, such as "%4" at the end or "%G1", makes the whole address null.
    if (!std::all_of(text.begin(), text.end(), isAllowedInAddress) || !percentUnescape(text))
        return nullptr;

    std::shared_ptr<NSURL> url(new NSURL);
    url->m_text = std::string(text);
    std::string_view rest = text;

    // The fragment is cut off first, so a '?' after the '#' stays in the fragment.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        url->m_fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (auto question = rest.find('?'); question != std::string_view::npos) {
        url->m_query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }

    auto colon = rest.find(':');
    // A colon ends a scheme only when it comes before any '/'. "mailto:a" has scheme "mailto",
    // while in "a/b:c" the whole text is the path.
    if (colon != std::string_view::npos && colon < rest.find('/')) {
        if (!isScheme(rest.substr(0, colon)))
            return nullptr;
        url->m_scheme = std::string(rest.substr(0, colon));
        rest = rest.substr(colon + 1);
    }

    if (rest.starts_with("//")) {
        rest = rest.substr(2);
        auto authorityEnd = std::min(rest.find('/'), rest.size());
        std::string_view authority = rest.substr(0, authorityEnd);
        rest = rest.substr(authorityEnd);

        // User information before the last '@' is dropped, not stored.
        if (auto at = authority.rfind('@'); at != std::string_view::npos)
            authority = authority.substr(at + 1);
        std::string_view host = authority;
        std::string_view port;
        // A bracketed host such as "[::1]:80" gives host "::1" and port 80. Anything other than
        // ':' after the ']' is refused.
        if (authority.starts_with('[')) {
            auto close = authority.find(']');
            if (close == std::string_view::npos)
                return nullptr;
            host = authority.substr(1, close - 1);
            auto after = authority.substr(close + 1);
            if (!after.empty() && !after.starts_with(':'))
                return nullptr;
            port = after.empty() ? after : after.substr(1);
        } else if (auto portColon = authority.rfind(':'); portColon != std::string_view::npos) {
            host = authority.substr(0, portColon);
            port = authority.substr(portColon + 1);
        }
        if (!port.empty()) {
            url->m_port = parsePort(port);
            if (!url->m_port)
                return nullptr;
        }
        if (!host.empty())
            url->m_host = std::string(host);
    }
    // Without "//" there is no host, and everything left, escapes included, is the path.
    url->m_path = std::string(rest);
    return url;
}

std::shared_ptr<NSURL> NSURL::URLWithParts(std::string_view scheme, std::string_view host,
                                           std::optional<int> port, std::string_view path,
                                           const std::vector<NSURLQueryItem>& queryItems) {
    if (!isScheme(scheme))
        return nullptr;
    std::string text = std::string(scheme) + "://" + std::string(host);
    if (port)
        text += ":" + std::to_string(*port);
    // A relative path gets a leading '/' so it does not run into the host or port.
    if (!path.empty() && !path.starts_with('/'))
        text += "/";
    // Reserved path characters survive and others are escaped, e.g. a space becomes "%20". The
    // host is not escaped, so host text the parser refuses gives null.
    text += percentEscape(path, "/:@!$&'()*+,;=");
    for (std::size_t index = 0; index < queryItems.size(); ++index) {
        text += index == 0 ? "?" : "&";
        // Names and values keep only unreserved characters, so '&' and '=' inside them become
        // "%26" and "%3D" and cannot split items.
        text += percentEscape(queryItems[index].name);
        if (queryItems[index].value)
            text += "=" + percentEscape(*queryItems[index].value);
    }
    return URLWithString(text);
}

std::string NSURL::path() const {
    return percentUnescape(m_path).value_or(m_path);
}

std::vector<NSURLQueryItem> NSURL::queryItems() const {
    std::vector<NSURLQueryItem> items;
    if (!m_query)
        return items;
    std::string_view rest = *m_query;
    while (!rest.empty()) {
        // Items are split on raw '&' before decoding. "a=1&&b" yields a with "1", nothing for the
        // empty piece, and b with no value.
        auto end = std::min(rest.find('&'), rest.size());
        std::string_view item = rest.substr(0, end);
        rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
        if (item.empty())
            continue;
        auto equals = item.find('=');
        // The whole address was checked for broken escapes when it was parsed.
        if (equals == std::string_view::npos)
            items.push_back({*percentUnescape(item), std::nullopt});
        else
            items.push_back(
                {*percentUnescape(item.substr(0, equals)), *percentUnescape(item.substr(equals + 1))});
    }
    return items;
}

std::optional<std::string> NSURL::queryValue(std::string_view name) const {
    for (auto& item : queryItems()) {
        // The first item with that name wins. An item written without '=' gives no value, the same
        // as a name that is missing.
        if (item.name == name)
            return item.value;
    }
    return std::nullopt;
}

std::string NSURL::percentEscape(std::string_view text, std::string_view keep) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (isUnreserved(c) || keep.find(c) != std::string_view::npos) {
            escaped += c;
        } else {
            auto byte = static_cast<unsigned char>(c);
            escaped += '%';
            // The high and low four bits each pick a hex digit, so space 0x20 becomes "%20" and
            // byte 0xC3 becomes "%C3".
            escaped += digits[byte >> 4];
            escaped += digits[byte & 0x0f];
        }
    }
    return escaped;
}

std::optional<std::string> NSURL::percentUnescape(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            plain += text[index];
            continue;
        }
        // Two characters must follow the '%'. In "a%4", index 1 plus 2 reaches the size 3, so
        // decoding fails.
        if (index + 2 >= text.size())
            return std::nullopt;
        int high = hexValue(text[index + 1]);
        int low = hexValue(text[index + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Each pair gives one byte, so "%C3%A9" decodes to two bytes.
        plain += static_cast<char>(high * 16 + low);
        index += 2;
    }
    return plain;
}

} // namespace zembu
