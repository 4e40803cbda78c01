#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvik::cli {

// One option a command accepts: "--name" alone, or "--name VALUE" / "--name=VALUE".
struct CliOption {
    std::string_view name;  // with its leading "--"
    bool takes_value = false;
};

// A command's arguments, split into the options given and the operands (file names).
struct ParsedArguments {
    std::map<std::string, std::string, std::less<>> options;  // a flag's value is empty
    std::vector<std::string> operands;

    bool Has(std::string_view name) const { return options.contains(name); }
    // The option's value, or nullopt when it was not given.
    std::optional<std::string> Value(std::string_view name) const;
};

// Splits args by the options of one command. Options and operands may come in any order;
// "--" ends the options, and a lone "-" is an operand. An unknown or repeated option, or one
// without its value, writes "vembra-cli: COMMAND: ..." to err and gives nullopt.
std::optional<ParsedArguments> ParseArguments(const std::vector<std::string>& args,
                                              std::span<const CliOption> options,
                                              std::string_view command, std::ostream& err);

}  // namespace morvik::cli
