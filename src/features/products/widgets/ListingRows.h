#pragma once

#include "core/L10n.h"
#include "data/Listing.h"
#include "data/PublishJob.h"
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
// Where a publish job stands, as a listing's line goes on: "Waiting to be sent", "Sending…",
// "Not sent" with the store's words after " — ".
QString jobLine(const PublishJob& job, const L10n& l10n);

// A product's listings and publish jobs, one row per store: the store, the listing's state in
// its colour, the store's id and the last error, the job's state; "End listing" for one on
// sale, "Retry" and "Cancel" for a job that waits or failed. "Not listed on any store" without
// any.
class ListingRows : public QWidget {
    Q_OBJECT
public:
    // `offersEnd`: a listing on sale has "End listing" (the product page's, not the list's).
    explicit ListingRows(bool offersEnd = true, QWidget* parent = nullptr);

    void setListings(const QList<Listing>& listings, const QList<PublishJob>& jobs,
                     const QList<StoreConnection>& stores, const L10n& l10n, bool canEnd);

signals:
    void endRequested(const QString& storeId);
    void retryRequested(qint64 jobId);
    void cancelRequested(qint64 jobId);

private:
    QVBoxLayout* _rows;
    bool _offersEnd;
};

} // namespace tessivane
