/*
 * Turns a command's raw arguments into a map of options and a list of operands, checked against
 * the option table the command passes in. ParseArguments makes one pass from left to right and
 * stops at the first mistake, so a caller gets either a complete result or nullopt with one line
 * already on err. Value then looks an option up in that map by its full name, dashes included.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <ostream>

#include "base/shown_text.h"

namespace morvik::cli {

std::optional<std::string> ParsedArguments::Value(std::string_view name) const {
    const auto found = options.find(name);
    if (found == options.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<ParsedArguments> ParseArguments(const std::vector<std::string>& args,
                                              std::span<const CliOption> options,
                                              std::string_view command, std::ostream& err) {
    ParsedArguments parsed;
    auto usage_error = [&](std::string_view what, std::string_view option) {
        err << "vembra-cli: " << command << ": " << what << ' ' << base::ShownText(option)
            << " (see vembra-cli " << command << " --help)\n";
        return std::nullopt;
    };
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options_ended || arg == "-" || !arg.starts_with("-")) {
            parsed.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        // Without a '=' equals is npos and substr takes the whole argument. Only the first '='
        // splits: "--to=a=b" gives the name "--to" and the value "a=b".
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const auto known = std::find_if(options.begin(), options.end(),
                                        [&](const CliOption& o) { return o.name == name; });
        if (known == options.end()) {
            return usage_error("unknown option", name);
        }
        if (parsed.Has(name)) {
            return usage_error("repeated option", name);
        }
        std::string value;
        if (known->takes_value) {
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like, so "--to --self" makes
                // "--self" the value; ++i keeps the loop from parsing it again.
                value = args[++i];
            } else {
                return usage_error("missing the value of", name);
            }
        } else if (equals != std::string::npos) {
            return usage_error("takes no value:", name);
        }
        parsed.options.emplace(name, std::move(value));
    }
    return parsed;
}

}  // namespace morvik::cli
