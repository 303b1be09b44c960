#include "features/products/widgets/ListingRows.h"

#include "services/PublishSummary.h"
#include "theme/Buttons.h"
#include "theme/ElidedLabel.h"
#include "theme/WorkstationTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivane {

QString listingLine(const Listing& listing, const QList<StoreConnection>& stores,
                    const L10n& l10n) {
    const auto store = std::find_if(stores.begin(), stores.end(), [&](const StoreConnection& s) {
        return s.id == listing.storeConnectionId;
    });
    QStringList parts{store != stores.end() ? store->choiceLabel()
                                            : l10n.t(QStringLiteral("ws.store_removed")),
                      labelOf(listing.status, l10n)};
    if (!listing.remoteId.isEmpty()) {
        parts << l10n.t(QStringLiteral("listing.remote_id"),
                        {{QStringLiteral("id"), listing.remoteId}});
    }
    QString line = parts.join(QStringLiteral(" · "));
    if (!listing.lastError.isEmpty()) {
        line += QStringLiteral(" — ") + notesText(listing.lastError, l10n);
    }
    return line;
}

QColor listingColour(ListingStatus status) {
    switch (status) {
    case ListingStatus::listed:
        return colors::success;
    case ListingStatus::failed:
        return colors::error;
    case ListingStatus::ended:
    case ListingStatus::sold:
        break;
    }
    return QColor(0x9E, 0x9E, 0x9E);
}

ListingRows::ListingRows(QWidget* parent)
    : QWidget(parent)
    , _rows(new QVBoxLayout(this)) {
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(4);
}

void ListingRows::setListings(const QList<Listing>& listings, const QList<StoreConnection>& stores,
                              const L10n& l10n, bool canEnd) {
    while (QLayoutItem* item = _rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->deleteLater();
        }
        delete item;
    }
    if (listings.isEmpty()) {
        auto* none = new QLabel(l10n.t(QStringLiteral("listing.none")));
        none->setProperty("role", "hint");
        _rows->addWidget(none);
        return;
    }
    for (const Listing& listing : listings) {
        auto* row = new QWidget();
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* text = new ElidedLabel(listingLine(listing, stores, l10n));
        text->setObjectName(QStringLiteral("listing:") + listing.storeConnectionId);
        setTextColour(text, listingColour(listing.status));
        text->setToolTip(listingLine(listing, stores, l10n));
        line->addWidget(text, 1);
        if (listing.live()) {
            QPushButton* end = makeToneButton("outlined", QStringLiteral("endListing:") +
                                                              listing.storeConnectionId);
            end->setText(l10n.t(QStringLiteral("listing.end")));
            end->setEnabled(canEnd);
            connect(end, &QPushButton::clicked, this,
                    [this, id = listing.storeConnectionId] { emit endRequested(id); });
            line->addWidget(end);
        }
        _rows->addWidget(row);
    }
}

} // namespace tessivane
