/*
 * Walks the argument list once, left to right, sorting each item into positionals, single options
 * or repeatable lists, and gives up at the first item that fits none of them.
 */
#include "cli/CliArguments.h"

namespace tessivane {

std::optional<CliArguments> CliArguments::parse(const QStringList& args, const QStringList& options,
                                                const QStringList& repeatable) {
    CliArguments parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            parsed.positional << arg;
            continue;
        }
        const bool single = options.contains(arg);
        if ((!single && !repeatable.contains(arg)) || i + 1 >= args.size()) {
            return std::nullopt;
        }
        // The value is taken as it stands, even with a leading dash: "--turns -1" stores "-1". A
        // single option given twice keeps its last value.
        const QString& value = args.at(++i);
        if (single) {
            parsed.options.insert(arg, value);
        } else {
            parsed.lists[arg].append(value);
        }
    }
    return parsed;
}

} // namespace tessivane
