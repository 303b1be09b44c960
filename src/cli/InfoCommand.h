#pragma once

#include <QCoroTask>
#include <QStringList>

#include <iosfwd>

namespace tessivane {

// `tessivane-cli info [--json]`: opens (creating or upgrading) the current user's catalogue
// and prints the version, the data folder, the database path, the schema version and the row
// count of each table. Returns the process exit code.
QCoro::Task<int> runInfoCommand(QStringList args, std::ostream& out, std::ostream& err);

} // namespace tessivane
