#include "postgres/DeskProcess.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace tessivane::test {

DeskProcess::DeskProcess(const PostgresServer& server, const QString& conninfo,
                         const QString& mediaFolder)
    : _env(QProcessEnvironment::systemEnvironment()) {
    _env.insert("HOME", _home.path());
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        _env.remove(name);
    }
    _env.insert("TESSIVANE_DB_PASSWORD", PostgresServer::password);
    // In a sanitizer build the leak checker of each command leaves alone what OpenSSL (loaded by
    // libpq) keeps to the end of the process; a command ending while its database thread is
    // torn down now and then leaves that unfreed, and the checker's exit would cost the
    // command's output and status.
    QFile suppressions(QDir(_home.path()).filePath("lsan.supp"));
    if (suppressions.open(QIODevice::WriteOnly)) {
        suppressions.write("leak:libcrypto.so\nleak:libssl.so\n");
        suppressions.close();
        _env.insert("LSAN_OPTIONS", "suppressions=" + suppressions.fileName());
    }
    _env.insert("CLI", TESSIVANE_CLI_PATH);
    const QString photo = QDir(_home.path()).filePath("photo.png");
    _env.insert("PHOTO", photo);
    QImage(640, 480, QImage::Format_RGB32).save(photo);
    QProcess choose;
    choose.setProcessEnvironment(_env);
    choose.start(TESSIVANE_CLI_PATH,
                 {"db", "use-server", server.uriOf(conninfo), "--media-folder", mediaFolder});
    if (!choose.waitForFinished(30'000) || choose.exitCode() != 0) {
        _failure = QString::fromLocal8Bit(choose.readAllStandardError());
    }
}

void DeskProcess::start(QProcess& process, const QString& script,
                        const QProcessEnvironment& extra) const {
    QProcessEnvironment env = _env;
    env.insert(extra);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(_home.path());
    process.start("bash", {"-c", script});
}

} // namespace tessivane::test
