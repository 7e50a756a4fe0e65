/*
 * Turns one script line into a ScriptLine in four steps: it checks that the line is UTF-8, splits
 * it into tokens, picks the command form by the first word, and reads the arguments as that form's
 * Arguments value says. The Commands table drives both `parse` and `nameOf`. Each error message
 * names the form's usage, and each check returns at the first problem it finds.
 */
#include "platform/simulator/ScriptCommand.h"

#include "platform/clients/Sandbox.h"
#include "platform/foundation/NSURL.h"
#include "platform/json/Utf8Text.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace zembu {

namespace {

// What follows a command word.
enum class Arguments { None, Point, Drag, Text, TextAndSeconds, Seconds, OptionalSeconds, Address, Steering };

// One row of the grammar: the command word, the kind it yields, how its arguments are read, and
// the usage text that error messages end with.
struct CommandForm {
    std::string_view name;
    ScriptCommandKind kind;
    Arguments arguments;
    std::string_view usage;
};

// Each kind appears once here, so `nameOf` can search by kind; Steer has no row and is handled on
// its own.
constexpr CommandForm Commands[] = {
    {"tap", ScriptCommandKind::Tap, Arguments::Point, "tap X Y"},
    {"tap-text", ScriptCommandKind::TapText, Arguments::Text, "tap-text TEXT"},
    {"swipe", ScriptCommandKind::Swipe, Arguments::Drag, "swipe X Y DX DY"},
    {"type", ScriptCommandKind::Type, Arguments::Text, "type TEXT"},
    {"clear", ScriptCommandKind::Clear, Arguments::None, "clear"},
    {"wait", ScriptCommandKind::Wait, Arguments::Seconds, "wait SECONDS"},
    {"wait-text", ScriptCommandKind::WaitText, Arguments::TextAndSeconds, "wait-text TEXT [SECONDS]"},
    {"wait-replies", ScriptCommandKind::WaitReplies, Arguments::OptionalSeconds, "wait-replies [SECONDS]"},
    {"expect-text", ScriptCommandKind::ExpectText, Arguments::Text, "expect-text TEXT"},
    {"expect-no-text", ScriptCommandKind::ExpectNoText, Arguments::Text, "expect-no-text TEXT"},
    {"shot", ScriptCommandKind::Shot, Arguments::Text, "shot FILE"},
    {"dump", ScriptCommandKind::Dump, Arguments::None, "dump"},
    {"texts", ScriptCommandKind::Texts, Arguments::None, "texts"},
    {"open-url", ScriptCommandKind::OpenURL, Arguments::Address, "open-url URL"},
    {"background", ScriptCommandKind::Background, Arguments::None, "background"},
    {"foreground", ScriptCommandKind::Foreground, Arguments::None, "foreground"},
    {"quit", ScriptCommandKind::Quit, Arguments::None, "quit"},
};
// Every line whose first word the sandbox takes ("store", "payapp", ...); the sandbox checks the rest.
constexpr CommandForm SteeringForm{"", ScriptCommandKind::Steer, Arguments::Steering, ""};

// `begin` is the first character of the token (the opening quote when quoted) and `end` is one
// past its last (past the closing quote), so `textOf` can copy several words with their spacing as
// written.
struct Token {
    std::string text;
    std::size_t begin = 0; // in the line, quotes included
    std::size_t end = 0;
    bool quoted = false;
};

// A '\r' counts as space, so the carriage return left by a CRLF line never ends up in the last
// word; getline has already removed the '\n'.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The line's words up to a comment; an error for a broken quote.
std::variant<std::vector<Token>, std::string> tokenize(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && isSpace(line[at]))
            ++at;
        // '#' starts a comment only where a word starts, since the word loop stops at spaces only:
        // "a#b" stays one word.
        if (at == line.size() || line[at] == '#')
            return tokens;
        Token token{{}, at, at, line[at] == '"'};
        if (!token.quoted) {
            while (at < line.size() && !isSpace(line[at]))
                token.text += line[at++];
        } else {
            ++at;
            for (;;) {
                if (at == line.size())
                    return std::string("the quoted text has no closing quote");
                char c = line[at++];
                if (c == '"')
                    break;
                if (c != '\\') {
                    token.text += c;
                    continue;
                }
                // A backslash at the very end of the line reads as '\0', which takes the
                // unknown-escape branch.
                char escaped = at < line.size() ? line[at++] : '\0';
                if (escaped == 'n')
                    token.text += '\n';
                else if (escaped == '"' || escaped == '\\')
                    token.text += escaped;
                else
                    return std::string("unknown escape in the quoted text (\\\", \\\\ and \\n are known)");
            }
            // The closing quote must be followed by a space or the end of the line: `"ab"cd` is an
            // error rather than two tokens.
            if (at < line.size() && !isSpace(line[at]))
                return std::string("a quoted text must stand on its own");
        }
        token.end = at;
        tokens.push_back(std::move(token));
    }
}

