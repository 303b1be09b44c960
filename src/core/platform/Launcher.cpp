#include "core/platform/Launcher.h"

#include "core/platform/ProcessRunner.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace tessivane {

namespace {

// `cmd /c start "" target` on Windows. cmd reads its command line itself, so the target's
// metacharacters are made plain: escaped with "^" when the argument goes unquoted (no white
// space), and harmless inside the quotes the argument gets otherwise. A target with "%", "!"
// or a double quote, which cmd would read even quoted, is opened by the desktop instead, as is
// anything that is neither a web address nor an existing file.
LaunchStep cmdStart(const QString& target, LaunchStep::Kind kind) {
    const bool web =
        target.startsWith(QLatin1String("https://")) || target.startsWith(QLatin1String("http://"));
    static const QRegularExpression unsafe(QStringLiteral("[%!\"\\x00-\\x1f]"));
    if ((!web && !QFileInfo(target).isFile()) || unsafe.match(target).hasMatch()) {
        return {.kind = LaunchStep::Kind::openWithDesktop, .target = target};
    }
    QString argument = target;
    static const QRegularExpression whiteSpace(QStringLiteral("\\s"));
    if (!whiteSpace.match(target).hasMatch()) {
        static const QRegularExpression meta(QStringLiteral("([\\^&|<>()])"));
        argument.replace(meta, QStringLiteral("^\\1"));
    }
    return {.kind = kind,
            .program = QStringLiteral("cmd"),
            .arguments = {QStringLiteral("/c"), QStringLiteral("start"), QString(), argument}};
}

} // namespace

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
        return cmdStart(file, LaunchStep::Kind::startDetached);
    }
    if (platform == QLatin1String("linux") && lower.endsWith(QLatin1String(".appimage"))) {
        return {.program = file, .makeExecutable = true};
    }
    return {.kind = LaunchStep::Kind::openWithDesktop, .target = file};
}

LaunchStep webOpenStep(const QString& address, const QString& platform) {
    if (platform == QLatin1String("windows")) {
        return cmdStart(address, LaunchStep::Kind::runAndWait);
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
