/*
 * Runs ParseArguments on argument lists against a small option table. Accepted lists are checked
 * through the parsed options and operands, refused ones through the message written to the error
 * stream.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/arguments.h"

namespace morvik::cli {
namespace {

// The second field marks an option that takes a value.
constexpr CliOption kOptions[] = {{"--flag"}, {"--value", true}};

TEST(CliArguments, SplitsOptionsAndOperandsInAnyOrder) {
    std::ostringstream err;
    // A lone dash is an operand, and after the double dash even --value is one.
    const auto parsed = ParseArguments({"a", "--value", "v", "-", "--flag", "--", "--value", "b"},
                                       kOptions, "test", err);
    ASSERT_TRUE(parsed) << err.str();
    EXPECT_TRUE(parsed->Has("--flag"));
    EXPECT_EQ(parsed->Value("--value"), "v");
    EXPECT_EQ(parsed->operands, (std::vector<std::string>{"a", "-", "--value", "b"}));
    EXPECT_EQ(err.str(), "");

    // One unknown option refuses the whole list, although --value2 begins with a known name.
    const auto joined = ParseArguments({"--value=x=y", "--value2"}, kOptions, "test", err);
    EXPECT_FALSE(joined);
    const auto equals = ParseArguments({"--value=x=y"}, kOptions, "test", err);
    ASSERT_TRUE(equals);
    // Only the first equals sign separates the name from the value.
    EXPECT_EQ(equals->Value("--value"), "x=y");
    EXPECT_FALSE(equals->Value("--flag"));
}

TEST(CliArguments, RefusesWhatTheCommandDoesNotTake) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--other"}, "unknown option --other"},
        {{"-x"}, "unknown option -x"},
        {{"--\x1B[2J"}, "unknown option --\\x1B[2J"},
        {{"--value"}, "missing the value of --value"},
        {{"--flag", "--flag"}, "repeated option --flag"},
        {{"--flag=1"}, "takes no value: --flag"},
    };
    for (const auto& [args, message] : cases) {
        std::ostringstream err;
        EXPECT_FALSE(ParseArguments(args, kOptions, "test", err)) << message;
        // Text from the command line is escaped before it is printed, as the case with the escape
        // character shows.
        EXPECT_EQ(err.str(), "vembra-cli: test: " + message + " (see vembra-cli test --help)\n");
    }
}

}  // namespace
}  // namespace morvik::cli
