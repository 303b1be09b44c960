/*
 * Holds the state behind the product list and changes it through database calls that run as
 * coroutines. Searching, filtering, paging and deleting each set their part of the state and then
 * go through reload(), which fetches everything anew and publishes it with one changed() signal.
 * Both exports meet in _writeZip(), where one shared flag marks the running export and carries the
 * cancel request. The controller can be destroyed while a coroutine waits, so members are touched
 * after a wait only once the QPointer to it has been checked.
 */
#include "features/products/ProductListController.h"

#include "core/ExportDirectory.h"
#include "core/FormatApiError.h"
#include "data/AppDatabase.h"
#include "data/RecordIds.h"
#include "providers/DatabaseProviders.h"
#include "providers/Registry.h"
#include "providers/SettingsProviders.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>

namespace tessivane {

ProductListController::ProductListController(Registry& registry, QObject* parent)
    : QObject(parent)
    , _registry(registry) {}

// Rounds up by adding pageSize - 1 before dividing: 41 products give 60 / 20 = 3 pages. Zero
// products give 19 / 20 = 0, which the maximum lifts to 1, so a page index can always be clamped
// to 0.
int ProductListController::pageCountFor(qint64 total) {
    return int(std::max<qint64>(1, (total + pageSize - 1) / pageSize));
}

int ProductListController::pages() const {
    return pageCountFor(_total);
}

ProductListController::SelectionState ProductListController::selectionState() const {
    if (_selection.isEmpty()) {
        return SelectionState::none;
    }
    // Asked on every redraw: one pass with a set, even with 100 000 products selected.
    const QSet<QString> chosen(_selection.begin(), _selection.end());
    const bool every = std::all_of(_allFiltered.begin(), _allFiltered.end(),
                                   [&](const QString& id) { return chosen.contains(id); });
    // With an empty list all_of is true, hence the second test: a selection over an empty list
    // counts as some, not all.
    return every && !_allFiltered.isEmpty() ? SelectionState::all : SelectionState::some;
}

// _selection is in the order of ticking, so the result is built by walking _allFiltered instead.
// Selected ids outside the current filter drop out.
QStringList ProductListController::selectedInListOrder() const {
    const QSet<QString> chosen(_selection.begin(), _selection.end());
    QStringList ordered;
    for (const QString& id : _allFiltered) {
        if (chosen.contains(id)) {
            ordered.append(id);
        }
    }
    return ordered;
}

// Several reloads may overlap; each takes a new generation number and only the latest may store
// its result. The registry reference, query and date bound are copied before the first wait, so
// the three queries share one filter and need no member.
QCoro::Task<> ProductListController::reload(bool clearSelection) {
    const QPointer<ProductListController> self(this);
    Registry& registry = _registry;
    const int generation = ++_reloads;
    _loading = true;
    emit changed();
    const std::optional<QString> query = _query;
    const std::optional<qint64> bound = updatedAfterMs(_dateFilter, QDateTime::currentDateTime());
    auto opening = registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto counting = db->countProducts(query, bound);
    const qint64 total = co_await counting;
    if (!self) {
        co_return;
    }
    // The list may have shrunk since _page was set: on page index 1 of 21 products, deleting one
    // leaves 20, so the index falls back to 0.
    const int page = std::clamp(_page, 0, pageCountFor(total) - 1);
    auto listingIds = db->listProductIds(query, bound);
    auto listingPage = db->listProducts(
        query, {.limit = pageSize, .offset = qint64(page) * pageSize, .updatedAfterMs = bound});
    const QStringList ids = co_await listingIds;
    const QList<LocalProduct> rows = co_await listingPage;
    auto thumbing = db->thumbPathsFor(idsOf(rows));
    const auto thumbnails = co_await thumbing;
    // A newer reload owns the screen.
    if (!self || generation != _reloads) {
        co_return;
    }
    // From here to the signal nothing waits, so listeners never see the rows of one reload with
    // the total of another.
    _page = page;
    _total = total;
    _allFiltered = ids;
    _pageRows = rows;
    _thumbnails = thumbnails;
    _loading = false;
    if (clearSelection) {
        _selection.clear();
    } else {
        // A kept selection loses the ids that are no longer in the filtered list, such as a
        // deleted product.
        const QSet<QString> present(ids.begin(), ids.end());
        _selection.removeIf([&](const QString& id) { return !present.contains(id); });
    }
    emit changed();
}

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

QCoro::Task<> ProductListController::goToPage(int page) {
    // Clamped against the last known total; reload() clamps again with the fresh count.
    _page = std::clamp(page, 0, pages() - 1);
    auto reloading = reload(false);
    co_await reloading;
}

void ProductListController::toggleSelect(const QString& id, bool selected) {
    // Removing first keeps each id at most once, even when it is selected twice in a row.
    _selection.removeAll(id);
    if (selected) {
        _selection.append(id);
    }
    emit changed();
}

void ProductListController::clearSelection() {
    _selection.clear();
    emit changed();
}

void ProductListController::selectAllFiltered() {
    _selection = _allFiltered;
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

// Only raises the flag. exporting() stays true until _writeZip() ends and drops it.
void ProductListController::cancelExport() {
    if (_cancelExport) {
        _cancelExport->store(true);
    }
}

QCoro::Task<> ProductListController::_writeZip(QStringList ids) {
    const QPointer<ProductListController> self(this);
    Registry& registry = _registry;
    const L10n l10n = registry.read(l10nProvider);
    if (ids.isEmpty()) {
        emit notice(l10n.t(QStringLiteral("products.export_none")), false);
        co_return;
    }
    // A set flag means an export is running, so a second request ends here without a notice.
    if (_cancelExport) {
        co_return;
    }
    // Shared with the export, so the flag outlives this controller if it is destroyed meanwhile.
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    _cancelExport = cancelled;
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
    // Reached after success and failure alike; without the reset no later export could start.
    if (self) {
        _cancelExport.reset();
        emit changed();
    }
}

QCoro::Task<> ProductListController::deleteProduct(QString id) {
    const QPointer<ProductListController> self(this);
    Registry& registry = _registry;
    auto opening = registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto deleting = db->deleteProduct(id);
    co_await deleting;
    if (!self) {
        co_return;
    }
    _selection.removeAll(id);
    // Drops the cached results for the current search and for the unfiltered list, as both may
    // hold the deleted product.
    registry.invalidate(productsProvider(_query));
    registry.invalidate(productsProvider(std::nullopt));
    auto reloading = reload(false);
    co_await reloading;
    if (self) {
        emit notice(registry.read(l10nProvider).t(QStringLiteral("products.deleted")), false);
    }
}

} // namespace tessivane
