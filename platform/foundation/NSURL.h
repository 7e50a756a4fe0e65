#pragma once

#include "platform/foundation/NSObject.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembu {

struct NSURLQueryItem {
    std::string name;
    std::optional<std::string> value; // absent for a bare "name" without "="

    bool operator==(const NSURLQueryItem&) const = default;
};

// An address, parsed once into scheme, host, port, path, query and fragment
// ("scheme://user@host:port/path?query#fragment"). Immutable.
class NSURL : public NSObject {
public:
    // Null for text that is not an address: characters outside printable ASCII, a space, `"<>\^{|}`
    // or a backquote, a broken "%" escape, a malformed scheme or a port that is not a number up to
    // 65535. Text without a scheme is a relative address (empty scheme).
    static std::shared_ptr<NSURL> URLWithString(std::string_view text);
    // Builds an address from its parts; the path and the query items are escaped here. Null when
    // the scheme is malformed.
    static std::shared_ptr<NSURL> URLWithParts(std::string_view scheme, std::string_view host,
                                               std::optional<int> port, std::string_view path,
                                               const std::vector<NSURLQueryItem>& queryItems = {});

    std::string className() const override { return "NSURL"; }

    const std::string& absoluteString() const { return m_text; }
    const std::string& scheme() const { return m_scheme; }
    // Absent when the address names no host (or an empty one): "zembu:payment", "file:///tmp".
    const std::optional<std::string>& host() const { return m_host; }
    std::optional<int> port() const { return m_port; }
    // Unescaped; empty when the address has none.
    std::string path() const;
    // As written, without the "?".
    const std::optional<std::string>& query() const { return m_query; }
    const std::optional<std::string>& fragment() const { return m_fragment; }
    // The query's "&"-separated items, unescaped ("+" stays "+"); empty items are skipped.
    std::vector<NSURLQueryItem> queryItems() const;
    // The value of the first query item with this name.
    std::optional<std::string> queryValue(std::string_view name) const;

    // Whether the text can be a URL scheme: a letter, then letters, digits, "+", "-" or ".".
    static bool isScheme(std::string_view text);

    // Escapes every byte except ASCII letters, digits, "-._~" and the characters of `keep`, as "%"
    // and two upper-case hex digits per UTF-8 byte.
    static std::string percentEscape(std::string_view text, std::string_view keep = {});
    // Null when a "%" is not followed by two hex digits.
    static std::optional<std::string> percentUnescape(std::string_view text);

private:
    NSURL() = default;

    std::string m_text;
    std::string m_scheme;
    std::optional<std::string> m_host;
    std::optional<int> m_port;
    std::string m_path;
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
};

} // namespace zembu
