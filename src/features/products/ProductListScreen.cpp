/*
 * Shows the product list as one card and turns the operator's clicks into calls on a
 * ProductListController. Control runs in a circle: an action calls the controller, through
 * startTask when it takes time, and the controller's changed signal leads to _redraw, which reads
 * everything back from its getters. The rows are built anew only when the data behind them differs
 * from the copies kept in the _shown members; otherwise just their ticks are set. Batch publishing
 * and export each have a popup that opens and closes by following the controller's state. The
 * constructor builds the parts, connects them, writes the texts and leaves the first reload to the
 * event loop.
 */
#include "features/products/ProductListScreen.h"

#include "core/Router.h"
#include "features/products/widgets/ProductListDialogs.h"
#include "features/products/widgets/ProductRow.h"
#include "features/products/widgets/ProgressPopup.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/RouterProvider.h"
#include "providers/StartTask.h"
#include "theme/Buttons.h"
#include "theme/CardShadow.h"
#include "theme/Icons.h"
#include "theme/SnackBar.h"
#include "theme/Spinner.h"
#include "theme/TransparentScroll.h"
#include "theme/WorkstationTheme.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessivane {

namespace {

// Shared by the date and the listing filter. A fixed width keeps the row from shifting when the
// texts change with the language.
constexpr int kDateFilterWidth = 140;

// Makes a new line for each call, since a widget can stand in one place only. It has no parent
// until a layout takes it.
QFrame* divider() {
    auto* line = new QFrame();
    line->setObjectName(QStringLiteral("wsDivider"));
    return line;
}

QString dataSize(qint64 bytes) {
    return QLocale(QLocale::English)
        .formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

// The controller is a child of the screen and goes with it. The widgets get their parents when the
// layouts take them. _rowsLayout is built on _rowsHost, so _rowsHost has to be declared before it
// in the class.
ProductListScreen::ProductListScreen(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _controller(new ProductListController(registry, this))
    , _title(new QLabel())
    , _selectedCount(makeToneButton("text", QStringLiteral("productsSelectedCount")))
    , _publishSelected(makeIconButton(QStringLiteral("cloud_upload"), colors::primary,
                                      QStringLiteral("productsPublishSelected"), 22))
    , _exportSelected(makeIconButton(QStringLiteral("checklist"), colors::primary,
                                     QStringLiteral("productsExportSelected"), 22))
    , _exportAll(makeIconButton(QStringLiteral("download"), colors::primary,
                                QStringLiteral("productsExportAll"), 22))
    , _newProduct(
          makeIconButton(QStringLiteral("add"), colors::primary, QStringLiteral("productsNew"), 22))
    , _search(new QLineEdit())
    , _dateLabel(new QLabel())
    , _date(new QComboBox())
    , _listingFilter(new QComboBox())
    , _selectionRow(new QWidget())
    , _selectAll(new QCheckBox())
    , _publishSelectedText(makeToneButton("text", QStringLiteral("productsPublishSelectedText")))
    , _exportSelectedText(makeToneButton("text", QStringLiteral("productsExportSelectedText")))
    , _endSelectedText(makeToneButton("text", QStringLiteral("productsEndSelectedText")))
    , _retrySelectedText(makeToneButton("text", QStringLiteral("productsRetrySelectedText")))
    , _cancelSelectedText(makeToneButton("text", QStringLiteral("productsCancelSelectedText")))
    , _body(new QStackedWidget())
    , _empty(new QLabel())
    , _rowsHost(new QWidget())
    , _rowsLayout(new QVBoxLayout(_rowsHost))
    , _pageBar(new QWidget())
    , _pageInfo(new QLabel())
    , _previous(makeIconButton(QStringLiteral("chevron_left"), colors::text,
                               QStringLiteral("productsPreviousPage")))
    , _next(makeIconButton(QStringLiteral("chevron_right"), colors::text,
                           QStringLiteral("productsNextPage"))) {
    setObjectName(QStringLiteral("productListScreen"));
    auto* card = new QFrame();
    card->setObjectName(QStringLiteral("wsCard"));
    applyCardShadow(card, 20, 4, 50);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 14, 20, 12);
    column->setSpacing(10);
    column->addLayout(_buildAppBar());
    column->addLayout(_buildFilters());
    column->addWidget(_buildSelectionRow());
    column->addWidget(divider());
    // The body alone has a stretch factor, so it takes the spare height and the page bar stays at
    // the bottom.
    column->addWidget(_buildBody(), 1);
    column->addWidget(_buildPageBar());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->addWidget(card);
    _connectActions();
    _followController();
    // Fills in the texts and, through _redraw, draws the first state. The controller starts out
    // loading, so that is the spinner.
    _relabel();
    // The first reload runs once the page is on screen.
    QTimer::singleShot(0, this, [this] { startTask(this, _registry, _controller->reload()); });
}

QHBoxLayout* ProductListScreen::_buildAppBar() {
    auto* appBar = new QHBoxLayout();
    _title->setObjectName(QStringLiteral("productsTitle"));
    _title->setProperty("role", "pageTitle");
    appBar->addWidget(_title);
    appBar->addStretch(1);
    // The element type is spelled out because the list mixes push buttons and tool buttons, from
    // which no common type can be deduced.
    for (QWidget* action : std::initializer_list<QWidget*>{
             _selectedCount, _publishSelected, _exportSelected, _exportAll, _newProduct}) {
        appBar->addWidget(action);
    }
    return appBar;
}

// Builds the search field and the two filter boxes. A search runs on Enter or on the clear icon,
// not on each key, so typing alone does not reload the list.
QHBoxLayout* ProductListScreen::_buildFilters() {
    auto* filters = new QHBoxLayout();
    filters->setSpacing(12);
    _search->setObjectName(QStringLiteral("productsSearch"));
    _search->addAction(themedIcon(QStringLiteral("search"), colors::muted),
                       QLineEdit::LeadingPosition);
    QAction* clear = _search->addAction(themedIcon(QStringLiteral("close"), colors::muted),
                                        QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("productsSearchClear"));
    connect(clear, &QAction::triggered, this, [this] {
        // Emptying the field does not count as Enter, so the search without a text has to be
        // started by hand.
        _search->clear();
        startTask(this, _registry, _controller->search(QString()));
    });
    connect(_search, &QLineEdit::returnPressed, this,
            [this] { startTask(this, _registry, _controller->search(_search->text())); });
    filters->addWidget(_search, 1);
    _dateLabel->setProperty("role", "fieldLabel");
    filters->addWidget(_dateLabel);
    _date->setObjectName(QStringLiteral("productsDateFilter"));
    _date->setFixedWidth(kDateFilterWidth);
    // Each item carries its filter value as data and has no text yet. _relabel writes the texts by
    // position, so this order must match its dateKeys.
    for (DateFilter filter :
         {DateFilter::all, DateFilter::today, DateFilter::days7, DateFilter::days30}) {
        _date->addItem(QString(), int(filter));
    }
    // activated fires only for the operator's choice, so code that changes the box starts no
    // reload.
    connect(_date, &QComboBox::activated, this, [this](int index) {
        startTask(this, _registry,
                  _controller->setDateFilter(DateFilter(_date->itemData(index).toInt())));
    });
    filters->addWidget(_date);
    _listingFilter->setObjectName(QStringLiteral("productsListingFilter"));
    _listingFilter->setFixedWidth(kDateFilterWidth);
    // As with the dates, the order must match listingKeys in _relabel.
    for (ListingFilter filter :
         {ListingFilter::any, ListingFilter::waiting, ListingFilter::failed}) {
        _listingFilter->addItem(QString(), int(filter));
    }
    connect(_listingFilter, &QComboBox::activated, this, [this](int index) {
        startTask(
            this, _registry,
            _controller->setListingFilter(ListingFilter(_listingFilter->itemData(index).toInt())));
    });
    filters->addWidget(_listingFilter);
    return filters;
}

QWidget* ProductListScreen::_buildSelectionRow() {
    auto* selection = new QHBoxLayout(_selectionRow);
    selection->setContentsMargins(8, 0, 0, 0);
    _selectAll->setObjectName(QStringLiteral("productsSelectAll"));
    // The third state is needed to show that only part of the filtered products is selected.
    _selectAll->setTristate(true);
    // clicked comes from the operator only, so the setCheckState call in _redraw does not end up
    // here. By now the box has already moved to its next state by itself, which says nothing about
    // the selection, so the controller is asked instead. With nothing selected all filtered
    // products are selected; otherwise the selection is emptied.
    connect(_selectAll, &QCheckBox::clicked, this, [this] {
        if (_controller->selectionState() == ProductListController::SelectionState::none) {
            _controller->selectAllFiltered();
        } else {
            _controller->clearSelection();
        }
    });
    selection->addWidget(_selectAll);
    selection->addStretch(1);
    selection->addWidget(_publishSelectedText);
    selection->addWidget(_exportSelectedText);
    selection->addWidget(_endSelectedText);
    selection->addWidget(_retrySelectedText);
    selection->addWidget(_cancelSelectedText);
    return _selectionRow;
}

// The order of the pages is fixed: 0 is the spinner, 1 the empty text and 2 the rows. _redraw
// picks them by these numbers.
QWidget* ProductListScreen::_buildBody() {
    // The spinner, the empty text or the rows.
    auto* spinnerPage = new QWidget();
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    auto* spinner = new Spinner(36, 3.5);
    spinner->setObjectName(QStringLiteral("productsSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    _body->addWidget(spinnerPage);
    _empty->setObjectName(QStringLiteral("productsEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setProperty("role", "hint");
    _body->addWidget(_empty);
    _rowsLayout->setContentsMargins(0, 0, 0, 0);
    _rowsLayout->setSpacing(0);
    QScrollArea* scroll = makeTransparentScroll(_rowsHost);
    scroll->setObjectName(QStringLiteral("productsRows"));
    _rowsHost->setAttribute(Qt::WA_TranslucentBackground);
    _body->addWidget(scroll);
    return _body;
}

// Builds the bar with the page text and the two arrows. The arrows do not check the range
// themselves: _redraw disables them on the first and the last page.
QWidget* ProductListScreen::_buildPageBar() {
    auto* pages = new QHBoxLayout(_pageBar);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->addStretch(1);
    _pageInfo->setObjectName(QStringLiteral("productsPageInfo"));
    pages->addWidget(_pageInfo);
    pages->addWidget(_previous);
    pages->addWidget(_next);
    // The page is read at the time of the click, so the step starts from the page the controller
    // is on then.
    connect(_previous, &QToolButton::clicked, this,
            [this] { startTask(this, _registry, _controller->goToPage(_controller->page() - 1)); });
    connect(_next, &QToolButton::clicked, this,
            [this] { startTask(this, _registry, _controller->goToPage(_controller->page() + 1)); });
    return _pageBar;
}

// Connects the buttons of the app bar and the selection row. Publish and export of the selection
// exist twice, as an icon and as a text button, and share one lambda each so that both do the
// same.
void ProductListScreen::_connectActions() {
    connect(_selectedCount, &QPushButton::clicked, _controller,
            &ProductListController::clearSelection);
    // Both connections get their own copy of the lambda, so it does not matter that this local
    // ends with the method.
    const auto publish = [this] { startTask(this, _registry, _controller->batchPublish()); };
    const auto exportSelection = [this] {
        startTask(this, _registry, _controller->exportSelected());
    };
    connect(_publishSelected, &QToolButton::clicked, this, publish);
    connect(_publishSelectedText, &QPushButton::clicked, this, publish);
    connect(_exportSelected, &QToolButton::clicked, this, exportSelection);
    connect(_exportSelectedText, &QPushButton::clicked, this, exportSelection);
    connect(_endSelectedText, &QPushButton::clicked, this,
            [this] { startTask(this, _registry, _controller->endSelectedListings()); });
    connect(_retrySelectedText, &QPushButton::clicked, this,
            [this] { startTask(this, _registry, _controller->retrySelected()); });
    connect(_cancelSelectedText, &QPushButton::clicked, this,
            [this] { startTask(this, _registry, _controller->cancelSelected()); });
    connect(_exportAll, &QToolButton::clicked, this,
            [this] { startTask(this, _registry, _controller->exportAllFiltered()); });
    connect(_newProduct, &QToolButton::clicked, this,
            [this] { _registry.read(routerProvider)->go(QStringLiteral("/")); });
}

// Connects the controller's signals to the methods that show them. Batch progress and export
// progress have signals of their own, so a step forward updates just the popup and not the whole
// list.
void ProductListScreen::_followController() {
    connect(_controller, &ProductListController::changed, this, &ProductListScreen::_redraw);
    connect(_controller, &ProductListController::notice, this,
            [this](const QString& text, bool isError) { showSnackBar(this, text, isError); });
    connect(_controller, &ProductListController::batchProgressChanged, this,
            &ProductListScreen::_followBatch);
    connect(_controller, &ProductListController::exportProgress, this,
            &ProductListScreen::_showExportProgress);
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == l10nProvider.key) {
            _relabel();
        }
    });
}

// Updates the export popup, which _followExport opens. Progress that arrives while there is no
// popup is dropped.
void ProductListScreen::_showExportProgress(const ExportProgress& progress) {
    if (!_exportPopup) {
        return;
    }
    const L10n l10n = _registry.read(l10nProvider);
    // The bar follows bytes, not files: 50 of 200 bytes give 0.25. A total of zero gives 0.0 and
    // avoids dividing by it.
    _exportPopup->setProgress(
        l10n.t(QStringLiteral("products.export_running"),
               {{QStringLiteral("files"), QString::number(progress.files)},
                {QStringLiteral("total"), QString::number(progress.totalFiles)},
                {QStringLiteral("size"), dataSize(progress.bytes)},
                {QStringLiteral("total_size"), dataSize(progress.totalBytes)}}),
        QString(),
        progress.totalBytes > 0 ? double(progress.bytes) / double(progress.totalBytes) : 0.0);
}

// Finishes the popups that are still open when the screen goes. Either may be missing, hence the
// test. The controller is a child and is deleted only after this body, so it still exists here.
ProductListScreen::~ProductListScreen() {
    for (ProgressPopup* popup : {_batchPopup.data(), _exportPopup.data()}) {
        if (popup != nullptr) {
            popup->finish();
        }
    }
}

// Picks the product rows out of the layout, which also holds dividers and a closing stretch. Three
// rows make six items: three rows, two dividers and the stretch. The cast gives null for a
// divider, and also for the stretch, which has no widget.
QList<QWidget*> ProductListScreen::rows() const {
    QList<QWidget*> found;
    for (int i = 0; i < _rowsLayout->count(); ++i) {
        if (auto* row = qobject_cast<ProductRow*>(_rowsLayout->itemAt(i)->widget())) {
            found.append(row);
        }
    }
    return found;
}

void ProductListScreen::_relabel() {
    const L10n l10n = _registry.read(l10nProvider);
    // The dialogs are made with the texts of one language, so the controller gets new ones after
    // each change.
    _controller->setDialogs(productListDialogs(this, l10n));
    _title->setText(l10n.t(QStringLiteral("products.title")));
    _search->setPlaceholderText(l10n.t(QStringLiteral("products.search")));
    _dateLabel->setText(l10n.t(QStringLiteral("products.date_filter")));
    // Indexed by position in the date box, so there must be a key for each item, in the order
    // _buildFilters adds them: all, today, 7 days, 30 days.
    const char* dateKeys[] = {"products.date_all", "products.date_today", "products.date_7d",
                              "products.date_30d"};
    for (int i = 0; i < _date->count(); ++i) {
        _date->setItemText(i, l10n.t(QString::fromLatin1(dateKeys[i])));
    }
    // The same holds here: any, waiting, failed.
    const char* listingKeys[] = {"products.filter_listings_all", "products.filter_waiting",
                                 "products.filter_failed"};
    for (int i = 0; i < _listingFilter->count(); ++i) {
        _listingFilter->setItemText(i, l10n.t(QString::fromLatin1(listingKeys[i])));
    }
    _listingFilter->setAccessibleName(l10n.t(QStringLiteral("products.filter_listings")));
    _exportAll->setToolTip(l10n.t(QStringLiteral("products.export")));
    _newProduct->setToolTip(l10n.t(QStringLiteral("products.new")));
    _empty->setText(l10n.t(QStringLiteral("products.empty")));
    // The rows carry texts too.
    _shownRows.clear();
    // With _shownRows emptied, _rebuildRows finds a difference from the controller's rows and
    // builds them again in the new language.
    _redraw();
}

// Brings everything that depends on the list's state up to date, whatever has changed. It runs on
// each changed signal and after a relabel, and reads the controller only through a const
// reference.
void ProductListScreen::_redraw() {
    const L10n l10n = _registry.read(l10nProvider);
    const ProductListController& list = *_controller;
    const QString count = QString::number(list.selection().size());
    const bool selecting = !list.selection().isEmpty();
    _selectedCount->setVisible(selecting);
    _selectedCount->setText(
        l10n.t(QStringLiteral("products.selected_n"), {{QStringLiteral("n"), count}}));
    // The icon buttons stay in place without a selection and change just their tooltip, while the
    // text buttons further down are hidden.
    _publishSelected->setToolTip(selecting ? l10n.t(QStringLiteral("products.publish_selected_n"),
                                                    {{QStringLiteral("n"), count}})
                                           : l10n.t(QStringLiteral("products.publish_selected")));
    _exportSelected->setToolTip(selecting ? l10n.t(QStringLiteral("products.export_selected_n"),
                                                   {{QStringLiteral("n"), count}})
                                          : l10n.t(QStringLiteral("products.export_selected")));
    _exportAll->setEnabled(!list.allFiltered().isEmpty());

    const auto state = list.selectionState();
    _selectionRow->setVisible(!list.allFiltered().isEmpty());
    // All gives a tick, none an empty box, and a partial selection the middle state.
    _selectAll->setCheckState(state == ProductListController::SelectionState::all ? Qt::Checked
                              : state == ProductListController::SelectionState::none
                                  ? Qt::Unchecked
                                  : Qt::PartiallyChecked);
    _selectAll->setText(state == ProductListController::SelectionState::all
                            ? l10n.t(QStringLiteral("products.clear_selection"))
                            : l10n.t(QStringLiteral("products.select_all")));
    _publishSelectedText->setVisible(selecting);
    _exportSelectedText->setVisible(selecting);
    _endSelectedText->setVisible(selecting);
    _retrySelectedText->setVisible(selecting);
    _cancelSelectedText->setVisible(selecting);
    _retrySelectedText->setText(l10n.t(QStringLiteral("products.retry_selected")));
    _cancelSelectedText->setText(l10n.t(QStringLiteral("products.cancel_selected")));
    _endSelectedText->setText(
        l10n.t(QStringLiteral("products.end_selected_n"), {{QStringLiteral("n"), count}}));
    _publishSelectedText->setText(
        l10n.t(QStringLiteral("products.publish_selected_n"), {{QStringLiteral("n"), count}}));
    _exportSelectedText->setText(
        l10n.t(QStringLiteral("products.export_selected_n"), {{QStringLiteral("n"), count}}));

    // Loading comes first, so the empty text does not appear while it is still open whether there
    // are products.
    _body->setCurrentIndex(list.loading() ? 0 : list.pageRows().isEmpty() ? 1 : 2);
    _rebuildRows();

    _pageBar->setVisible(list.total() > 0);
    // Pages count from 0 inside and from 1 on screen: page 0 of 3 is shown as 1 of 3.
    _pageInfo->setText(l10n.t(QStringLiteral("products.page_info"),
                              {{QStringLiteral("page"), QString::number(list.page() + 1)},
                               {QStringLiteral("pages"), QString::number(list.pages())},
                               {QStringLiteral("total"), QString::number(list.total())}}));
    _previous->setEnabled(list.page() > 0);
    // With 3 pages the last one is 2, so the arrow works on pages 0 and 1.
    _next->setEnabled(list.page() < list.pages() - 1);
    _followExport(list.exporting());
}

// Brings the rows in line with the page. If products, thumbnails, listings and jobs all equal the
// copies from the last build, the widgets stay and just their ticks are set. A tick thus costs
// little, and the row that reported it is not deleted by the redraw that follows from it.
void ProductListScreen::_rebuildRows() {
    const ProductListController& list = *_controller;
    if (list.pageRows() == _shownRows && list.thumbnails() == _shownThumbnails &&
        list.pageListings() == _shownListings && list.pageJobs() == _shownJobs) {
        for (QWidget* widget : rows()) {
            // The plain cast holds because rows() returns nothing but product rows.
            auto* row = static_cast<ProductRow*>(widget);
            row->setSelected(list.isSelected(row->property("productId").toString()));
        }
        return;
    }
    // The copies are taken before building, since the rows below are made from them and the next
    // call compares against them.
    _shownRows = list.pageRows();
    _shownThumbnails = list.thumbnails();
    _shownListings = list.pageListings();
    _shownJobs = list.pageJobs();
    // takeAt gives null once the layout is empty, which ends the loop. It removes dividers and the
    // closing stretch as well; the stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = _rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const L10n l10n = _registry.read(l10nProvider);
    for (const LocalProduct& product : _shownRows) {
        // A divider goes in front of each row but the first, so none is left at the end.
        if (_rowsLayout->count() > 0) {
            _rowsLayout->addWidget(divider());
        }
        // A product without an entry in one of the maps gets that map's default value, such as no
        // thumbnail.
        auto* row = new ProductRow(product, _shownThumbnails.value(product.id),
                                   list.isSelected(product.id), _shownListings.value(product.id),
                                   _shownJobs.value(product.id), list.stores(), l10n);
        // The fast path above reads this id to find out whether the row is selected.
        row->setProperty("productId", product.id);
        // The lambdas below need their own copies: product refers into _shownRows, which the next
        // rebuild replaces.
        const QString id = product.id;
        const QString title = product.title;
        connect(row, &ProductRow::toggled, _controller,
                [this, id](bool on) { _controller->toggleSelect(id, on); });
        connect(row, &ProductRow::openRequested, this, [this, id] { _open(id); });
        connect(row, &ProductRow::retryRequested, this,
                [this](qint64 job) { startTask(this, _registry, _controller->retryJob(job)); });
        connect(row, &ProductRow::cancelRequested, this,
                [this](qint64 job) { startTask(this, _registry, _controller->cancelJob(job)); });
        connect(row, &ProductRow::deleteRequested, this, [this, id, title] {
            startTask(this, _registry, _controller->requestDelete(id, title));
        });
        _rowsLayout->addWidget(row);
    }
    // Pushes the rows of a short page to the top. The next rebuild removes it with the rest.
    _rowsLayout->addStretch(1);
}

// Follows the batch through an optional value. While there is progress, the popup is opened if
// needed and updated; when there is none, the popup is finished.
void ProductListScreen::_followBatch() {
    const auto& progress = _controller->batchProgress();
    if (!progress) {
        if (_batchPopup) {
            _batchPopup->finish();
        }
        return;
    }
    const L10n l10n = _registry.read(l10nProvider);
    if (!_batchPopup) {
        // The jobs go on without the popup: the list shows where each stands.
        _batchPopup = ProgressPopup::open(this, l10n.t(QStringLiteral("products.publish_title")),
                                          l10n.t(QStringLiteral("products.publish_hide")));
        connect(_batchPopup, &ProgressPopup::cancelRequested, _controller,
                &ProductListController::hideBatch);
    }
    // The text gives the jobs done and the total, the label comes below as the detail, and
    // fraction sets the bar.
    _batchPopup->setProgress(l10n.t(QStringLiteral("products.publish_running"),
                                    {{QStringLiteral("done"), QString::number(progress->done)},
                                     {QStringLiteral("total"), QString::number(progress->total)}}),
                             progress->label, progress->fraction());
}

// Turns a lasting state into single events. It is called on each redraw, but acts only when the
// value differs from the last one: for false, true, true, false it opens the popup at the second
// call, does nothing at the third and finishes at the fourth.
void ProductListScreen::_followExport(bool running) {
    if (running == _wasExporting) {
        return;
    }
    // Stored before the popup opens, so a redraw that happens meanwhile does not open a second
    // one.
    _wasExporting = running;
    if (!running) {
        if (_exportPopup) {
            _exportPopup->finish();
        }
        return;
    }
    const L10n l10n = _registry.read(l10nProvider);
    _exportPopup = ProgressPopup::open(this, l10n.t(QStringLiteral("products.export")),
                                       l10n.t(QStringLiteral("ws.warn_cancel")));
    // Shows how many products are to be exported, with the bar at 0, until the first
    // exportProgress signal replaces the text.
    _exportPopup->setProgress(
        l10n.t(QStringLiteral("products.export_preparing"),
               {{QStringLiteral("n"), QString::number(_controller->exportCount())}}),
        QString(), 0);
    // Cancelling only tells the controller. The popup is finished from here once exporting turns
    // false and a redraw follows.
    connect(_exportPopup, &ProgressPopup::cancelRequested, _controller,
            &ProductListController::cancelExport);
}

// Opens a product by passing its id in the query of the route: the id p1 leads to "/?id=p1".
void ProductListScreen::_open(const QString& id) {
    _registry.read(routerProvider)->go(QStringLiteral("/?id=") + id);
}

} // namespace tessivane
