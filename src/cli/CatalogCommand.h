#pragma once

#include <QCoroTask>
#include <QStringList>

#include <iosfwd>

namespace tessivane {

// The catalogue as the product list shows it:
//   products list [--search Q] [--since today|7d|30d] [--page N] [--json]
//   products show <id-or-sku> [--json]
//   products export [--search Q] [--since …] [--id ID]... [--out DIR]
//   products delete <id>
//   products relist <id-or-sku>
//       an item whose sale was cancelled or refunded while on its shelf goes on sale again on
//       every store it was listed on (through the queue)
//   products sold <id-or-sku>
//       one piece sold at the desk: with none left it is sold and all its listings get "end"
//       jobs, else "update" jobs for the stock
QCoro::Task<int> runCatalogCommand(QStringList args, std::ostream& out, std::ostream& err);

} // namespace tessivane
