/*
 * Checks that after setUpLogger, each debug call writes exactly one line to stderr showing the
 * level, the bare file name with its line, the calling function and the message, even when the
 * message is empty.
 */
#include "Utils/Log.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

TEST(LogTest, AfterSetUpDebugLinesShowLevelFileLineAndFunction) {
    setUpLogger();
    ::testing::internal::CaptureStderr();
    // __LINE__ + 1 names the log.debug line just below, so the two lines must stay adjacent.
    int line = __LINE__ + 1;
    log.debug("hello from the test");
    log.debug("");
    auto output = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("debug"), std::string::npos) << output;
    EXPECT_NE(output.find("LogTest.cpp:" + std::to_string(line) + " "), std::string::npos) << output;
    EXPECT_EQ(output.find("tests/Utils/LogTest.cpp"), std::string::npos) << "the file name only: " << output;
    // TestBody is the function googletest generates for a test's body, so it is the expected
    // function name.
    EXPECT_NE(output.find("TestBody"), std::string::npos) << output;
    EXPECT_NE(output.find("hello from the test"), std::string::npos) << output;
    // Two calls give two newlines: the empty message still makes a line of its own.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << output;
}

} // namespace
} // namespace zembu
