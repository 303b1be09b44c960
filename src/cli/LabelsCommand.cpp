/*
 * Runs the barcode controller without a window to write one label file. It builds a registry with
 * only the language overridden, connects the controller's notices to the error stream, then asks
 * for either a numbered batch or a single location label. The outcome is read from the
 * controller's state afterwards: a saved path means success and is printed, no path means exit
 * code 1.
 */
#include "cli/LabelsCommand.h"

#include "cli/CliArguments.h"
#include "cli/Usage.h"
#include "controllers/barcode/BarcodePrintController.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/SettingsProviders.h"
#include "services/SettingsService.h"

#include <ostream>

namespace tessivane {

QCoro::Task<int> runLabelsCommand(QStringList args, std::ostream& out, std::ostream& err) {
    const auto parsed =
        CliArguments::parse(args, {QStringLiteral("--count"), QStringLiteral("--out")});
    if (!parsed || parsed->positional.size() != 1) {
        printUsage(err);
        co_return 2;
    }
    // The popup's own checks, names and messages, in the system's language.
    Registry registry;
    L10n l10n(SettingsService::defaultLanguageFromSystem());
    registry.overrideWith(l10nProvider, [l10n](Ref&) { return l10n; });
    BarcodePrintController labels(registry);
    const QString folder = parsed->options.value(QStringLiteral("--out"));
    // A missing or empty --out leaves the controller's own output folder in place.
    if (!folder.isEmpty()) {
        labels.setOutputFolder(folder);
    }
    // Connected before any label is made, so early refusals reach the operator too. Notices that
    // are not errors are dropped, which keeps standard output to the path alone.
    QObject::connect(&labels, &BarcodePrintController::notice,
                     [&err](const QString& text, bool isError) {
                         if (isError) {
                             err << text.toStdString() << '\n';
                         }
                     });

    const QString code = parsed->positional.front();
    if (parsed->options.contains(QStringLiteral("--count"))) {
        labels.createBatch(code, parsed->options.value(QStringLiteral("--count")));
        // createBatch returns nothing here, so an empty batch is the sign that there is nothing to
        // save.
        if (labels.batch().isEmpty()) {
            co_return 1;
        }
        auto saving = labels.downloadAll(code);
        co_await saving;
    } else {
        auto saving = labels.downloadLocation(code);
        co_await saving;
    }
    if (!labels.savedPath()) {
        co_return 1;
    }
    out << labels.savedPath()->toStdString() << '\n';
    co_return 0;
}

} // namespace tessivane
