#pragma once

#include "controllers/products/ProductListController.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tessivane {

class ProgressPopup;
class Registry;

// The catalogue at "/products": search and date filter, pages of 20 rows, the selection across
// pages with batch publish and ZIP export, delete, and the way to the workstation.
class ProductListScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProductListScreen(Registry& registry, QWidget* parent = nullptr);
    // Closes the screen's progress popups (they live on the window).
    ~ProductListScreen() override;

    ProductListController* controller() const { return _controller; }
    QLineEdit* searchField() const { return _search; }
    QComboBox* dateFilter() const { return _date; }
    QComboBox* listingFilter() const { return _listingFilter; }
    QCheckBox* selectAllBox() const { return _selectAll; }
    QLabel* pageInfo() const { return _pageInfo; }
    QToolButton* nextPage() const { return _next; }
    QToolButton* previousPage() const { return _previous; }
    QToolButton* exportAllButton() const { return _exportAll; }
    // The page's rows in order.
    QList<QWidget*> rows() const;

private:
    QHBoxLayout* _buildAppBar();
    QHBoxLayout* _buildFilters();
    QWidget* _buildSelectionRow();
    QWidget* _buildBody();
    QWidget* _buildPageBar();
    void _connectActions();
    void _followController();
    void _showExportProgress(const ExportProgress& progress);
    void _relabel();
    void _redraw();
    void _rebuildRows();
    void _followBatch();
    void _followExport(bool running);
    void _open(const QString& id);

    Registry& _registry;
    ProductListController* _controller;
    QLabel* _title;
    QPushButton* _selectedCount;
    QToolButton* _publishSelected;
    QToolButton* _exportSelected;
    QToolButton* _exportAll;
    QToolButton* _newProduct;
    QLineEdit* _search;
    QLabel* _dateLabel;
    QComboBox* _date;
    QComboBox* _listingFilter;
    QWidget* _selectionRow;
    QCheckBox* _selectAll;
    QPushButton* _publishSelectedText;
    QPushButton* _exportSelectedText;
    QPushButton* _endSelectedText;
    QPushButton* _retrySelectedText;
    QPushButton* _cancelSelectedText;
    QStackedWidget* _body;
    QLabel* _empty;
    QWidget* _rowsHost;
    QVBoxLayout* _rowsLayout;
    QWidget* _pageBar;
    QLabel* _pageInfo;
    QToolButton* _previous;
    QToolButton* _next;
    QPointer<ProgressPopup> _batchPopup;
    QPointer<ProgressPopup> _exportPopup;
    bool _wasExporting = false;
    // The rows shown are of this reload; a redraw without a new reload keeps them.
    QList<LocalProduct> _shownRows;
    QMap<QString, std::optional<QString>> _shownThumbnails;
    QMap<QString, QList<Listing>> _shownListings;
    QMap<QString, QList<PublishJob>> _shownJobs;
};

} // namespace tessivane
