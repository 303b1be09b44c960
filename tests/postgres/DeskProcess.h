#pragma once

#include "support/PostgresServer.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tessivane::test {

// A desk of its own on the test server, as tessivane-cli processes run it: its own home (data
// folder and key), the server's database chosen for it with the given shared media folder.
// Its scripts find the program in $CLI and a photo of its home in $PHOTO.
class DeskProcess {
public:
    DeskProcess(const PostgresServer& server, const QString& conninfo, const QString& mediaFolder);

    // Why the server could not be chosen; empty once it is.
    const QString& failure() const { return _failure; }
    QString home() const { return _home.path(); }
    // Starts `script` in bash, in the desk's home, with `extra` added to its environment.
    void start(QProcess& process, const QString& script,
               const QProcessEnvironment& extra = {}) const;

private:
    QTemporaryDir _home;
    QProcessEnvironment _env;
    QString _failure;
};

} // namespace tessivane::test
