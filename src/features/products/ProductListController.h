#pragma once

#include "core/DateFilter.h"
#include "data/LocalProduct.h"
#include "services/CatalogExport.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

namespace tessivane {

class Registry;

// The product list without widgets: search and date filter, pages of 20, the selection across
// pages, export and delete. It keeps only the ids of everything filtered (newest change
// first) and the records of the page shown, so a catalogue of 100 000 products reloads fast.
class ProductListController : public QObject {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;
    enum class SelectionState { none, some, all };

    explicit ProductListController(Registry& registry, QObject* parent = nullptr);

    // Pages for that many products: at least one.
    static int pageCountFor(qint64 total);

    const std::optional<QString>& query() const { return _query; }
    DateFilter dateFilter() const { return _dateFilter; }
    int page() const { return _page; }
    int pages() const;
    qint64 total() const { return _total; }
    const QStringList& allFiltered() const { return _allFiltered; }
    const QList<LocalProduct>& pageRows() const { return _pageRows; }
    const QMap<QString, std::optional<QString>>& thumbnails() const { return _thumbnails; }
    bool loading() const { return _loading; }
    const QStringList& selection() const { return _selection; }
    SelectionState selectionState() const;
    // The selected ids in the list's order (newest change first).
    QStringList selectedInListOrder() const;
    bool exporting() const { return _cancelExport != nullptr; }

    QCoro::Task<> reload(bool clearSelection = false);
    // Enter in the search field: the trimmed text (none when empty), page 1, selection emptied.
    QCoro::Task<> search(QString text);
    QCoro::Task<> setDateFilter(DateFilter filter);
    QCoro::Task<> goToPage(int page);
    void toggleSelect(const QString& id, bool selected);
    void clearSelection();
    void selectAllFiltered();

    // Exports the selection (or, with none, says so), or everything filtered.
    QCoro::Task<> exportSelected();
    QCoro::Task<> exportAllFiltered();
    void cancelExport();
    QCoro::Task<> deleteProduct(QString id);

signals:
    void changed();
    void exportProgress(const tessivane::ExportProgress& progress);
    // A short outcome for the operator; `isError` notices are red.
    void notice(const QString& text, bool isError);

private:
    QCoro::Task<> _writeZip(QStringList ids);

    Registry& _registry;
    std::optional<QString> _query;
    DateFilter _dateFilter = DateFilter::all;
    int _page = 0;
    qint64 _total = 0;
    QStringList _allFiltered;
    QList<LocalProduct> _pageRows;
    QMap<QString, std::optional<QString>> _thumbnails;
    bool _loading = true;
    QStringList _selection;
    int _reloads = 0;
    std::shared_ptr<std::atomic_bool> _cancelExport;
};

} // namespace tessivane
