#include "app/SettingForm.h"

#include <algorithm>

namespace zembu {

namespace {

using Fault = std::string; // empty: the text has the form

Fault malformed() {
    return "is malformed";
}

Fault malformedUnless(bool fits) {
    return fits ? Fault() : malformed();
}

bool allOf(std::string_view text, bool (*accepts)(char)) {
    return std::all_of(text.begin(), text.end(), accepts);
}

bool allOf(std::string_view text, std::size_t length, bool (*accepts)(char)) {
    return text.size() == length && allOf(text, accepts);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLowerHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f');
}

bool isLetterOrDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// 8, 4, 4, 4 and 12 lower-case hexadecimal digits joined by hyphens.
bool isLowerCaseUuid(std::string_view text) {
    if (text.size() != 36)
        return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        bool hyphen = at == 8 || at == 13 || at == 18 || at == 23;
        if (hyphen ? text[at] != '-' : !isLowerHex(text[at]))
            return false;
    }
    return true;
}

// The limits of addresses and host names: no client reaches an address beyond them.
constexpr std::size_t MaxAddressLength = 2048;
constexpr std::size_t MaxHostNameLength = 253;
constexpr std::size_t MaxHostLabelLength = 63;

Fault longerThan(const char* what, std::size_t limit) {
    return std::string(what) + " longer than " + std::to_string(limit) + " characters";
}

// A bracketed IPv6 address, or a name of labels joined by dots, each of letters, digits and
// hyphens with a letter or digit at both ends (an IPv4 address is such a name).
Fault hostFault(std::string_view host) {
    if (host.size() > MaxHostNameLength)
        return longerThan("has a host name", MaxHostNameLength);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return malformedUnless(allOf(host.substr(1, host.size() - 2), [](char c) {
            return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
        }));
    for (std::size_t start = 0; start <= host.size();) {
        auto end = std::min(host.find('.', start), host.size());
        auto label = host.substr(start, end - start);
        if (label.size() > MaxHostLabelLength)
            return longerThan("has a host label", MaxHostLabelLength);
        if (label.empty() || !isLetterOrDigit(label.front()) || !isLetterOrDigit(label.back()) ||
            !allOf(label, [](char c) { return isLetterOrDigit(c) || c == '-'; }))
            return malformed();
        start = end + 1;
    }
    return {};
}

// 1 to 65535, in at most 5 digits.
bool isPort(std::string_view port) {
    if (port.empty() || port.size() > 5 || !allOf(port, isDigit))
        return false;
    int value = std::stoi(std::string(port));
    return value >= 1 && value <= 65535;
}

enum class Schemes { HttpOrHttps, HttpsOnly };
enum class Path { Refused, Allowed };

// scheme://host[:port], then, where a path is allowed, a "/", "?" or "#" and printable ASCII
// without spaces. No user part. Checked by hand: a pattern engine may recurse on a long value.
Fault addressFault(std::string_view text, Schemes schemes, Path path) {
    if (text.size() > MaxAddressLength)
        return longerThan("is", MaxAddressLength);
    auto separator = text.find("://");
    if (separator == std::string_view::npos)
        return malformed();
    auto scheme = text.substr(0, separator);
    if (scheme != "https" && !(scheme == "http" && schemes == Schemes::HttpOrHttps))
        return malformed();
    auto rest = text.substr(separator + 3);
    auto authority = rest.substr(0, rest.find_first_of("/?#"));
    auto trailer = rest.substr(authority.size());
    if (!trailer.empty() &&
        (path == Path::Refused || !allOf(trailer, [](char c) { return c >= '!' && c <= '~'; })))
        return malformed();

    // The port follows the host after a colon; a bracketed host holds colons of its own.
    auto hostLength = authority.find(':');
    if (authority.starts_with('[')) {
        auto close = authority.find(']');
        hostLength = close == std::string_view::npos ? close : close + 1;
    }
    auto host = authority.substr(0, hostLength);
    auto port = authority.substr(host.size());
    if (!port.empty() && !(port.front() == ':' && isPort(port.substr(1))))
        return malformed();
    return hostFault(host);
}

constexpr std::size_t MaxSignSecretLength = 256;

} // namespace

const SettingForm SettingForm::PrintableAscii16{
    "16 printable ASCII characters", [](std::string_view text) {
        return malformedUnless(allOf(text, 16, [](char c) { return c >= ' ' && c <= '~'; }));
    }};
const SettingForm SettingForm::Digits16{
    "16 decimal digits", [](std::string_view text) { return malformedUnless(allOf(text, 16, isDigit)); }};
const SettingForm SettingForm::LowerHex24{"24 lower-case hexadecimal characters", [](std::string_view text) {
                                              return malformedUnless(allOf(text, 24, isLowerHex));
                                          }};
const SettingForm SettingForm::LowerHex32{"32 lower-case hexadecimal characters", [](std::string_view text) {
                                              return malformedUnless(allOf(text, 32, isLowerHex));
                                          }};
const SettingForm SettingForm::LettersAndDigits32{
    "32 ASCII letters and digits",
    [](std::string_view text) { return malformedUnless(allOf(text, 32, isLetterOrDigit)); }};
const SettingForm SettingForm::LowerCaseUuid{
    "a UUID in lower-case hexadecimal, groups of 8, 4, 4, 4 and 12 joined by hyphens",
    [](std::string_view text) { return malformedUnless(isLowerCaseUuid(text)); }};
const SettingForm SettingForm::BaseAddress{
    "an http or https address of a host, with an optional port and no path or trailing "
    "slash (like http://127.0.0.1:8080)",
    [](std::string_view text) { return addressFault(text, Schemes::HttpOrHttps, Path::Refused); }};
const SettingForm SettingForm::HttpsBaseAddress{
    "an https address of a host, with an optional port and no path or trailing slash "
    "(like https://faces.example.com)",
    [](std::string_view text) { return addressFault(text, Schemes::HttpsOnly, Path::Refused); }};
const SettingForm SettingForm::PageAddress{
    "an http or https address of a host, a path allowed (like http://127.0.0.1:8080/store)",
    [](std::string_view text) { return addressFault(text, Schemes::HttpOrHttps, Path::Allowed); }};
// Any text a signature can be made with, short enough to handle on the command line too.
const SettingForm SettingForm::SignSecret{"a text of 1 to 256 bytes", [](std::string_view text) {
                                              return malformedUnless(!text.empty() &&
                                                                     text.size() <= MaxSignSecretLength);
                                          }};

} // namespace zembu