// A decimal number as written; also "inf" and "nan", which callers refuse in their own words.
std::optional<double> anyNumber(const Token& token) {
    // A quoted token is never a number. So for `wait-text "Total 5"` the whole quoted text is the
    // TEXT and the default wait applies.
    if (token.quoted)
        return std::nullopt;
    double value = 0;
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    auto [end, error] = std::from_chars(first, last, value);
    // Text left after the number, as in "5s", makes the token not a number.
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

// Only finite values count. Points use this, while seconds use `anyNumber`, so that "inf" and
// "nan" fail `isWaitSeconds` and get the out-of-range message instead of the plain usage.
std::optional<double> number(const Token& token) {
    auto value = anyNumber(token);
    return value && std::isfinite(*value) ? value : std::nullopt;
}

// A wait runs the app's loop for real time; a day is more than any script means.
constexpr double MaxWaitSeconds = 24 * 60 * 60;

// NaN fails both comparisons and so is refused.
bool isWaitSeconds(double seconds) {
    return seconds >= 0 && seconds <= MaxWaitSeconds;
}

// The text of tokens [first, last): one quoted text, or the words as written in the line.
std::optional<std::string> textOf(std::string_view line, const std::vector<Token>& tokens, std::size_t first,
                                  std::size_t last) {
    if (first >= last)
        return std::nullopt;
    // Only the first and last tokens are checked for quotes; a quoted one there is accepted only
    // when it stands alone.
    if (tokens[first].quoted || tokens[last - 1].quoted) {
        if (last - first != 1)
            return std::nullopt;
        return tokens[first].text;
    }
    // Copies the line from the first word to the end of the last, so `type  hello   world  # x`
    // gives "hello   world".
    return std::string(line.substr(tokens[first].begin, tokens[last - 1].end - tokens[first].begin));
}

} // namespace

std::string_view ScriptCommand::nameOf(ScriptCommandKind kind) {
    if (kind == ScriptCommandKind::Steer)
        return "steering";
    for (const auto& form : Commands) {
        if (form.kind == kind)
            return form.name;
    }
    return "?";
}

