#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessivane {

// Positional arguments and "--name value" options of one command. Parsing fails (nothing
// returned) on an option not listed in `options` or `repeatable`, or one without its value.
// A repeatable option may be given several times; its values are kept in order in `lists`.
struct CliArguments {
    QStringList positional;
    QMap<QString, QString> options;
    QMap<QString, QStringList> lists;

    static std::optional<CliArguments> parse(const QStringList& args, const QStringList& options,
                                             const QStringList& repeatable = {});
};

} // namespace tessivane
