/*
 * Turns the command line into one command coroutine and blocks until it yields the exit code. The
 * first argument picks the function from a table, and the remaining ones are handed to it with
 * standard output and standard error. No command or an unknown one prints the usage to standard
 * error and gives 2, while a standard exception from the configuration or a command gives 1.
 */
#include "cli/CamerasCommand.h"
#include "cli/DbCommand.h"
#include "cli/InfoCommand.h"
#include "cli/LabelsCommand.h"
#include "cli/ListingsCommand.h"
#include "cli/MediaCommands.h"
#include "cli/PickListCommand.h"
#include "cli/ProductsCommand.h"
#include "cli/PublishCommand.h"
#include "cli/QueueCommand.h"
#include "cli/ScaleCommand.h"
#include "cli/StoresCommand.h"
#include "cli/SyncCommand.h"
#include "cli/UpdateCommand.h"
#include "cli/Usage.h"
#include "core/AppConfig.h"
#include "core/BlockingWait.h"

#include <QCoreApplication>

#include <exception>
#include <iostream>
#include <map>

int main(int argc, char* argv[]) {
    // arguments() needs the application object, and the name is set before the configuration loads
    // because Qt builds its standard paths from it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessivane"));
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        tessivane::printUsage(std::cerr);
        return 2;
    }
    const QString command = args.takeFirst();
    // Answered before the configuration is read, so the help also appears when loading would fail.
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        tessivane::printUsage(std::cout);
        return 0;
    }
    try {
        tessivane::AppConfig::load();
        using Command = QCoro::Task<int> (*)(QStringList, std::ostream&, std::ostream&);
        // The match is exact, case included; each function must keep this signature to fit the
        // table.
        const std::map<QString, Command> commands{
            {QStringLiteral("info"), tessivane::runInfoCommand},
            {QStringLiteral("photo"), tessivane::runPhotoCommand},
            {QStringLiteral("video"), tessivane::runVideoCommand},
            {QStringLiteral("scale"), tessivane::runScaleCommand},
            {QStringLiteral("labels"), tessivane::runLabelsCommand},
            {QStringLiteral("stores"), tessivane::runStoresCommand},
            {QStringLiteral("products"), tessivane::runProductsCommand},
            {QStringLiteral("publish"), tessivane::runPublishCommand},
            {QStringLiteral("listings"), tessivane::runListingsCommand},
            {QStringLiteral("queue"), tessivane::runQueueCommand},
            {QStringLiteral("sync"), tessivane::runSyncCommand},
            {QStringLiteral("picklist"), tessivane::runPickListCommand},
            {QStringLiteral("update"), tessivane::runUpdateCommand},
            {QStringLiteral("cameras"), tessivane::runCamerasCommand},
            {QStringLiteral("db"), tessivane::runDbCommand},
        };
        // A name not in the table leaves the try block and ends at the usage text below.
        if (const auto it = commands.find(command); it != commands.end()) {
            return tessivane::blockingWait(it->second(args, std::cout, std::cerr));
        }
    } catch (const std::exception& error) {
        std::cerr << "tessivane-cli: " << error.what() << '\n';
        return 1;
    }
    tessivane::printUsage(std::cerr);
    return 2;
}
