#pragma once

#include <QCoroTask>
#include <QStringList>

#include <iosfwd>

namespace tessivane {

// Each product's place on each store:
//   listings [--product ID|SKU] [--store ID|LABEL] [--json]
//       the listings newest change first: store, state, the store's id, product, last error
//   listings end <ID|SKU> --store <ID|LABEL>
//       takes the product off sale on that store (exit 0 when the store confirmed it)
QCoro::Task<int> runListingsCommand(QStringList args, std::ostream& out, std::ostream& err);

} // namespace tessivane
