#pragma once

#include "core/DateFilter.h"
#include "core/L10n.h"
#include "data/AppDatabase.h"
#include "data/Listing.h"
#include "data/LocalProduct.h"
#include "data/PublishJob.h"
#include "data/StoreConnection.h"
#include "services/CatalogExport.h"
#include "services/PublishService.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tessivane {

class Registry;
struct QueueEvent;

// The operator's answer to the batch publish question.
struct BatchPublishChoice {
    // The stores to publish to, in the order chosen.
    QStringList storeIds;
    bool includeVideo = false;
};

// The operator's answer to the delete question of a product listed somewhere.
struct DeleteChoice {
    // End its listings before the product goes (a listing that cannot be ended keeps it).
    bool endListings = false;
};

// Where a running batch publish stands: `done` of its `total` jobs came to an end (listed,
// failed, or waiting for another attempt), with the queue's last step; (total, total, "") at
// the end.
struct BatchPublishProgress {
    int done = 0;
    int total = 0;
    QString label;

    // done / total within 0 … 1 (0 for an empty batch).
    double fraction() const;
};

// What a batch's jobs came to, as the queue reported them.
struct BatchQueueResult {
    int listed = 0;
    int failed = 0;
    // Waiting for another attempt (the store did not answer), or for a store whose login
    // was refused.
    int waiting = 0;
    // "Store: “name” not listed: …", in the order they came.
    QStringList problems;
};

// The questions and notices of the list, answered by the screen's popups.
struct ProductListDialogs {
    // The store and the video choice for `count` products; none when cancelled.
    std::function<QCoro::Task<std::optional<BatchPublishChoice>>(int count,
                                                                 QList<StoreConnection> stores)>
        choosePublish;
    // The batch's outcome; completes when the operator closed it.
    std::function<QCoro::Task<>(QString body)> showPublishResult;
    // The outcome of ending a selection's listings; completes when the operator closed it.
    std::function<QCoro::Task<>(QString body)> showEndResult;
    // Whether to delete the product named `name`, which is live on the stores named
    // `listedOn` (none for a product listed nowhere); none when the operator keeps it.
    std::function<QCoro::Task<std::optional<DeleteChoice>>(QString name, QStringList listedOn)>
        confirmDelete;
    // The stores to end the listings of `count` products on, among `stores` (those the
    // selection is live on); none when cancelled.
    std::function<QCoro::Task<std::optional<QStringList>>(int count, QList<StoreConnection> stores)>
        chooseEnd;
};

// The product list without widgets: search, date and listing filter, pages of 20, the
// selection across pages, export, delete, and the publish queue's jobs (queued for a batch,
// retried, cancelled). It keeps only the ids of everything filtered (newest change
// first) and the records of the page shown, so a catalogue of 100 000 products reloads fast.
class ProductListController : public QObject {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;
    enum class SelectionState { none, some, all };

    explicit ProductListController(Registry& registry, QObject* parent = nullptr);
    // A running export is cancelled: nobody is left to hear of it.
    ~ProductListController() override;

    void setDialogs(ProductListDialogs dialogs) { _dialogs = std::move(dialogs); }

    // Pages for that many products: at least one.
    static int pageCountFor(qint64 total);

    const std::optional<QString>& query() const { return _query; }
    DateFilter dateFilter() const { return _dateFilter; }
    ListingFilter listingFilter() const { return _listingFilter; }
    int page() const { return _page; }
    int pages() const;
    qint64 total() const { return _total; }
    const QStringList& allFiltered() const { return _allFiltered; }
    const QList<LocalProduct>& pageRows() const { return _pageRows; }
    const QMap<QString, std::optional<QString>>& thumbnails() const { return _thumbnails; }
    // The listings of the page's products (a product listed nowhere is absent).
    const QMap<QString, QList<Listing>>& pageListings() const { return _pageListings; }
    // The publish jobs of the page's products (a product without any is absent).
    const QMap<QString, QList<PublishJob>>& pageJobs() const { return _pageJobs; }
    // The configured stores as the page was read (their labels name the listings).
    const QList<StoreConnection>& stores() const { return _stores; }
    bool loading() const { return _loading; }
    // In the order selected; only ever ids of all filtered.
    const QStringList& selection() const { return _selection; }
    bool isSelected(const QString& id) const { return _chosen.contains(id); }
    SelectionState selectionState() const;
    // The selected ids in the list's order (newest change first).
    QStringList selectedInListOrder() const;
    bool exporting() const { return _cancelExport != nullptr; }
    // How many products the running export holds.
    int exportCount() const { return _exportCount; }
    // Set while a batch publish runs.
    const std::optional<BatchPublishProgress>& batchProgress() const { return _batchProgress; }

