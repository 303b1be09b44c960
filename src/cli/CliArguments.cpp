#include "cli/CliArguments.h"

namespace tessivane {

std::optional<CliArguments> CliArguments::parse(const QStringList& args,
                                                const QStringList& options) {
    CliArguments parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            parsed.positional << arg;
            continue;
        }
        if (!options.contains(arg) || i + 1 >= args.size()) {
            return std::nullopt;
        }
        parsed.options.insert(arg, args.at(++i));
    }
    return parsed;
}

} // namespace tessivane
