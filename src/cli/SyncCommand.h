#pragma once

#include <QCoroTask>
#include <QStringList>

#include <iosfwd>

namespace tessivane {

// Reads the stores' orders and records their sales:
//   sync [--store ID|LABEL] [--json]
//       each store's orders changed since its last sync: a sold-out item becomes sold and its
//       other listings get "end" jobs (sent by the queue), stock left goes to the other
//       listings; exit 0 when every store could be read
QCoro::Task<int> runSyncCommand(QStringList args, std::ostream& out, std::ostream& err);

} // namespace tessivane