    // The result text of a batch: the three counts and, after an empty line, the first eight
    // problems ("· Store: “name” not listed: reason").
    static QString batchResultBody(const BatchQueueResult& result, const L10n& l10n);
    // The result text of ending listings: the counts, then the first eight that failed.
    static QString endResultBody(const QList<std::pair<QString, StorePublish>>& ended,
                                 const L10n& l10n);

    QCoro::Task<> reload(bool clearSelection = false);
    // Enter in the search field: the trimmed text (none when empty), page 1, selection emptied.
    QCoro::Task<> search(QString text);
    QCoro::Task<> setDateFilter(DateFilter filter);
    QCoro::Task<> setListingFilter(ListingFilter filter);
    QCoro::Task<> goToPage(int page);
    void toggleSelect(const QString& id, bool selected);
    void clearSelection();
    void selectAllFiltered();

    // Exports the selection (or, with none, says so), or everything filtered.
    QCoro::Task<> exportSelected();
    QCoro::Task<> exportAllFiltered();
    void cancelExport();
    // Asks, then deletes the product and its media rows (the files stay).
    QCoro::Task<> requestDelete(QString id, QString title);
    QCoro::Task<> deleteProduct(QString id);
    // Queues the selection, newest change first, for the stores the operator chooses, and
    // follows its jobs until each came to an end.
    QCoro::Task<> batchPublish();
    // Stops following the batch (its jobs go on).
    void hideBatch();
    // A job of the page sent again now, or taken off the queue.
    QCoro::Task<> retryJob(qint64 jobId);
    QCoro::Task<> cancelJob(qint64 jobId);
    // The selection's jobs that wait or failed, sent again now or taken off the queue.
    QCoro::Task<> retrySelected();
    QCoro::Task<> cancelSelected();
    // Ends the selection's listings on the stores the operator chooses, with progress.
    QCoro::Task<> endSelectedListings();

signals:
    void changed();
    void exportProgress(const tessivane::ExportProgress& progress);
    void batchProgressChanged();
    // A short outcome for the operator; `isError` notices are red.
    void notice(const QString& text, bool isError);

private:
    void _setSelection(const QStringList& ids);
    QCoro::Task<> _writeZip(QStringList ids);
    QCoro::Task<> _runBatch(QStringList ids, BatchPublishChoice choice);
    void _onQueueEvent(const QueueEvent& event);
    QCoro::Task<> _finishBatch();
    QCoro::Task<> _changeSelectedJobs(bool retry);
    // Reloads for a change made elsewhere; changes that come while it reads (a batch's jobs, one
    // after another) make one more reload, not one each.
    QCoro::Task<> _followChange();
    QCoro::Task<> _runEnd(QStringList ids, QStringList storeIds, QMap<QString, QString> titles);
    // Counts one of the list's own changes until the returned guard goes.
    static auto ownChange(const QPointer<ProductListController>& list);
    QString _t(const QString& key, const L10nParams& values = {}) const;

    Registry& _registry;
    ProductListDialogs _dialogs;
    std::optional<QString> _query;
    DateFilter _dateFilter = DateFilter::all;
    ListingFilter _listingFilter = ListingFilter::any;
    int _page = 0;
    qint64 _total = 0;
    QStringList _allFiltered;
    QList<LocalProduct> _pageRows;
    QMap<QString, std::optional<QString>> _thumbnails;
    QMap<QString, QList<Listing>> _pageListings;
    QMap<QString, QList<PublishJob>> _pageJobs;
    QList<StoreConnection> _stores;
    bool _loading = true;
    QStringList _selection;
    // The same ids as a set, for the questions asked on every redraw.
    QSet<QString> _chosen;
    int _reloads = 0;
    std::shared_ptr<std::atomic_bool> _cancelExport;
    int _exportCount = 0;
    std::optional<BatchPublishProgress> _batchProgress;
    // The batch's jobs still on their way ("product\nstore"), and what the others came to.
    QSet<QString> _batchOpen;
    BatchQueueResult _batchResult;
    bool _followingCatalog = false;
    bool _followingQueue = false;
    // The list's own changes (a delete, a batch) reload when they end.
    int _ownChanges = 0;
    bool _followingChange = false;
    bool _changedAgain = false;
};

} // namespace tessivane
