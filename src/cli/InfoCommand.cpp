#include "cli/InfoCommand.h"

#include "cli/Usage.h"
#include "core/AppConfig.h"
#include "core/platform/FileKeyStore.h"
#include "data/AppDatabase.h"
#include "providers/DatabaseProviders.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>
#include <ostream>

namespace tessivane {

QCoro::Task<int> runInfoCommand(QStringList args, std::ostream& out, std::ostream& err) {
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    if (!args.isEmpty()) {
        printUsage(err);
        co_return 2;
    }
    const QString folder = QFileInfo(defaultDatabasePath()).absolutePath();
    auto choosing = chosenCatalogueHere();
    const ChosenCatalogue chosen = co_await choosing;
    const QString& path = chosen.shown;
    // info never reads credentials, so the key store is never asked for the key.
    auto keys = std::make_shared<FileKeyStore>(folder + QStringLiteral("/credentials.key"));
    auto opening = AppDatabase::create(chosen.address, std::move(keys));
    auto db = co_await opening;
    auto reading = db->storedSchemaVersion();
    const int version = co_await reading;
    auto counting = db->tableRowCounts();
    const auto counts = co_await counting;

    if (json) {
        nlohmann::ordered_json doc;
        doc["version"] = AppConfig::version.toStdString();
        doc["data_folder"] = folder.toStdString();
        doc["database"] = path.toStdString();
        doc["schema_version"] = version;
        auto& tables = doc["tables"] = nlohmann::ordered_json::object();
        for (const auto& [table, count] : counts) {
            tables[table.toStdString()] = count;
        }
        out << doc.dump(2) << '\n';
        co_return 0;
    }
    out << "Tessivane " << AppConfig::version.toStdString() << '\n'
        << "data folder:    " << folder.toStdString() << '\n'
        << "database:       " << path.toStdString() << '\n'
        << "schema version: " << version << '\n';
    for (const auto& [table, count] : counts) {
        out << "  " << table.toStdString() << ": " << count << '\n';
    }
    co_return 0;
}

} // namespace tessivane
