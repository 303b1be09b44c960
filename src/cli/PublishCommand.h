#pragma once

#include <QCoroTask>
#include <QStringList>

#include <iosfwd>

namespace tessivane {

// tessivane-cli publish <id-or-sku>... --store <id-or-label> [--video]: publishes the products
// one after another, a progress line each, then "published N, failed N, skipped N"; exits 0
// only when every product was published.
QCoro::Task<int> runPublishCommand(QStringList args, std::ostream& out, std::ostream& err);

} // namespace tessivane
