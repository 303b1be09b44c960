#pragma once

#include <QCoroTask>
#include <QStringList>

#include <iosfwd>

namespace tessivane {

// tessivane-cli update check [--json] | update download: the update manifest as the program
// reads it and whether the window would offer it; the verified download of its installer
// (never started).
QCoro::Task<int> runUpdateCommand(QStringList args, std::ostream& out, std::ostream& err);

} // namespace tessivane
