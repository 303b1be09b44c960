#pragma once

#include "data/SaleRows.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tessivane {

class L10n;

// One item of the pick list as printed: its shelf (printed as a Code 128 symbol of the location
// code, as the shelf labels are), and what says which item and sale it is.
struct PickLine {
    QString location;
    QString sku;
    QString title;
    // The store, the order and the time of the sale, as the operator reads them.
    QString sale;
};

// The item as the pick list shows it; `storeLabel` names the store of its sale.
PickLine pickLineOf(const PickItem& item, const QString& storeLabel, const L10n& l10n);

// US Letter pages with a title and one line per item: the location's symbol with the code under
// it (nothing for an item without one), the SKU and title, and the sale. Text outside Latin-1
// prints as "?" (the PDF's built-in Helvetica). Fails with a runtime_error for a location the
// symbol cannot hold.
QByteArray buildPickListPdf(const QString& title, const QList<PickLine>& lines);

} // namespace tessivane
