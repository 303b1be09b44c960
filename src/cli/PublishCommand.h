#pragma once

#include <QCoroTask>
#include <QStringList>

#include <iosfwd>

namespace tessivane {

// tessivane-cli publish <id-or-sku>... --store <id-or-label> [--store …] [--video]: publishes
// the products one after another to each store, a progress line each and a line per store,
// then "published N, failed N, skipped N"; exits 0 only when every store took every product.
// With --queue the products are queued for those stores instead ("queued N jobs"), for the
// worker to send.
QCoro::Task<int> runPublishCommand(QStringList args, std::ostream& out, std::ostream& err);

} // namespace tessivane
