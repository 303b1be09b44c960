#include "cli/DbCommand.h"

#include "cli/Usage.h"
#include "core/FormatApiError.h"
#include "core/L10n.h"
#include "data/AppDatabase.h"
#include "providers/DatabaseProviders.h"
#include "services/SettingsService.h"

#include <iostream>
#include <string>

namespace tessivane {

namespace {

// The server the arguments name, its password from the URI, the environment or the input.
std::optional<CatalogueServer> serverOf(const QString& uri, bool passwordFromInput,
                                        std::istream& in) {
    std::optional<CatalogueServer> server = CatalogueServer::fromUri(uri);
    if (!server) {
        return std::nullopt;
    }
    if (passwordFromInput) {
        std::string line;
        std::getline(in, line);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        server->password = QString::fromStdString(line);
    } else if (server->password.isEmpty()) {
        server->password = qEnvironmentVariable("TESSIVANE_DB_PASSWORD");
    }
    return server;
}

} // namespace

QCoro::Task<int> runDbCommand(QStringList args, std::ostream& out, std::ostream& err) {
    return runDbCommandWithInput(std::move(args), std::cin, out, err);
}

QCoro::Task<int> runDbCommandWithInput(QStringList args, std::istream& in, std::ostream& out,
                                       std::ostream& err) {
    const bool passwordFromInput = args.removeAll(QStringLiteral("--password-stdin")) > 0;
    QString mediaFolder;
    if (const qsizetype at = args.indexOf(QStringLiteral("--media-folder"));
        at >= 0 && at + 1 < args.size() && args.value(0) == QLatin1String("use-server")) {
        mediaFolder = args.takeAt(at + 1);
        args.removeAt(at);
    }
    const QString verb = args.value(0);
    const bool showing = args.isEmpty() && !passwordFromInput;
    const bool toServer = args.size() == 2 && (verb == QLatin1String("use-server") ||
                                               verb == QLatin1String("copy-to-server"));
    const bool toFile =
        args.size() == 1 && verb == QLatin1String("use-this-computer") && !passwordFromInput;
    if (!showing && !toServer && !toFile) {
        printUsage(err);
        co_return 2;
    }
    const L10n l10n(SettingsService::defaultLanguageFromSystem());
    const QString path = defaultDatabasePath();
    try {
        if (showing) {
            auto choosing = chosenCatalogueHere();
            out << (co_await choosing).shown.toStdString() << '\n';
            co_return 0;
        }
        if (toFile) {
            chooseThisComputerHere();
            out << path.toStdString() << '\n';
            co_return 0;
        }
        const std::optional<CatalogueServer> server = serverOf(args[1], passwordFromInput, in);
        if (!server) {
            err << "tessivane-cli: "
                << formatApiError(QStringLiteral("invalid_server_address"), l10n).toStdString()
                << '\n';
            co_return 2;
        }
        if (verb == QLatin1String("copy-to-server")) {
            // Opened (its schema made), then this computer's file, at the current schema, copied
            // whole.
            auto opening = AppDatabase::create(server->conninfo(),
                                               AppDatabase::systemKeyStore(server->conninfo()));
            const std::unique_ptr<AppDatabase> catalogue = co_await opening;
            auto openingFile = AppDatabase::create(path, AppDatabase::systemKeyStore(path));
            co_await openingFile;
            auto copying = catalogue->copyFromFile(path);
            for (const auto& [table, rows] : co_await copying) {
                out << table.toStdString() << ": " << rows << '\n';
            }
            co_return 0;
        }
        auto choosing = chooseServerHere(*server, mediaFolder);
        co_await choosing;
        out << server->shown().toStdString() << '\n';
        co_return 0;
    } catch (const std::exception& error) {
        err << "tessivane-cli: " << formatApiError(error, l10n).toStdString() << '\n';
    }
    co_return 1;
}

} // namespace tessivane
