#include "cli/LabelsCommand.h"

#include "cli/CliArguments.h"
#include "cli/Usage.h"
#include "core/FormatApiError.h"
#include "core/L10n.h"
#include "core/LocationBarcode.h"
#include "services/BarcodePdfService.h"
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
    const L10n l10n(SettingsService::defaultLanguageFromSystem());
    const QString code = parsed->positional.front();
    const bool isBatch = parsed->options.contains(QStringLiteral("--count"));
    const int count = LocationBarcode::parseCount(parsed->options.value(QStringLiteral("--count")));
    std::optional<QString> problem = LocationBarcode::locationProblem(code);
    if (!problem && isBatch) {
        problem = LocationBarcode::countProblem(count);
    }
    if (problem) {
        err << l10n.t(*problem).toStdString() << '\n';
        co_return 1;
    }

    const QString value = LocationBarcode::locationValue(code);
    const QString fileName = isBatch ? QStringLiteral("barcodes_") + code.trimmed().toUpper()
                                     : QStringLiteral("location_barcode_") + value;
    const QStringList values =
        isBatch ? LocationBarcode::batchValues(code, count) : QStringList{value};
    try {
        const QString folder = parsed->options.value(QStringLiteral("--out"));
        auto saving = folder.isEmpty() ? BarcodePdfService::savePdf(fileName, values)
                                       : BarcodePdfService::savePdfTo(folder, fileName, values);
        const QString path = co_await saving;
        out << path.toStdString() << '\n';
        co_return 0;
    } catch (const std::exception& error) {
        err << (l10n.t(QStringLiteral("barcode.save_fail")) + QStringLiteral(": ") +
                formatApiError(error, l10n))
                   .toStdString()
            << '\n';
    }
    co_return 1;
}

} // namespace tessivane
