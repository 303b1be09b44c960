#pragma once

#include <QCoroTask>
#include <QStringList>

#include <iosfwd>

namespace tessivane {

// The items sold and still on their shelves:
//   picklist [--json] [--pdf FILE]
//       by location code: shelf, SKU, title, store, order, time of sale; with --pdf, also as a
//       PDF with each shelf's barcode
//   picklist pick <SKU|LOCATION|LABEL>
//       marks picked the item with that SKU, or the one item on that shelf (exit 1 when none or
//       several lie there)
QCoro::Task<int> runPickListCommand(QStringList args, std::ostream& out, std::ostream& err);

} // namespace tessivane
