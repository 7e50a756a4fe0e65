#include "platform/simulator/ScriptCommand.h"
#include "platform/simulator/SimulatorOptions.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

// Fields a row does not name keep their defaults, so comparing whole commands also checks that
// parse leaves those fields alone.
ScriptCommand command(ScriptCommandKind kind, std::string text = {}, double seconds = 0) {
    ScriptCommand made;
    made.kind = kind;
    made.line = 7;
    made.text = std::move(text);
    made.seconds = seconds;
    return made;
}

// Adds the point for tap and swipe, and the translation a swipe also carries.
ScriptCommand at(ScriptCommandKind kind, CGPoint point, CGPoint translation = {}) {
    ScriptCommand made = command(kind);
    made.point = point;
    made.translation = translation;
    return made;
}

TEST(ScriptCommandTest, ReadsEveryCommand) {
    using Kind = ScriptCommandKind;
    // A # begins a comment only after whitespace, so "C#" and the "#done" in a URL are kept.
    // Quoted text keeps its spaces and the \" and \n escapes. Unquoted text keeps inner spaces, as
    // "Sign  in" shows, while sandbox commands are rejoined with single spaces. wait-text and
    // wait-replies default to 5 seconds. In "wait-text 12345" the number is the text, because no
    // other text comes before it.
    const std::pair<const char*, ScriptCommand> cases[] = {
        {"tap 10 20.5", at(Kind::Tap, {10, 20.5})},
        {"  tap\t-1 2  # a comment", at(Kind::Tap, {-1, 2})},
        {"tap-text 圈圈赞99+", command(Kind::TapText, "圈圈赞99+")},
        {"tap-text Sign  in   # the button", command(Kind::TapText, "Sign  in")},
        {"tap-text \"#1 \\\"best\\\"\"", command(Kind::TapText, "#1 \"best\"")},
        {"tap-text C#", command(Kind::TapText, "C#")},
        {"swipe 300 200 -250 0", at(Kind::Swipe, {300, 200}, {-250, 0})},
        {"type 12345", command(Kind::Type, "12345")},
        {"type \"  two spaces\\n\"", command(Kind::Type, "  two spaces\n")},
        {"clear", command(Kind::Clear)},
        {"wait 1.5", command(Kind::Wait, {}, 1.5)},
        {"wait 0", command(Kind::Wait, {}, 0)},
        {"wait 86400", command(Kind::Wait, {}, 86400)},
        {"wait-text 支付结果", command(Kind::WaitText, "支付结果", 5)},
        {"wait-text 支付结果 10", command(Kind::WaitText, "支付结果", 10)},
        {"wait-text \"账号 12345\"", command(Kind::WaitText, "账号 12345", 5)},
        {"wait-text 12345", command(Kind::WaitText, "12345", 5)},
        {"wait-replies", command(Kind::WaitReplies, {}, 5)},
        {"wait-replies 0.5", command(Kind::WaitReplies, {}, 0.5)},
        {"expect-text 关闭", command(Kind::ExpectText, "关闭")},
        {"expect-no-text 去好评", command(Kind::ExpectNoText, "去好评")},
        {"shot out/home tab.png", command(Kind::Shot, "out/home tab.png")},
        {"dump", command(Kind::Dump)},
        {"texts # all of them", command(Kind::Texts)},
        {"open-url zembu://safepay/?resultStatus=9000#done",
         command(Kind::OpenURL, "zembu://safepay/?resultStatus=9000#done")},
        {"background", command(Kind::Background)},
        {"foreground", command(Kind::Foreground)},
        {"store  can-pay off", command(Kind::Steer, "store can-pay off")},
        {"store products none", command(Kind::Steer, "store products none")},
        {"store outcome deferred", command(Kind::Steer, "store outcome deferred")},
        {"payapp outcome network", command(Kind::Steer, "payapp outcome network")},
        {"bmob create refuse", command(Kind::Steer, "bmob create refuse")},
        {"analytics-config", command(Kind::Steer, "analytics-config")},
        {"quit", command(Kind::Quit)},
    };
    for (const auto& [text, expected] : cases) {
        auto line = ScriptCommand::parse(text, 7);
        const auto* read = std::get_if<ScriptCommand>(&line);
        // On failure the message shows the ScriptError, or "nothing" if the line parsed as blank.
        ASSERT_TRUE(read) << text << ": " << (std::holds_alternative<ScriptError>(line) ? std::get<ScriptError>(line).describe() : "nothing");
        EXPECT_EQ(*read, expected) << text;
    }
}

TEST(ScriptCommandTest, BlankAndCommentLinesSayNothing) {
    // A line that begins with a comment says nothing, even with an unclosed quote after the #.
    for (const char* text : {"", "   ", "# a comment", "   # indented \"unclosed"})
        EXPECT_TRUE(std::holds_alternative<std::monostate>(ScriptCommand::parse(text, 1))) << text;
}

