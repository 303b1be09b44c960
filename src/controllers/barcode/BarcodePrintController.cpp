/*
 * Holds the barcode values on screen and saves them as PDF files. The generate and create calls
 * change only the values, while the three download calls meet in _save, which handles the busy
 * state, the error notice and the saved path. That path is what copyPath and revealPath work on
 * until it is dismissed. Results reach the view through signals.
 */
#include "controllers/barcode/BarcodePrintController.h"

#include "core/FormatApiError.h"
#include "core/LocationBarcode.h"
#include "core/platform/ProcessRunner.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "services/BarcodePdfService.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>

namespace tessivane {

BarcodePrintController::BarcodePrintController(Registry& registry, QObject* parent)
    : QObject(parent)
    , _registry(registry) {}

void BarcodePrintController::setOutputFolder(std::optional<QString> folder) {
    _outputFolder = std::move(folder);
}

// Returns the translated problem, or nothing when the location is acceptable, so callers use the
// text directly as the notice.
std::optional<QString> BarcodePrintController::_validateLocation(const QString& location) const {
    const auto problem = LocationBarcode::locationProblem(location);
    if (!problem) {
        return std::nullopt;
    }
    return _registry.read(l10nProvider).t(*problem);
}

// A refused location leaves the current values untouched. An accepted one replaces the batch,
// which is why both signals are emitted; createBatch does the reverse.
void BarcodePrintController::generateLocation(const QString& location) {
    if (const auto problem = _validateLocation(location)) {
        _toast(*problem, true);
        return;
    }
    _singleValue = LocationBarcode::locationValue(location);
    _batch.clear();
    emit singleValueChanged();
    emit batchChanged();
}

// Passes the value a second time as `single`, so that _save also shows it once the file is
// written. The other downloads pass nullopt and leave the displayed value alone.
QCoro::Task<> BarcodePrintController::downloadLocation(QString location) {
    if (const auto problem = _validateLocation(location)) {
        _toast(*problem, true);
        co_return;
    }
    const QString value = LocationBarcode::locationValue(location);
    auto saving = _save(QStringLiteral("location_barcode_") + value, {value}, value);
    co_await saving;
}

void BarcodePrintController::createBatch(const QString& location, const QString& count) {
    if (const auto problem = _validateLocation(location)) {
        _toast(*problem, true);
        return;
    }
    // The count arrives as typed text. It is parsed first and the number then checked, before any
    // value is replaced.
    const int number = LocationBarcode::parseCount(count);
    if (const auto problem = LocationBarcode::countProblem(number)) {
        _toast(_registry.read(l10nProvider).t(*problem), true);
        return;
    }
    _batch = LocationBarcode::batchValues(location, number);
    _singleValue.reset();
    emit singleValueChanged();
    emit batchChanged();
}

QCoro::Task<> BarcodePrintController::downloadAll(QString location) {
    // Without a batch there is nothing to write, and the call ends without a notice.
    if (_batch.isEmpty()) {
        co_return;
    }
    // The field as it reads now names the file, even if the batch was made for another code.
    const QString code = location.trimmed().toUpper();
    auto saving = _save(QStringLiteral("barcodes_") + code, _batch, std::nullopt);
    co_await saving;
}

QCoro::Task<> BarcodePrintController::downloadOne(QString value) {
    auto saving = _save(QStringLiteral("barcode_") + value, {value}, std::nullopt);
    co_await saving;
}

// The arguments are taken by value because they must survive the wait in this coroutine's frame.
// `self` is tested after the wait, before each use of members, since the controller can be
// destroyed while the PDF is being written; the file is still saved in that case.
QCoro::Task<> BarcodePrintController::_save(QString fileName, QStringList values,
                                            std::optional<QString> single) {
    QPointer<BarcodePrintController> self(this);
    const L10n l10n = _registry.read(l10nProvider);
    _setBusy(true);
    try {
        // The folder is read here, before the wait, so a later setOutputFolder affects only the
        // next save.
        auto saving = _outputFolder ? BarcodePdfService::savePdfTo(*_outputFolder, fileName, values)
                                    : BarcodePdfService::savePdf(fileName, values);
        const QString path = co_await saving;
        if (self) {
            // Set only after a successful save; a failure leaves the displayed value as it was.
            if (single) {
                _singleValue = single;
                emit singleValueChanged();
            }
            _onSaved(path);
        }
    } catch (const std::exception& error) {
        if (self) {
            _toast(l10n.t(QStringLiteral("barcode.save_fail")) + QStringLiteral(": ") +
                       formatApiError(error, l10n),
                   true);
        }
    }
    // Runs after success and after a caught error, so the busy state does not outlast the save.
    if (self) {
        _setBusy(false);
    }
}

void BarcodePrintController::_onSaved(const QString& path) {
    _savedPath = path;
    emit savedPathChanged();
}

void BarcodePrintController::_toast(const QString& message, bool error) {
    emit notice(message, error);
}

void BarcodePrintController::_setBusy(bool busy) {
    _busy = busy;
    emit busyChanged(busy);
}

void BarcodePrintController::copyPath() {
    if (!_savedPath) {
        return;
    }
    QGuiApplication::clipboard()->setText(*_savedPath);
    _toast(_registry.read(l10nProvider).t(QStringLiteral("barcode.path_copied")));
}

// Opens the place of the last saved file. The path is copied before any wait, because
// dismissSavedPath may clear the member in the meantime.
QCoro::Task<> BarcodePrintController::revealPath() {
    if (!_savedPath) {
        co_return;
    }
    QPointer<BarcodePrintController> self(this);
    const L10n l10n = _registry.read(l10nProvider);
    QString path = *_savedPath;
#ifdef Q_OS_WIN
    // Explorer expects backslashes, so "C:/out/a.pdf" is passed as "C:\out\a.pdf" after the select
    // switch.
    auto running =
        runProcess(QStringLiteral("explorer"),
                   {QStringLiteral("/select,"), path.replace(QLatin1Char('/'), QLatin1Char('\\'))});
    const ProcessResult result = co_await running;
    // Only a process that could not be started is reported; its exit code is not looked at.
    if (!result.started && self) {
        _toast(formatApiError(result.error, l10n), true);
    }
#else
    // Elsewhere the folder opens in the desktop's file manager.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) && self) {
        _toast(formatApiError(QStringLiteral("cannot open ") + folder, l10n), true);
    }
#endif
}

// Forgets the path only, and the PDF stays on disk. Copying and revealing do nothing until the
// next save.
void BarcodePrintController::dismissSavedPath() {
    _savedPath.reset();
    emit savedPathChanged();
}

} // namespace tessivane
