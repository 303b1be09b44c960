/*
 * Checks the update manifest and shows it as text or JSON, or downloads the installer and prints
 * where it was saved. runUpdateCommand loads the settings for their language, builds an
 * UpdateService with an exit callback that does nothing, and fetches the manifest; both actions
 * then work from that one answer. Progress and results share the output stream, while failures go
 * to the error stream. A check that yields no manifest or a failed download exits with 1, bad
 * usage with 2.
 */
#include "cli/UpdateCommand.h"

#include "cli/Usage.h"
#include "core/AppConfig.h"
#include "core/FormatApiError.h"
#include "core/Json.h"
#include "core/L10n.h"
#include "core/Scheduler.h"
#include "core/platform/Launcher.h"
#include "core/platform/PlatformName.h"
#include "services/SettingsService.h"
#include "services/UpdateService.h"

#include <QFileInfo>

#include <ostream>

namespace tessivane {

namespace {

// Optional fields without a value are written as null, so a reader finds the same keys in every
// manifest.
Json manifestJson(const AppUpdateInfo& info) {
    const auto optional = [](const std::optional<QString>& text) {
        return text ? Json(*text) : Json(nullptr);
    };
    return Json{{"update_available", info.updateAvailable},
                {"latest", info.latest},
                {"current", optional(info.current)},
                {"url", info.url},
                {"sha256", optional(info.sha256)},
                {"force", info.force},
                {"min_supported", optional(info.minSupported)},
                {"notes", info.notes}};
}

void printManifest(const AppUpdateInfo& info, const UpdateService& updates, std::ostream& out) {
    // Labels are padded by hand to 14 characters to line the values up; a new label should keep
    // that width.
    const auto line = [&out](const char* name, const QString& value) {
        out << name << value.toStdString() << '\n';
    };
    line("running:      ", AppConfig::version + QStringLiteral(" (") + platformName() + ')');
    line("available:    ", info.updateAvailable ? QStringLiteral("yes") : QStringLiteral("no"));
    line("latest:       ", info.latest);
    line("current:      ", info.current.value_or(QStringLiteral("-")));
    // Shows the address after resolveDownloadUri, whereas the manifest JSON keeps the address as
    // received.
    line("installer:    ",
         info.url.isEmpty() ? QStringLiteral("-") : UpdateService::resolveDownloadUri(info.url));
    line("sha256:       ", info.sha256.value_or(QStringLiteral("- (cannot be verified)")));
    // This label already fills the 14 characters, so the separating space travels with the value.
    line("min supported:", QLatin1Char(' ') + info.minSupported.value_or(QStringLiteral("-")));
    line("forced:       ", info.isForced() ? QStringLiteral("yes") : QStringLiteral("no"));
    line("would prompt: ",
         updates.shouldPrompt(info) ? QStringLiteral("yes") : QStringLiteral("no"));
    // Notes made only of whitespace leave the line out.
    if (!info.notes.trimmed().isEmpty()) {
        line("notes:        ", info.notes.trimmed());
    }
}

// One line that rewrites itself as the download moves on.
HttpProgress progressLine(std::ostream& out) {
    // The closure keeps the last percentage shown, so output is written only when the whole number
    // changes: 512 of 2048 bytes gives 25. While the total is unknown the percentage is -1, equal
    // to the starting value, and nothing is printed. The stream is held by reference and must
    // outlive the download.
    return [&out, shown = -1](qint64 received, qint64 total) mutable {
        const int percent = total > 0 ? static_cast<int>(received * 100 / total) : -1;
        if (percent == shown) {
            return;
        }
        shown = percent;
        // The carriage return goes back to the start of the line, and the flush is needed because
        // no newline follows.
        out << "\rdownloading " << percent << "% (" << received << " of " << total << " bytes)"
            << std::flush;
    };
}

} // namespace

QCoro::Task<int> runUpdateCommand(QStringList args, std::ostream& out, std::ostream& err) {
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    const QString action = args.value(0);
    // With --json removed, exactly one word may remain; --json goes only with check.
    if (args.size() != 1 ||
        (action != QLatin1String("check") && action != QLatin1String("download")) ||
        (json && action != QLatin1String("check"))) {
        printUsage(err);
        co_return 2;
    }
    auto loading = SettingsService().load();
    const AppSettings settings = co_await loading;
    const L10n l10n(settings.language);
    // This command never installs: nothing is started and the program is never ended.
    UpdateService updates({.launcher = std::make_shared<SystemLauncher>(),
                           .scheduler = std::make_shared<TimerScheduler>(),
                           .exit = [](int) {}});
    auto checking = updates.checkForUpdate(l10n.lang());
    const std::optional<AppUpdateInfo> info = co_await checking;
    if (!info) {
        err << "tessivane-cli: " << l10n.t(QStringLiteral("update.check_fail")).toStdString()
            << '\n';
        co_return 1;
    }
    if (action == QLatin1String("check")) {
        if (json) {
            // Beside the raw manifest stand the values the program derives from it, such as
            // isForced() next to the plain "force" member.
            const Json doc{
                {"manifest", manifestJson(*info)},
                {"forced", info->isForced()},
                {"would_prompt", updates.shouldPrompt(*info)},
                {"installer_url", info->url.isEmpty()
                                      ? Json(nullptr)
                                      : Json(UpdateService::resolveDownloadUri(info->url))}};
            out << doc.dump(2) << '\n';
        } else {
            printManifest(*info, updates, out);
        }
        co_return 0;
    }
    // Having nothing to download is a success, so a script must tell it from a finished download
    // by the output, not the exit code.
    if (!info->updateAvailable || info->latest.isEmpty() || info->url.isEmpty()) {
        out << l10n.t(QStringLiteral("update.uptodate")).toStdString() << '\n';
        co_return 0;
    }
    try {
        auto downloading = updates.downloadInstaller(*info, nullptr, progressLine(out));
        const QString file = co_await downloading;
        // The leading newline ends the progress line, which has none of its own, so the path
        // stands alone on the last line.
        out << '\n' << QFileInfo(file).absoluteFilePath().toStdString() << '\n';
        co_return 0;
    } catch (const std::exception& error) {
        // Ends the progress line here too, before the message goes to the other stream.
        out << '\n';
        err << "tessivane-cli: " << formatApiError(error, l10n).toStdString() << '\n';
    }
    co_return 1;
}

} // namespace tessivane