TEST(ScriptCommandTest, ALineItCannotReadNamesTheLineAndTheProblem) {
    // Lowercase "inf" and "nan" are read as numbers: a tap rejects them, and a wait rejects them
    // by range. "NaN" after wait-text gives the usage message instead. The UTF-8 byte counts from
    // 1 and includes the comment: "type 12" is 7 bytes, so the bad byte is byte 8.
    const std::pair<const char*, const char*> cases[] = {
        {"tapp 10 20", "unknown command \"tapp\""},
        {"\"tap\" 10 20", "unknown command"},
        {"tap 10", "usage: tap X Y"},
        {"tap 10 20 30", "usage: tap X Y"},
        {"tap ten 20", "\"ten\" is not a number"},
        {"tap 10 inf", "\"inf\" is not a number"},
        {"tap 10 1e", "\"1e\" is not a number"},
        {"swipe 1 2 3", "usage: swipe X Y DX DY"},
        {"tap-text", "usage: tap-text TEXT"},
        {"tap-text \"\"", "usage: tap-text TEXT"},
        {"tap-text \"open", "no closing quote"},
        {"tap-text \"a\"b", "must stand on its own"},
        {"tap-text \"a\" b", "usage: tap-text TEXT"},
        {"type \"\\t\"", "unknown escape"},
        {"wait", "usage: wait SECONDS"},
        {"wait -1", "usage: wait SECONDS"},
        {"wait 2 3", "usage: wait SECONDS"},
        {"wait soon", "usage: wait SECONDS"},
        {"wait-text 支付结果 -2", "\"-2\" seconds: a wait takes 0 to 86400 seconds (one day)"},
        {"wait 86400.5", "\"86400.5\" seconds: a wait takes 0 to 86400 seconds"},
        {"wait 1e10", "\"1e10\" seconds: a wait takes 0 to 86400 seconds"},
        {"wait inf", "\"inf\" seconds: a wait takes 0 to 86400 seconds"},
        {"wait nan", "\"nan\" seconds: a wait takes 0 to 86400 seconds"},
        {"wait-text 支付结果 1e10", "\"1e10\" seconds: a wait takes 0 to 86400 seconds"},
        {"wait-text 支付结果 -inf", "\"-inf\" seconds: a wait takes 0 to 86400 seconds"},
        {"wait-text 支付结果 NaN", "usage: wait-text TEXT [SECONDS]"},
        {"wait-replies soon", "usage: wait-replies [SECONDS]"},
        {"wait-replies 1 2", "usage: wait-replies [SECONDS]"},
        {"wait-replies -1", "\"-1\" seconds: a wait takes 0 to 86400 seconds"},
        {"clear now", "usage: clear"},
        {"quit 0", "usage: quit"},
        {"open-url", "usage: open-url URL"},
        {"open-url not an address", "usage: open-url URL"},
        {"open-url /relative/path", "usage: open-url URL"},
        {"store can-pay maybe", "usage: store can-pay on|off"},
        {"payapp outcome", "usage: payapp outcome"},
        {"bmob delete", "unknown sandbox command"},
        {"analytics-config now", "unknown sandbox command"},
        {"type 12\xFF", "the line is not UTF-8 text at byte 8"},
        {"tap-text \"\xE6\x94\"", "the line is not UTF-8 text at byte 11"},
        {"texts # \xC0\xAF", "the line is not UTF-8 text at byte 9"},
    };
    for (const auto& [text, problem] : cases) {
        auto line = ScriptCommand::parse(text, 12);
        const auto* error = std::get_if<ScriptError>(&line);
        ASSERT_TRUE(error) << text;
        EXPECT_EQ(error->line, 12) << text;
        // describe() puts "line N: " in front of the message. Only the message is searched for the
        // problem, so a row may name just part of it.
        EXPECT_EQ(error->describe().rfind("line 12: ", 0), 0u) << error->describe();
        EXPECT_NE(error->message.find(problem), std::string::npos) << text << " → " << error->message;
    }
}

TEST(ScriptCommandTest, OptionsTakeTheSimulatorsFlagsAndLeaveTheRest) {
    std::vector<std::string> arguments{"--headless", "--script", "run.txt", "--data-dir", "/tmp/d",
                                       "--screen=320x568@2", "--settings", "s.json"};
    SimulatorOptions options;
    // nullopt means no error. Both --script forms, with a space or with =, are taken out of the
    // list. Flags the simulator does not own stay in place, with their values.
    EXPECT_EQ(SimulatorOptions::takeFrom(arguments, options), std::nullopt);
    EXPECT_EQ(options.script, std::filesystem::path("run.txt"));
    EXPECT_EQ(options.screen, (UIScreen::Mode{{320, 568}, 2}));
    EXPECT_EQ(arguments, (std::vector<std::string>{"--headless", "--data-dir", "/tmp/d", "--settings", "s.json"}));

    const std::pair<std::vector<std::string>, const char*> bad[] = {
        {{"--script"}, "--script needs a value"},
        {{"--script="}, "--script needs a file"},
        {{"--screen", "big"}, "--screen takes WIDTHxHEIGHT@SCALE"},
        {{"--screen=375x0@2"}, "--screen takes"},
    };
    // given is copied on each pass (auto, not auto&) so takeFrom can edit it; the check is that
    // after an error it has not.
    for (auto [given, problem] : bad) {
        auto before = given;
        SimulatorOptions untouched;
        auto error = SimulatorOptions::takeFrom(given, untouched);
        ASSERT_TRUE(error) << before.front();
        EXPECT_NE(error->find(problem), std::string::npos) << *error;
        EXPECT_EQ(given, before);
        // The screen stays at DefaultMode, even in the rows where --screen is the flag that fails.
        EXPECT_EQ(untouched.screen, UIScreen::DefaultMode);
    }
}

} // namespace
} // namespace zembu
