#include "features/products/widgets/ListingRows.h"

#include "services/PublishSummary.h"
#include "theme/Buttons.h"
#include "theme/ElidedLabel.h"
#include "theme/WorkstationTheme.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivane {

namespace {

// "Market (MARVU)", or that the store was removed.
QString storeName(const QString& storeId, const QList<StoreConnection>& stores, const L10n& l10n) {
    const auto store = std::find_if(stores.begin(), stores.end(),
                                    [&](const StoreConnection& s) { return s.id == storeId; });
    return store != stores.end() ? store->choiceLabel()
                                 : l10n.t(QStringLiteral("ws.store_removed"));
}

} // namespace

QString listingLine(const Listing& listing, const QList<StoreConnection>& stores,
                    const L10n& l10n) {
    QStringList parts{storeName(listing.storeConnectionId, stores, l10n),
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

QString jobLine(const PublishJob& job, const L10n& l10n) {
    QString line;
    switch (job.state) {
    case JobState::queued:
        line =
            job.attempts > 0
                ? l10n.t(QStringLiteral("listing.job_retry"),
                         {{QStringLiteral("time"), QDateTime::fromMSecsSinceEpoch(job.nextAttemptAt)
                                                       .toString(QStringLiteral("HH:mm"))}})
                : l10n.t(QStringLiteral("listing.job_waiting"));
        break;
    case JobState::sending:
        line = l10n.t(QStringLiteral("listing.job_sending"));
        break;
    case JobState::failed:
        line = l10n.t(QStringLiteral("listing.job_failed"));
        break;
    }
    if (!job.lastError.isEmpty()) {
        line += QStringLiteral(" — ") + notesText(job.lastError, l10n);
    }
    return line;
}

ListingRows::ListingRows(bool offersEnd, QWidget* parent)
    : QWidget(parent)
    , _rows(new QVBoxLayout(this))
    , _offersEnd(offersEnd) {
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(4);
}

void ListingRows::setListings(const QList<Listing>& listings, const QList<PublishJob>& jobs,
                              const QList<StoreConnection>& stores, const L10n& l10n, bool canEnd) {
    while (QLayoutItem* item = _rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->deleteLater();
        }
        delete item;
    }
    // Each store once: those listed first, then those only a job names.
    QStringList storeIds;
    for (const Listing& listing : listings) {
        storeIds << listing.storeConnectionId;
    }
    for (const PublishJob& job : jobs) {
        if (!storeIds.contains(job.storeConnectionId)) {
            storeIds << job.storeConnectionId;
        }
    }
    if (storeIds.isEmpty()) {
        auto* none = new QLabel(l10n.t(QStringLiteral("listing.none")));
        none->setProperty("role", "hint");
        _rows->addWidget(none);
        return;
    }
    for (const QString& storeId : std::as_const(storeIds)) {
        const auto listing = std::find_if(listings.begin(), listings.end(), [&](const Listing& l) {
            return l.storeConnectionId == storeId;
        });
        const auto job = std::find_if(jobs.begin(), jobs.end(), [&](const PublishJob& j) {
            return j.storeConnectionId == storeId;
        });
        const bool listed = listing != listings.end();
        const bool queued = job != jobs.end();
        // With a job on its way the job says where the store stands; of the listing only what
        // is on sale there is worth saying (a failed send before it is the job's error now).
        const bool live = listed && listing->live();
        QString text = live || (listed && !queued) ? listingLine(*listing, stores, l10n)
                                                   : storeName(storeId, stores, l10n);
        if (queued) {
            text += QStringLiteral(" · ") + jobLine(*job, l10n);
        }
        auto* row = new QWidget();
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* label = new ElidedLabel(text);
        label->setObjectName(QStringLiteral("listing:") + storeId);
        setTextColour(label, queued && job->state == JobState::failed ? colors::error
                             : queued                                 ? colors::primary
                                      : listingColour(listing->status));
        label->setToolTip(text);
        line->addWidget(label, 1);
        if (queued && job->state != JobState::sending) {
            QPushButton* retry = makeToneButton("outlined", QStringLiteral("retryJob:") + storeId);
            retry->setText(l10n.t(QStringLiteral("listing.retry")));
            connect(retry, &QPushButton::clicked, this,
                    [this, id = job->id] { emit retryRequested(id); });
            line->addWidget(retry);
            QPushButton* cancel =
                makeToneButton("outlined", QStringLiteral("cancelJob:") + storeId);
            cancel->setText(l10n.t(QStringLiteral("listing.cancel")));
            connect(cancel, &QPushButton::clicked, this,
                    [this, id = job->id] { emit cancelRequested(id); });
            line->addWidget(cancel);
        }
        if (_offersEnd && listed && listing->live() && !queued) {
            QPushButton* end = makeToneButton("outlined", QStringLiteral("endListing:") + storeId);
            end->setText(l10n.t(QStringLiteral("listing.end")));
            end->setEnabled(canEnd);
            connect(end, &QPushButton::clicked, this,
                    [this, storeId] { emit endRequested(storeId); });
            line->addWidget(end);
        }
        _rows->addWidget(row);
    }
}

} // namespace tessivane
