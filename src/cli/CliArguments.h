#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessivane {

// Positional arguments and "--name value" options of one command. Parsing fails (nothing
// returned) on an option not listed in `options` or one without its value.
struct CliArguments {
    QStringList positional;
    QMap<QString, QString> options;

    static std::optional<CliArguments> parse(const QStringList& args, const QStringList& options);
};

} // namespace tessivane
