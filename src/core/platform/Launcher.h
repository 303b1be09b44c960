#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace tessivane {

// One way of handing a file or an address to the operating system.
struct LaunchStep {
    enum class Kind {
        // Start `program` with `arguments` and let it run on after this program ends.
        startDetached,
        // Run `program` with `arguments` and wait until it ends.
        runAndWait,
        // Open `target` (a local file or a web address) with the desktop's handler for it.
        openWithDesktop,
    };
    Kind kind = Kind::startDetached;
    QString program = {};
    QStringList arguments = {};
    QString target = {};
    // Mark `program` executable by its owner before starting it (a downloaded AppImage).
    bool makeExecutable = false;

    bool operator==(const LaunchStep&) const = default;
};

// How the platform named by `platform` ("windows", "linux", "macos") starts an installer:
// Windows runs an .exe with the unattended-install switches and hands anything else to
// "cmd /c start" (an existing file, its cmd metacharacters made plain); Linux starts an
// .AppImage itself; everything else opens with the desktop.
LaunchStep installerLaunchStep(const QString& file, const QString& platform);
// How the platform opens a web address in the default browser, or a local file with its
// program (on Windows "cmd /c start" as above).
LaunchStep webOpenStep(const QString& address, const QString& platform);

// Starts programs and opens files for the program; tests substitute a recorder.
class Launcher {
public:
    virtual ~Launcher() = default;
    // False when the step could not be carried out (the program did not start, no handler).
    virtual QCoro::Task<bool> perform(LaunchStep step) = 0;
};

// The operating system's: QProcess and QDesktopServices.
class SystemLauncher : public Launcher {
public:
    QCoro::Task<bool> perform(LaunchStep step) override;
};

} // namespace tessivane
