#pragma once

#include "core/L10n.h"
#include "data/Listing.h"
#include "data/StoreConnection.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace tessivane {

// A listing as one line: "Market (MARVU) · Listed · id 123", the error after " — ".
QString listingLine(const Listing& listing, const QList<StoreConnection>& stores, const L10n& l10n);
QColor listingColour(ListingStatus status);

// A product's listings, one row each: the store, its state in its colour, the store's id and
// the last error, and "End listing" for one on sale. "Not listed on any store" without any.
class ListingRows : public QWidget {
    Q_OBJECT
public:
    explicit ListingRows(QWidget* parent = nullptr);

    void setListings(const QList<Listing>& listings, const QList<StoreConnection>& stores,
                     const L10n& l10n, bool canEnd);

signals:
    void endRequested(const QString& storeId);

private:
    QVBoxLayout* _rows;
};

} // namespace tessivane
