#pragma once

#include "platform/graphics/Geometry.h"

#include <string>
#include <string_view>
#include <variant>

namespace zembu {

enum class ScriptCommandKind {
    Tap,
    TapText,
    Swipe,
    Type,
    Clear,
    Wait,
    WaitText,
    WaitReplies,
    ExpectText,
    ExpectNoText,
    Shot,
    Dump,
    Texts,
    OpenURL,
    Background,
    Foreground,
    Steer,
    Quit,
};

// A line of a script that cannot be read.
struct ScriptError {
    int line = 0;
    std::string message;

    // "line 3: ..."
    std::string describe() const { return "line " + std::to_string(line) + ": " + message; }
    bool operator==(const ScriptError&) const = default;
};

struct ScriptCommand;
// What a line says: nothing (blank or comment), a command, or why it cannot be read.
using ScriptLine = std::variant<std::monostate, ScriptCommand, ScriptError>;

// One command of a simulator script, as read from its line.
//
// A line is a command word and its arguments, separated by spaces; `#` at the start of a word
// begins a comment. A TEXT argument is the rest of the line as written, or one double-quoted
// text (`\"`, `\\` and `\n`, the return key, inside), which may hold a `#`, leading spaces or, for
// `wait-text`, a last word that is a number. Numbers are decimal; seconds run from 0 to one day
// (86400). A line that is not UTF-8 text, be it only in its comment, cannot be read.
struct ScriptCommand {
    // How long `wait-text` and `wait-replies` wait unless told.
    static constexpr double DefaultWaitSeconds = 5;

    ScriptCommandKind kind = ScriptCommandKind::Quit;
    int line = 0;
    CGPoint point;       // tap, swipe: window point
    CGPoint translation; // swipe: by how far
    std::string text;    // the text, file, address or steering line
    double seconds = 0;  // wait, wait-text, wait-replies

    static ScriptLine parse(std::string_view text, int line);
    // The command word: "tap-text".
    static std::string_view nameOf(ScriptCommandKind kind);

    bool operator==(const ScriptCommand&) const = default;
};

} // namespace zembu
