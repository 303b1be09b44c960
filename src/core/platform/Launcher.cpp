#include "core/platform/Launcher.h"

#include "core/platform/ProcessRunner.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QUrl>

namespace tessivane {

LaunchStep installerLaunchStep(const QString& file, const QString& platform) {
    const QString lower = file.toLower();
    if (platform == QLatin1String("windows")) {
        if (lower.endsWith(QLatin1String(".exe"))) {
            return {.program = file,
                    .arguments = {QStringLiteral("/VERYSILENT"),
                                  QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/NORESTART"),
                                  QStringLiteral("/CLOSEAPPLICATIONS"),
                                  QStringLiteral("/FORCECLOSEAPPLICATIONS")}};
        }
        return {.program = QStringLiteral("cmd"),
                .arguments = {QStringLiteral("/c"), QStringLiteral("start"), QString(), file}};
    }
    if (platform == QLatin1String("linux") && lower.endsWith(QLatin1String(".appimage"))) {
        return {.program = file, .makeExecutable = true};
    }
    return {.kind = LaunchStep::Kind::openWithDesktop, .target = file};
}

LaunchStep webOpenStep(const QString& address, const QString& platform) {
    if (platform == QLatin1String("windows")) {
        return {.kind = LaunchStep::Kind::runAndWait,
                .program = QStringLiteral("cmd"),
                .arguments = {QStringLiteral("/c"), QStringLiteral("start"), QString(), address}};
    }
    return {.kind = LaunchStep::Kind::openWithDesktop, .target = address};
}

QCoro::Task<bool> SystemLauncher::perform(LaunchStep step) {
    switch (step.kind) {
    case LaunchStep::Kind::startDetached:
        if (step.makeExecutable) {
            QFile file(step.program);
            if (!file.setPermissions(file.permissions() | QFileDevice::ExeOwner |
                                     QFileDevice::ExeUser)) {
                co_return false;
            }
        }
        co_return QProcess::startDetached(step.program, step.arguments);
    case LaunchStep::Kind::runAndWait: {
        auto running = runProcess(step.program, step.arguments);
        const ProcessResult result = co_await running;
        co_return result.started;
    }
    case LaunchStep::Kind::openWithDesktop: {
        const QUrl url = QUrl(step.target).scheme().length() > 1 ? QUrl(step.target)
                                                                 : QUrl::fromLocalFile(step.target);
        co_return QDesktopServices::openUrl(url);
    }
    }
    co_return false;
}

} // namespace tessivane
