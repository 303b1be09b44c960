#pragma once

#include "core/L10n.h"
#include "data/Listing.h"
#include "data/LocalProduct.h"
#include "data/PublishJob.h"
#include "data/StoreConnection.h"

#include <QFrame>

#include <optional>

class QCheckBox;

namespace tessivane {

// One product of the list: its check box, picture, title, the line of SKU, location, status,
// price and change time, a line per store it is listed on or queued for (with Retry and Cancel
// for a job that waits or failed), its weight and the open and delete buttons. Highlighted
// while selected; a click on the row opens the product.
class ProductRow : public QFrame {
    Q_OBJECT
public:
    ProductRow(const LocalProduct& product, const std::optional<QString>& thumbnail, bool selected,
               const QList<Listing>& listings, const QList<PublishJob>& jobs,
               const QList<StoreConnection>& stores, const L10n& l10n, QWidget* parent = nullptr);

    // The row's second line: SKU, location, status, price (above 0), "MM-dd HH:mm".
    static QString subtitleOf(const LocalProduct& product, const L10n& l10n);
    static QColor statusColour(ProductStatus status);

    QCheckBox* checkBox() const { return _check; }
    void setSelected(bool selected);

signals:
    void toggled(bool selected);
    void openRequested();
    void deleteRequested();
    void retryRequested(qint64 jobId);
    void cancelRequested(qint64 jobId);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCheckBox* _check;
};

} // namespace tessivane