// Returns monostate for a blank or comment-only line, a ScriptError carrying `line` for any
// problem, else the filled command.
ScriptLine ScriptCommand::parse(std::string_view text, int line) {
    auto fail = [line](std::string message) { return ScriptLine(ScriptError{line, std::move(message)}); };
    // The app keeps and sends typed and tapped texts as JSON, which holds UTF-8 text only.
    if (auto valid = Utf8Text::validLength(text); valid != text.size())
        return fail("the line is not UTF-8 text at byte " + std::to_string(valid + 1));
    auto tokenized = tokenize(text);
    if (auto* error = std::get_if<std::string>(&tokenized))
        return fail(*error);
    const auto& tokens = std::get<std::vector<Token>>(tokenized);
    if (tokens.empty())
        return std::monostate{};

    const CommandForm* form = nullptr;
    // A first word the sandbox handles becomes a steering line, but the loop below overrides it
    // when a table word is the same. A quoted first word matches neither, so `"tap" 1 2` is an
    // unknown command.
    if (!tokens[0].quoted && Sandbox::handles(tokens[0].text))
        form = &SteeringForm;
    for (const auto& candidate : Commands) {
        if (!tokens[0].quoted && candidate.name == tokens[0].text)
            form = &candidate;
    }
    if (!form)
        return fail("unknown command \"" + tokens[0].text + "\"");

    ScriptCommand command;
    command.kind = form->kind;
    command.line = line;
    // The arguments only, without the command word.
    std::size_t count = tokens.size() - 1;
    auto usage = [&] { return fail("usage: " + std::string(form->usage)); };
    auto outOfRange = [&](const Token& seconds) {
        return fail("\"" + seconds.text + "\" seconds: a wait takes 0 to " +
                    std::to_string(int(MaxWaitSeconds)) +
                    " seconds (one day); usage: " + std::string(form->usage));
    };

    switch (form->arguments) {
    case Arguments::None:
        if (count != 0)
            return usage();
        break;
    case Arguments::Point:
    case Arguments::Drag: {
        // Point reads two numbers and Drag four. `values` starts at zero, so a tap's translation
        // stays {0, 0}.
        std::size_t wanted = form->arguments == Arguments::Point ? 2 : 4;
        if (count != wanted)
            return usage();
        double values[4] = {};
        for (std::size_t index = 0; index < wanted; ++index) {
            auto value = number(tokens[index + 1]);
            if (!value)
                return fail("\"" + tokens[index + 1].text + "\" is not a number; usage: " + std::string(form->usage));
            values[index] = *value;
        }
        command.point = {values[0], values[1]};
        command.translation = {values[2], values[3]};
        break;
    }
    case Arguments::Seconds:
    case Arguments::OptionalSeconds: {
        // The default is set first, so `wait-replies` with no argument keeps it; `wait` with none
        // reaches the usage error, because `seconds` stays empty.
        command.seconds = DefaultWaitSeconds;
        if (count == 0 && form->arguments == Arguments::OptionalSeconds)
            break;
        auto seconds = count == 1 ? anyNumber(tokens[1]) : std::nullopt;
        if (!seconds)
            return usage();
        if (!isWaitSeconds(*seconds))
            return outOfRange(tokens[1]);
        command.seconds = *seconds;
        break;
    }
    case Arguments::Text:
    case Arguments::TextAndSeconds: {
        std::size_t last = tokens.size();
        if (form->arguments == Arguments::TextAndSeconds) {
            command.seconds = DefaultWaitSeconds;
            // A trailing number is taken as the seconds only when at least two arguments follow
            // the word. `wait-text 5` waits for the text "5"; `wait-text Total 5` waits 5 s for
            // "Total"; `wait-text Total 99999` is an out-of-range error, not the text "Total
            // 99999".
            auto seconds = count >= 2 ? anyNumber(tokens.back()) : std::nullopt;
            if (seconds && !isWaitSeconds(*seconds))
                return outOfRange(tokens.back());
            if (seconds) {
                command.seconds = *seconds;
                --last;
            }
        }
        auto argument = textOf(text, tokens, 1, last);
        // An empty text, as from `type ""`, is a usage error.
        if (!argument || argument->empty())
            return usage();
        command.text = std::move(*argument);
        break;
    }
    case Arguments::Address: {
        // The address must be one unquoted token that NSURL reads and whose scheme it accepts.
        auto address = count == 1 && !tokens[1].quoted ? NSURL::URLWithString(tokens[1].text) : nullptr;
        if (!address || !NSURL::isScheme(address->scheme()))
            return fail("usage: " + std::string(form->usage) + " (an address with a scheme)");
        // Keeps the address as written, not as NSURL rebuilt it.
        command.text = tokens[1].text;
        break;
    }
    case Arguments::Steering: {
        std::string words;
        // Joins every token, the command word included, with single spaces after quotes and
        // escapes are resolved: `store  buy "a b"` becomes `store buy a b`.
        for (const auto& token : tokens)
            words += (words.empty() ? "" : " ") + token.text;
        // The sandbox's message, when it has one, is the line's error as it stands.
        if (auto error = Sandbox::check(words))
            return fail(*error);
        command.text = std::move(words);
        break;
    }
    }
    return command;
}

} // namespace zembu
