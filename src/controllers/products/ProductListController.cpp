/*
 * Runs the product list: it reads one page of the filtered catalogue, keeps a selection that spans
 * pages, and exports, deletes, publishes or takes off sale what is selected. The rows on screen
 * come from reload(), which gathers them in local variables and hands them over together unless a
 * newer reload has begun. The first reload also starts following the catalogue and the queue; a
 * catalogue change leads to another reload, except while _ownChanges shows that the list is making
 * changes itself. Bulk publishing only queues jobs and then counts their queue events, whereas
 * ending listings runs here, product by product. Most methods are coroutines, and the controller
 * can be destroyed during a co_await, which is what the tests of the QPointer self are for.
 */
#include "controllers/products/ProductListController.h"

#include "core/ExportDirectory.h"
#include "core/FormatApiError.h"
#include "data/AppDatabase.h"
#include "data/RecordIds.h"
#include "providers/CatalogProviders.h"
#include "providers/DatabaseProviders.h"
#include "providers/L10nProvider.h"
#include "providers/QueueProviders.h"
#include "providers/Registry.h"
#include "providers/StartTask.h"
#include "services/CatalogService.h"
#include "services/PublishSummary.h"

#include <QDateTime>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>

namespace tessivane {

namespace {

// Failures listed in a batch's result.
constexpr int kListedFailures = 8;

// A batch's job of one product on one store, as `_batchOpen` keeps it.
QString batchKey(const QString& productId, const QString& storeId) {
    // The line break keeps the two ids apart: without it product "a1" on store "2" and product "a"
    // on store "12" would both give "a12" and count as one job.
    return productId + QLatin1Char('\n') + storeId;
}

} // namespace

// Share of the batch that is done, for a progress bar: 3 of 4 gives 0.75. A total of zero gives
// 0.0 instead of a division by zero, and the cast to double keeps the division from rounding down
// to 0.
double BatchPublishProgress::fraction() const {
    return total <= 0 ? 0.0 : std::clamp(double(done) / total, 0.0, 1.0);
}

// Reads nothing yet. The rows, the total and the following of catalogue and queue all begin with
// the first reload().
ProductListController::ProductListController(Registry& registry, QObject* parent)
    : QObject(parent)
    , _registry(registry) {}

// Marks a catalogue change as the list's own for as long as the returned guard lives, so that the
// follower started in reload() ignores it. It is a counter because such changes can overlap; a
// flag would be cleared by the first one to end. The list must exist at the call, but may be gone
// when the guard ends, so the guard holds a QPointer and tests it. Whoever holds the guard has to
// reload, since the changes ignored meanwhile are not made up for later.
auto ProductListController::ownChange(const QPointer<ProductListController>& list) {
    ++list->_ownChanges;
    return qScopeGuard([list] {
        if (list) {
            --list->_ownChanges;
        }
    });
}

// A running export does not end with the controller, so it is told to stop. The flag is shared
// with the _writeZip coroutine and therefore outlives this object.
ProductListController::~ProductListController() {
    cancelExport();
}

QString ProductListController::_t(const QString& key, const L10nParams& values) const {
    return _registry.read(l10nProvider).t(key, values);
}

// Builds the text shown after a bulk publish: the three counts, then the problems, one per line.
// The counts cover the whole batch while the lines stop at kListedFailures, so 11 problems give 8
// lines. Without problems the blank line and the list are left out.
QString ProductListController::batchResultBody(const BatchQueueResult& result, const L10n& l10n) {
    QString body = l10n.t(QStringLiteral("products.publish_done_body"),
                          {{QStringLiteral("ok"), QString::number(result.listed)},
                           {QStringLiteral("fail"), QString::number(result.failed)},
                           {QStringLiteral("wait"), QString::number(result.waiting)}});
    QStringList lines;
    for (const QString& problem : result.problems.mid(0, kListedFailures)) {
        lines.append(QStringLiteral("· ") + problem);
    }
    if (!lines.isEmpty()) {
        body += QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
    }
    return body;
}

// Builds the text shown after listings were ended. An entry is one product on one store, so a
// product ended on three stores counts three times. Whatever did not succeed counts as failed,
// which makes the two numbers add up to the number of entries.
QString ProductListController::endResultBody(const QList<std::pair<QString, StorePublish>>& ended,
                                             const L10n& l10n) {
    const auto ok = std::count_if(ended.begin(), ended.end(),
                                  [](const auto& item) { return item.second.result.success; });
    QString body = l10n.t(QStringLiteral("products.end_done_body"),
                          {{QStringLiteral("ok"), QString::number(ok)},
                           {QStringLiteral("fail"), QString::number(ended.size() - ok)}});
    QStringList lines;
    for (const auto& [label, part] : ended) {
        // The limit is tested against the lines collected so far, so successes in between do not
        // use up places for failures.
        if (!part.result.success && lines.size() < kListedFailures) {
            lines.append(QStringLiteral("· ") + label + QStringLiteral(" — ") +
                         storeOutcome(part, l10n));
        }
    }
    if (!lines.isEmpty()) {
        body += QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
    }
    return body;
}

// Rounds up, so a part-filled last page counts: if pageSize were 50, 101 products would give (101
// + 49) / 50 = 3 pages. An empty list still has one page, which keeps the upper bound of the page
// clamps at 0 instead of -1.
int ProductListController::pageCountFor(qint64 total) {
    return int(std::max<qint64>(1, (total + pageSize - 1) / pageSize));
}

int ProductListController::pages() const {
    return pageCountFor(_total);
}

ProductListController::SelectionState ProductListController::selectionState() const {
    // Tested first because with an empty list both sizes below are 0, which would otherwise read
    // as "all".
    if (_chosen.isEmpty()) {
        return SelectionState::none;
    }
    // The selection only ever holds filtered ids (pruned on every reload), so counting is
    // enough: asked on every redraw, also with 100 000 products selected.
    return _chosen.size() == _allFiltered.size() ? SelectionState::all : SelectionState::some;
}

// The selection itself is kept in the order of picking. Walking the filtered ids instead gives the
// order on screen, and the lookup in _chosen keeps this to one pass over the list.
QStringList ProductListController::selectedInListOrder() const {
    QStringList ordered;
    for (const QString& id : _allFiltered) {
        if (_chosen.contains(id)) {
            ordered.append(id);
        }
    }
    return ordered;
}

// Reads the ids that match the filters, then the rows of the current page, then their photos,
// listings and jobs and the stores. Reloads may overlap: each takes a number from _reloads, and
// only the one holding the latest number writes to the members. With clearSelection false, the
// selection is kept as far as its products still match.
QCoro::Task<> ProductListController::reload(bool clearSelection) {
    const QPointer<ProductListController> self(this);
    Registry& registry = _registry;
    const int generation = ++_reloads;
    if (!_followingCatalog) {
        // Changes made elsewhere show at once; the list's own changes reload when they end.
        _followingCatalog = true;
        startTask(this, registry, followCatalog(this, registry, [this](const QStringList&) {
                      if (_ownChanges == 0) {
                          startTask(this, _registry, _followChange());
                      }
                  }));
    }
    // Followed once per controller, like the catalogue above; a second follower would count each
    // queue event of a batch twice.
    if (!_followingQueue) {
        _followingQueue = true;
        startTask(this, registry,
                  followQueue(this, registry, [this](const QueueEvent& e) { _onQueueEvent(e); }));
    }
    _loading = true;
    emit changed();
    // The filters are copied before the first co_await, so ids and page belong to the same query.
    // A filter changed meanwhile starts a reload of its own, which overtakes this one.
    const std::optional<QString> query = _query;
    const std::optional<qint64> bound = updatedAfterMs(_dateFilter, QDateTime::currentDateTime());
    auto opening = registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    // The ids of everything filtered give the total too, and the page is read by its ids (no
    // OFFSET walk to the last page).
    auto listingIds = db->listProductIds(query, bound, _listingFilter);
    const QStringList ids = co_await listingIds;
    if (!self) {
        co_return;
    }
    const qint64 total = ids.size();
    // The list may have shrunk since _page was set. If pageSize were 50 and the third page (_page
    // 2) were open, a drop to 100 products would give two pages and show _page 1.
    const int page = std::clamp(_page, 0, pageCountFor(total) - 1);
    // The page's parts are asked for at once, before anything is awaited: the database (the
    // registry's) is not touched again once this controller may be gone.
    auto listingPage = db->productsByIds(ids.mid(qsizetype(page) * pageSize, pageSize));
    const QList<LocalProduct> rows = co_await listingPage;
    if (!self) {
        co_return;
    }
    const QStringList rowIds = idsOf(rows);
    auto thumbing = db->thumbPathsFor(rowIds);
    auto readingListings = db->listingsForProducts(rowIds);
    auto readingJobs = db->jobsForProducts(rowIds);
    auto readingStores = db->listStores();
    const auto thumbnails = co_await thumbing;
    QMap<QString, QList<Listing>> listings = co_await readingListings;
    QMap<QString, QList<PublishJob>> jobs = co_await readingJobs;
    QList<StoreConnection> stores = co_await readingStores;
    // A newer reload owns the screen.
    if (!self || generation != _reloads) {
        co_return;
    }
    _pageListings = std::move(listings);
    _pageJobs = std::move(jobs);
    _stores = std::move(stores);
    _page = page;
    _total = total;
    _allFiltered = ids;
    _pageRows = rows;
    _thumbnails = thumbnails;
    // An overtaken reload returns above without getting here, so the loading state lasts until the
    // newest one has its rows.
    _loading = false;
    if (clearSelection) {
        _setSelection({});
    } else if (!_selection.isEmpty()) {
        // Drops selected ids that no longer match the filters and keeps the rest in their order.
        // selectionState() relies on this when it only compares sizes.
        const QSet<QString> present(ids.begin(), ids.end());
        QStringList kept = _selection;
        kept.removeIf([&](const QString& id) { return !present.contains(id); });
        _setSelection(kept);
    }
    emit changed();
}

// Reloads after a change made elsewhere, one reload at a time. Changes that arrive during a reload
// only set _changedAgain, so five of them lead to one more pass, not five.
QCoro::Task<> ProductListController::_followChange() {
    if (_followingChange) {
        _changedAgain = true;
        co_return;
    }
    const QPointer<ProductListController> self(this);
    _followingChange = true;
    const auto done = qScopeGuard([&] {
        if (self) {
            _followingChange = false;
        }
    });
    do {
        // Cleared before the reload starts, not after it: a change arriving while the rows are
        // being read sets it again and is picked up by the next pass.
        _changedAgain = false;
        auto reloading = reload(false);
        // The loop condition tests self before _changedAgain, because the member can no longer be
        // read once the controller is gone.
        co_await reloading;
    } while (self && _changedAgain);
}

// Text of nothing but spaces means no search at all, not a search for an empty text. Like the two
// filters below, a new search goes back to the first page and clears the selection, since both
// belonged to the old result.
QCoro::Task<> ProductListController::search(QString text) {
    const QString trimmed = text.trimmed();
    _query = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    _page = 0;
    auto reloading = reload(true);
    co_await reloading;
}

QCoro::Task<> ProductListController::setDateFilter(DateFilter filter) {
    _dateFilter = filter;
    _page = 0;
    auto reloading = reload(true);
    co_await reloading;
}

QCoro::Task<> ProductListController::setListingFilter(ListingFilter filter) {
    _listingFilter = filter;
    _page = 0;
    auto reloading = reload(true);
    co_await reloading;
}

// Keeps the selection, so products can be picked across several pages. The clamp uses the total of
// the last reload; reload() clamps again with the fresh one.
QCoro::Task<> ProductListController::goToPage(int page) {
    _page = std::clamp(page, 0, pages() - 1);
    auto reloading = reload(false);
    co_await reloading;
}

// Replaces the selection as a whole. The list and the set must hold the same ids: _selection keeps
// the order of picking, _chosen answers quickly whether an id is in it.
void ProductListController::_setSelection(const QStringList& ids) {
    _selection = ids;
    _chosen = QSet<QString>(ids.begin(), ids.end());
}

void ProductListController::toggleSelect(const QString& id, bool selected) {
    // Selecting an id twice must not append it twice, or _selection would hold more entries than
    // _chosen.
    if (selected && !_chosen.contains(id)) {
        _selection.append(id);
        _chosen.insert(id);
    } else if (!selected && _chosen.remove(id)) {
        _selection.removeAll(id);
    }
    emit changed();
}

void ProductListController::clearSelection() {
    _setSelection({});
    emit changed();
}

// Takes the ids of all pages, not just the rows on screen; reload() has already read them, so the
// database is not asked.
void ProductListController::selectAllFiltered() {
    _setSelection(_allFiltered);
    emit changed();
}

QCoro::Task<> ProductListController::exportSelected() {
    if (_selection.isEmpty()) {
        emit notice(_registry.read(l10nProvider).t(QStringLiteral("products.export_none")), false);
        co_return;
    }
    auto writing = _writeZip(selectedInListOrder());
    co_await writing;
}

QCoro::Task<> ProductListController::exportAllFiltered() {
    auto writing = _writeZip(_allFiltered);
    co_await writing;
}

// Only raises the flag handed to the export. _cancelExport stays set until _writeZip() has
// returned from the export, so calling this does not yet make room for a new one. Without a
// running export nothing happens.
void ProductListController::cancelExport() {
    if (_cancelExport) {
        _cancelExport->store(true);
    }
}

// Exports the given products and reports the path or the error in a notice. The ids are taken by
// value because the coroutine outlasts the call, and exportAllFiltered() passes a member that a
// reload may replace meanwhile.
QCoro::Task<> ProductListController::_writeZip(QStringList ids) {
    const QPointer<ProductListController> self(this);
    Registry& registry = _registry;
    const L10n l10n = registry.read(l10nProvider);
    if (ids.isEmpty()) {
        emit notice(l10n.t(QStringLiteral("products.export_none")), false);
        co_return;
    }
    // _cancelExport also marks a running export, so a second request made during one is dropped
    // without a notice.
    if (_cancelExport) {
        co_return;
    }
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    _cancelExport = cancelled;
    _exportCount = int(ids.size());
    emit changed();
    try {
        auto opening = registry.future(databaseProvider);
        AppDatabase* db = co_await opening;
        const QString folder = resolveExportDirectory();
        auto exporting = exportCatalog(
            *db, ids, folder,
            [self](const ExportProgress& progress) {
                // Reported on the export's worker thread.
                QMetaObject::invokeMethod(
                    self,
                    [self, progress] {
                        // Runs later on the controller's own thread, so listeners of
                        // exportProgress are not called from the worker.
                        if (self) {
                            emit self->exportProgress(progress);
                        }
                    },
                    Qt::QueuedConnection);
            },
            cancelled);
        const QString path = co_await exporting;
        if (self) {
            emit notice(l10n.t(QStringLiteral("products.exported_n"),
                               {{QStringLiteral("n"), QString::number(ids.size())}}) +
                            QStringLiteral(": ") + path,
                        false);
        }
    } catch (...) {
        if (self) {
            emit notice(formatApiError(std::current_exception(), l10n), true);
        }
    }
    // Reached after success and failure alike, as the catch above swallows the error; this is what
    // allows the next export.
    if (self) {
        _cancelExport.reset();
        emit changed();
    }
}

// Asks before deleting and names the stores the product is still on sale at. If the operator
// chooses to end those listings, this happens first, and the product is deleted only when every
// one of them succeeded.
QCoro::Task<> ProductListController::requestDelete(QString id, QString title) {
    const QPointer<ProductListController> self(this);
    Registry& registry = _registry;
    auto opening = registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto readingListings = db->listListings(id);
    const QList<Listing> listings = co_await readingListings;
    auto readingStores = db->listStores();
    const QList<StoreConnection> stores = co_await readingStores;
    if (!self) {
        co_return;
    }
    QStringList live;
    QStringList liveLabels;
    for (const Listing& listing : listings) {
        if (listing.live()) {
            live << listing.storeConnectionId;
            const auto store = std::find_if(stores.begin(), stores.end(), [&](const auto& s) {
                return s.id == listing.storeConnectionId;
            });
            // A listing can refer to a store that is no longer among the connections; its id then
            // stands in for the label.
            liveLabels << (store != stores.end() ? store->label : listing.storeConnectionId);
        }
    }
    auto asking = _dialogs.confirmDelete(title.isEmpty() ? id : title, liveLabels);
    const std::optional<DeleteChoice> choice = co_await asking;
    if (!self || !choice) {
        co_return;
    }
    if (choice->endListings && !live.isEmpty()) {
        const L10n l10n = registry.read(l10nProvider);
        auto openingCatalog = registry.future(catalogServiceProvider);
        const auto catalog = co_await openingCatalog;
        // Lasts to the end of this block, so it also covers the reload after a failure. When all
        // listings were ended it is released here and deleteProduct() takes a guard of its own.
        const auto owned = ownChange(self);
        auto ending = catalog->endListings(id, live);
        const QList<StorePublish> parts = co_await ending;
        QList<StorePublish> failed = parts;
        failed.removeIf([](const StorePublish& part) { return part.result.success; });
        // A listing still on sale keeps its product, so it can be ended later.
        if (!failed.isEmpty()) {
            if (self) {
                emit notice(l10n.t(QStringLiteral("products.delete_kept")) + QStringLiteral(": ") +
                                storeOutcomes(failed, l10n),
                            true);
                auto reloading = reload(false);
                co_await reloading;
            }
            co_return;
        }
    }
    if (!self) {
        co_return;
    }
    auto deleting = deleteProduct(id);
    co_await deleting;
}

// Deletes without asking; requestDelete() is the way with a question. The guard is held until the
// method's own reload is through, so the deletion does not set off a second one from the catalogue
// follower.
QCoro::Task<> ProductListController::deleteProduct(QString id) {
    const QPointer<ProductListController> self(this);
    Registry& registry = _registry;
    auto opening = registry.future(catalogServiceProvider);
    const auto catalog = co_await opening;
    const auto owned = ownChange(self);
    auto deleting = catalog->deleteProduct(id);
    co_await deleting;
    if (!self) {
        co_return;
    }
    // Done before the reload, so the deleted product is out of the selection at once and not only
    // when the new rows are in.
    if (_chosen.remove(id)) {
        _selection.removeAll(id);
    }
    auto reloading = reload(false);
    co_await reloading;
    if (self) {
        emit notice(registry.read(l10nProvider).t(QStringLiteral("products.deleted")), false);
    }
}

// Asks for the stores and then queues the selected products for them. An empty selection or a lack
// of stores is told in a notice; a batch already in progress makes the call return silently.
QCoro::Task<> ProductListController::batchPublish() {
    const QPointer<ProductListController> self(this);
    Registry& registry = _registry;
    if (_selection.isEmpty()) {
        emit notice(_t(QStringLiteral("products.publish_none")), false);
        co_return;
    }
    if (_batchProgress) {
        co_return;
    }
    auto listing = registry.future(storesProvider);
    const QList<StoreConnection> stores = co_await listing;
    if (!self) {
        co_return;
    }
    if (stores.isEmpty()) {
        emit notice(_t(QStringLiteral("products.publish_no_store")), false);
        co_return;
    }
    auto asking = _dialogs.choosePublish(int(_selection.size()), stores);
    const std::optional<BatchPublishChoice> choice = co_await asking;
    if (!self || !choice) {
        co_return;
    }
    auto running = _runBatch(selectedInListOrder(), *choice);
    co_await running;
}

// Queues the jobs and returns; it does not wait for them to be sent. From then on _onQueueEvent()
// moves the progress on, and _finishBatch() runs once the last expected job has come to something.
QCoro::Task<> ProductListController::_runBatch(QStringList ids, BatchPublishChoice choice) {
    const QPointer<ProductListController> self(this);
    Registry& registry = _registry;
    const L10n l10n = registry.read(l10nProvider);
    _batchOpen.clear();
    const QStringList stores = distinctStores(choice.storeIds);
    for (const QString& id : ids) {
        for (const QString& store : stores) {
            // Filled before the jobs are queued, because events may arrive while queueing is
            // awaited and those for unknown keys are ignored.
            _batchOpen.insert(batchKey(id, store));
        }
    }
    _batchResult = {};
    // Counts product and store pairs, not products: 3 products on 2 stores make 6.
    const int total = int(_batchOpen.size());
    _batchProgress = BatchPublishProgress{.done = 0, .total = total, .label = {}};
    emit batchProgressChanged();
    try {
        auto queueing = queueProducts(registry, ids, choice.includeVideo, choice.storeIds);
        co_await queueing;
    } catch (...) {
        if (self) {
            _batchOpen.clear();
            _batchProgress.reset();
            emit batchProgressChanged();
            emit notice(formatApiError(std::current_exception(), l10n), true);
        }
    }
}

// Stops watching the batch without cancelling any job. With _batchOpen empty, later events of
// these jobs are ignored, so no result is shown for them.
void ProductListController::hideBatch() {
    _batchOpen.clear();
    _batchProgress.reset();
    emit batchProgressChanged();
}

// Books a queue event on the running batch. A pair counts once, with its first outcome: its key is
// then removed, so a later event for the same pair, after a retry for instance, no longer changes
// the numbers.
void ProductListController::_onQueueEvent(const QueueEvent& event) {
    const QString key = batchKey(event.productId, event.storeId);
    if (!_batchProgress || !_batchOpen.contains(key)) {
        return;
    }
    const QString text = queueEventText(event, _registry.read(l10nProvider));
    switch (event.kind) {
    case QueueEvent::Kind::sending:
        // Being sent is not an outcome, so only the label changes and the pair stays open.
        _batchProgress->label = text;
        emit batchProgressChanged();
        return;
    case QueueEvent::Kind::waiting:
        // Queued behind another job: it has not come to anything yet.
        if (event.message.isEmpty()) {
            return;
        }
        ++_batchResult.waiting;
        _batchResult.problems << text;
        break;
    case QueueEvent::Kind::paused:
        ++_batchResult.waiting;
        _batchResult.problems << text;
        break;
    case QueueEvent::Kind::listed:
    case QueueEvent::Kind::ended:
        ++_batchResult.listed;
        break;
    case QueueEvent::Kind::failed:
        ++_batchResult.failed;
        _batchResult.problems << text;
        break;
    }
    _batchOpen.remove(key);
    // Derived from what is still open instead of counted up: with 6 jobs and 4 open, 2 are done.
    _batchProgress->done = _batchProgress->total - int(_batchOpen.size());
    _batchProgress->label = text;
    emit batchProgressChanged();
    if (_batchOpen.isEmpty()) {
        startTask(this, _registry, _finishBatch());
    }
}

QCoro::Task<> ProductListController::_finishBatch() {
    const QPointer<ProductListController> self(this);
    // The text is made before the dialog is awaited. Once the progress is closed a new batch may
    // start and empty _batchResult while this result is still on screen.
    const QString body = batchResultBody(_batchResult, _registry.read(l10nProvider));
    // The progress closes, then the outcome is shown.
    _batchProgress.reset();
    emit batchProgressChanged();
    auto showing = _dialogs.showPublishResult(body);
    co_await showing;
    if (self) {
        auto reloading = reload(false);
        co_await reloading;
    }
}

QCoro::Task<> ProductListController::retryJob(qint64 jobId) {
    auto retrying = retryJobs(_registry, {jobId});
    co_await retrying;
}

QCoro::Task<> ProductListController::cancelJob(qint64 jobId) {
    auto cancelling = cancelJobs(_registry, {jobId});
    co_await cancelling;
}

QCoro::Task<> ProductListController::retrySelected() {
    auto changing = _changeSelectedJobs(true);
    co_await changing;
}

QCoro::Task<> ProductListController::cancelSelected() {
    auto changing = _changeSelectedJobs(false);
    co_await changing;
}

// Retries or cancels the jobs of all selected products. They are read from the database because
// _pageJobs covers only the page on screen, while the selection can span several.
QCoro::Task<> ProductListController::_changeSelectedJobs(bool retry) {
    const QPointer<ProductListController> self(this);
    Registry& registry = _registry;
    auto opening = registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto reading = db->listJobs();
    const QList<PublishJob> jobs = co_await reading;
    if (!self) {
        co_return;
    }
    QList<qint64> chosen;
    for (const PublishJob& job : jobs) {
        // A job that is just being sent is left alone, for retrying and cancelling alike.
        if (_chosen.contains(job.productId) && job.state != JobState::sending) {
            chosen << job.id;
        }
    }
    if (chosen.isEmpty()) {
        emit notice(_t(QStringLiteral("products.jobs_none")), false);
        co_return;
    }
    auto changing = retry ? retryJobs(registry, chosen) : cancelJobs(registry, chosen);
    const qint64 changed = co_await changing;
    if (self) {
        // Reports the number the queue call returned, not the number of jobs asked for.
        emit notice(_t(retry ? QStringLiteral("products.retried_n")
                             : QStringLiteral("products.cancelled_n"),
                       {{QStringLiteral("n"), QString::number(changed)}}),
                    false);
    }
}

// Takes the selected products off sale on stores the operator picks. The listings read here decide
// which stores are offered and which products are worked on; _runEnd() then does the ending.
QCoro::Task<> ProductListController::endSelectedListings() {
    const QPointer<ProductListController> self(this);
    Registry& registry = _registry;
    if (_selection.isEmpty()) {
        emit notice(_t(QStringLiteral("products.end_none")), false);
        co_return;
    }
    // Publishing and ending share _batchProgress, so one does not start while the other shows its
    // progress.
    if (_batchProgress) {
        co_return;
    }
    const QStringList ids = selectedInListOrder();
    auto opening = registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto readingListings = db->listingsForProducts(ids);
    const QMap<QString, QList<Listing>> listings = co_await readingListings;
    auto readingStores = db->listStores();
    const QList<StoreConnection> stores = co_await readingStores;
    if (!self) {
        co_return;
    }
    // Only the stores the selection is on sale at are offered.
    QSet<QString> liveOn;
    for (const QList<Listing>& ofProduct : listings) {
        for (const Listing& listing : ofProduct) {
            if (listing.live()) {
                liveOn.insert(listing.storeConnectionId);
            }
        }
    }
    QList<StoreConnection> offered = stores;
    offered.removeIf([&](const StoreConnection& store) { return !liveOn.contains(store.id); });
    if (offered.isEmpty()) {
        emit notice(_t(QStringLiteral("products.end_not_listed")), false);
        co_return;
    }
    auto asking = _dialogs.chooseEnd(int(ids.size()), offered);
    const std::optional<QStringList> chosen = co_await asking;
    if (!self || !chosen || chosen->isEmpty()) {
        co_return;
    }
    QStringList withListings;
    for (const QString& id : ids) {
        const QList<Listing> ofProduct = listings.value(id);
        if (std::any_of(ofProduct.begin(), ofProduct.end(), [&](const Listing& listing) {
                return listing.live() && chosen->contains(listing.storeConnectionId);
            })) {
            // Products not on sale at a picked store are left out, so the progress counts real
            // work: of 10 selected with 4 on sale there, the total is 4.
            withListings << id;
        }
    }
    auto readingProducts = db->productsByIds(withListings);
    const QList<LocalProduct> products = co_await readingProducts;
    if (!self) {
        co_return;
    }
    QMap<QString, QString> titles;
    for (const LocalProduct& product : products) {
        // A blank title would leave the progress label and the result lines without a name, so the
        // id is used.
        titles.insert(product.id, product.title.trimmed().isEmpty() ? product.id : product.title);
    }
    auto running = _runEnd(withListings, *chosen, titles);
    co_await running;
}

// Ends the listings one product after another and gathers the outcome of each store for the
// result. _batchOpen plays no part here, so queue events do not touch this progress.
QCoro::Task<> ProductListController::_runEnd(QStringList ids, QStringList storeIds,
                                             QMap<QString, QString> titles) {
    const QPointer<ProductListController> self(this);
    Registry& registry = _registry;
    const L10n l10n = registry.read(l10nProvider);
    const int total = int(ids.size());
    _batchProgress = BatchPublishProgress{.done = 0, .total = total, .label = {}};
    emit batchProgressChanged();
    QList<std::pair<QString, StorePublish>> ended;
    QString failure;
    try {
        auto opening = registry.future(databaseProvider);
        AppDatabase* db = co_await opening;
        auto openingCatalog = registry.future(catalogServiceProvider);
        const auto catalog = co_await openingCatalog;
        const auto owned = ownChange(self);
        // self is tested before each round because the previous one awaited, and the body writes
        // to members straight away.
        for (int i = 0; i < total && self; ++i) {
            const QString& id = ids.at(i);
            // i is the number of products already finished, so with 4 products the bar shows 0,
            // 0.25, 0.5 and 0.75, and closes after the last.
            _batchProgress = BatchPublishProgress{i, total, titles.value(id, id)};
            emit batchProgressChanged();
            // Read again for each product, as a listing may have ended since the dialog was
            // opened.
            auto readingListings = db->listListings(id);
            const QList<Listing> listings = co_await readingListings;
            QStringList live;
            for (const Listing& listing : listings) {
                if (listing.live() && storeIds.contains(listing.storeConnectionId)) {
                    live << listing.storeConnectionId;
                }
            }
            auto ending = catalog->endListings(id, live);
            const QList<StorePublish> parts = co_await ending;
            for (const StorePublish& part : parts) {
                ended.append({titles.value(id, id), part});
            }
        }
    } catch (...) {
        // Kept as text because co_await is not allowed inside a catch handler; the notice and the
        // reload follow below.
        failure = formatApiError(std::current_exception(), l10n);
    }
    if (!self) {
        co_return;
    }
    _batchProgress.reset();
    emit batchProgressChanged();
    if (!failure.isEmpty()) {
        emit notice(failure, true);
    } else {
        auto showing = _dialogs.showEndResult(endResultBody(ended, l10n));
        co_await showing;
    }
    if (!self) {
        co_return;
    }
    // Needed after success and failure: the follower ignored the catalogue changes made under the
    // guard, and some listings may have ended before an error.
    auto reloading = reload(false);
    co_await reloading;
}

} // namespace tessivane
