/*
 * Builds the form for one location label and for a numbered batch, and mirrors the controller's
 * state in it. Clicks pass the raw field texts to the controller; its signals come back to the
 * _show methods, which throw away what their slot holds and build it again from the controller's
 * current values. Operations that return a task go through startTask(), the others are plain
 * calls. Batch rows are added in steps across event-loop turns, and a generation number stops the
 * steps of a batch that has since been replaced.
 */
#include "features/barcode/BarcodePrintPanel.h"

#include "controllers/barcode/BarcodePrintController.h"
#include "features/barcode/BarcodePreviewCard.h"
#include "features/barcode/SavedPathBanner.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/StartTask.h"
#include "theme/BusyOverlay.h"
#include "theme/FlowLayout.h"
#include "theme/SnackBar.h"
#include "theme/TransparentScroll.h"
#include "theme/WsPopup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tessivane {

namespace {

// Rows built per event-loop turn; every row costs a preview card with its own encoding, a button
// and a connection.
constexpr qsizetype kRowsPerStep = 25;

QPushButton* toneButton(const char* tone, const char* name) {
    auto* button = new QPushButton();
    button->setObjectName(QLatin1String(name));
    button->setProperty("tone", tone);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel* boldLabel() {
    auto* label = new QLabel();
    label->setProperty("role", "bold");
    return label;
}

// Removes and deletes whatever `slot` shows.
void clearSlot(QWidget* slot) {
    // The layout gives up each item on takeAt(), so the item and its widget must both be deleted
    // here. Deletion is immediate: don't use this on a slot whose own button may be in the middle
    // of its click, which is why _showBanner() does it differently.
    QLayout* layout = slot->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// The zero margins let a slot's content line up with the fields around it. clearSlot() and the
// _show methods rely on the layout set here.
QWidget* slotWidget() {
    auto* slot = new QWidget();
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return slot;
}

} // namespace

BarcodePrintPanel::BarcodePrintPanel(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _controller(new BarcodePrintController(registry, this))
    , _hint(new QLabel())
    , _bannerSlot(slotWidget())
    , _locationLabel(boldLabel())
    , _location(new QLineEdit())
    , _generate(toneButton("tonal", "generateLocation"))
    , _downloadLocationButton(toneButton("filled", "downloadLocation"))
    , _singleSlot(slotWidget())
    , _countLabel(boldLabel())
    , _count(new QLineEdit(QStringLiteral("100")))
    , _create(toneButton("filled", "create"))
    , _downloadAllButton(toneButton("tonal", "downloadAll"))
    , _batchCount(new QLabel())
    , _batchRows(slotWidget()) {
    _hint->setProperty("role", "hint");
    _hint->setWordWrap(true);
    _location->setObjectName(QStringLiteral("location"));
    _location->setFixedWidth(140);
    _count->setObjectName(QStringLiteral("count"));
    _count->setFixedWidth(100);
    // Merely a hint for on-screen keyboards: other characters can still be typed or pasted, and
    // createBatch() receives the text as it stands.
    _count->setInputMethodHints(Qt::ImhDigitsOnly);
    _batchCount->setObjectName(QStringLiteral("batchCount"));
    _batchCount->setProperty("role", "hint");

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 0, 8, 8);
    column->setSpacing(10);
    column->addWidget(_hint);
    column->addWidget(_bannerSlot);
    column->addWidget(_locationLabel);
    auto* locationRow = new FlowLayout();
    locationRow->addWidget(_location);
    locationRow->addWidget(_generate);
    locationRow->addWidget(_downloadLocationButton);
    column->addLayout(locationRow);
    column->addWidget(_singleSlot);
    auto* divider = new QFrame();
    divider->setObjectName(QStringLiteral("wsDivider"));
    column->addWidget(divider);
    column->addWidget(_countLabel);
    auto* countRow = new FlowLayout();
    countRow->addWidget(_count);
    countRow->addWidget(_create);
    countRow->addWidget(_downloadAllButton);
    column->addLayout(countRow);
    column->addWidget(_batchCount);
    column->addWidget(_batchRows);
    column->addStretch();

    QScrollArea* scroll = makeTransparentScroll(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // Created after the scroll area became a child of the panel, so it is stacked above it. It
    // must also exist before busyChanged is connected, since _setBusy() uses it.
    _overlay = new BusyOverlay(this);

    // Shared by Enter in the location field and the button, so both take the same path. The field
    // is read at the moment of the call, not when the connection is made.
    const auto generate = [this] { _controller->generateLocation(_location->text()); };
    connect(_location, &QLineEdit::returnPressed, this, generate);
    connect(_generate, &QPushButton::clicked, this, generate);
    connect(_downloadLocationButton, &QPushButton::clicked, this, [this] {
        startTask(this, _registry, _controller->downloadLocation(_location->text()));
    });
    // The location text goes along with the count, so the batch depends on both fields as they are
    // at the click.
    connect(_create, &QPushButton::clicked, this,
            [this] { _controller->createBatch(_location->text(), _count->text()); });
    connect(_downloadAllButton, &QPushButton::clicked, this,
            [this] { startTask(this, _registry, _controller->downloadAll(_location->text())); });
    connect(_controller, &BarcodePrintController::singleValueChanged, this,
            &BarcodePrintPanel::_showSingle);
    connect(_controller, &BarcodePrintController::batchChanged, this,
            &BarcodePrintPanel::_showBatch);
    connect(_controller, &BarcodePrintController::busyChanged, this, &BarcodePrintPanel::_setBusy);
    connect(_controller, &BarcodePrintController::savedPathChanged, this,
            &BarcodePrintPanel::_showBanner);
    connect(_controller, &BarcodePrintController::notice, this,
            [this](const QString& text, bool isError) { showSnackBar(this, text, isError); });
    // Registry::changed fires with the key of what changed; a change of any other key leaves the
    // texts alone.
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == l10nProvider.key) {
            _relabel();
        }
    });
    // Sets the first texts and, through _showBanner() and _showBatch(), brings those slots in line
    // with the controller's initial state.
    _relabel();
}

void BarcodePrintPanel::_relabel() {
    const L10n l10n = _registry.read(l10nProvider);
    _hint->setText(l10n.t(QStringLiteral("barcode.hint")));
    _locationLabel->setText(l10n.t(QStringLiteral("barcode.location_label")));
    _location->setPlaceholderText(l10n.t(QStringLiteral("barcode.location_ph")));
    _generate->setText(l10n.t(QStringLiteral("barcode.generate_location")));
    _downloadLocationButton->setText(l10n.t(QStringLiteral("barcode.download_location")));
    _countLabel->setText(l10n.t(QStringLiteral("barcode.count_label")));
    _count->setPlaceholderText(l10n.t(QStringLiteral("barcode.count_ph")));
    _create->setText(l10n.t(QStringLiteral("barcode.create")));
    _downloadAllButton->setText(l10n.t(QStringLiteral("barcode.download_all")));
    // The banner and the batch rows receive their translated texts when they are built, so a new
    // language means building them again; for a large batch the stepwise filling starts over. The
    // single preview shows only the value and can stay.
    _showBanner();
    _showBatch();
}

void BarcodePrintPanel::_setBusy(bool busy) {
    for (QPushButton* button : {_generate, _downloadLocationButton, _create, _downloadAllButton}) {
        button->setEnabled(!busy);
    }
    // Covers only the rows that exist now. Rows added by a later step read busy() themselves in
    // _addBatchRows().
    for (QPushButton* button : std::as_const(_rowButtons)) {
        button->setEnabled(!busy);
    }
    _overlay->setBusy(busy);
}

void BarcodePrintPanel::_showBanner() {
    // The old banner may be the one whose close button is being clicked: it goes once the click
    // is over.
    for (auto* old : _bannerSlot->findChildren<SavedPathBanner*>(Qt::FindDirectChildrenOnly)) {
        // Hidden at once because deletion waits for the event loop, while the new banner joins the
        // same slot below; otherwise both would show for a moment.
        old->hide();
        old->deleteLater();
    }
    const std::optional<QString>& path = _controller->savedPath();
    // With no saved path the whole slot is hidden, so it takes no room in the column.
    _bannerSlot->setVisible(path.has_value());
    if (!path) {
        return;
    }
    const L10n l10n = _registry.read(l10nProvider);
    auto* banner = new SavedPathBanner({.title = l10n.t(QStringLiteral("barcode.saved_to")),
                                        .path = *path,
                                        .copyLabel = l10n.t(QStringLiteral("barcode.copy_path")),
                                        .revealLabel = l10n.t(QStringLiteral("barcode.reveal"))});
    connect(banner, &SavedPathBanner::copyRequested, _controller,
            &BarcodePrintController::copyPath);
    connect(banner, &SavedPathBanner::revealRequested, this,
            [this] { startTask(this, _registry, _controller->revealPath()); });
    // Closing goes through the controller: the banner doesn't remove itself but disappears when
    // savedPathChanged brings the panel back to _showBanner().
    connect(banner, &SavedPathBanner::closeRequested, _controller,
            &BarcodePrintController::dismissSavedPath);
    _bannerSlot->layout()->addWidget(banner);
}

void BarcodePrintPanel::_showSingle() {
    clearSlot(_singleSlot);
    const std::optional<QString>& value = _controller->singleValue();
    _singleSlot->setVisible(value.has_value());
    if (value) {
        // slotWidget() always installs a QVBoxLayout, which makes this cast valid; it is needed
        // because QLayout::addWidget() takes no alignment.
        static_cast<QVBoxLayout*>(_singleSlot->layout())
            ->addWidget(new BarcodePreviewCard(*value, false), 0, Qt::AlignLeft);
    }
}

void BarcodePrintPanel::_showBatch() {
    // Raised before anything else, even for an empty batch, so that a step still queued for the
    // old rows finds a different number and stops.
    ++_batchGeneration;
    clearSlot(_batchRows);
    // clearSlot() has just deleted these buttons; the list must be emptied with them, or
    // _setBusy() would follow dangling pointers. It also brings shownRows() back to zero.
    _rowButtons.clear();
    const QStringList& batch = _controller->batch();
    const bool any = !batch.isEmpty();
    _downloadAllButton->setVisible(any);
    _batchCount->setVisible(any);
    _batchRows->setVisible(any);
    if (!any) {
        return;
    }
    const L10n l10n = _registry.read(l10nProvider);
    _batchCount->setText(l10n.t(QStringLiteral("barcode.batch_count"),
                                {{QStringLiteral("n"), QString::number(batch.size())}}));
    // The first step runs directly, so up to 25 rows are there as soon as this returns.
    _addBatchRows(0, _batchGeneration);
}

void BarcodePrintPanel::_addBatchRows(qsizetype from, quint64 generation) {
    // The batch was replaced after this step was queued: `from` refers to the old list, and going
    // on would mix old positions into the new rows.
    if (generation != _batchGeneration) {
        return;
    }
    const QString downloadLabel =
        _registry.read(l10nProvider).t(QStringLiteral("barcode.download"));
    const QStringList& batch = _controller->batch();
    // The end is exclusive and capped at the batch size: 60 values give the steps 0 to 25, 25 to
    // 50 and 50 to 60, and the last one queues no further step.
    const qsizetype end = std::min(batch.size(), from + kRowsPerStep);
    for (qsizetype i = from; i < end; ++i) {
        // The button's handler keeps its own copy of the value, so it doesn't depend on the
        // controller's list or on the row's index staying the same.
        const QString value = batch[i];
        auto* row = new QWidget();
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new BarcodePreviewCard(value, true), 1);
        QPushButton* download = toneButton("outlined", "downloadOne");
        download->setText(downloadLabel);
        // A step may run while an operation is under way, after _setBusy(true) has already gone
        // through the earlier rows.
        download->setEnabled(!_controller->busy());
        connect(download, &QPushButton::clicked, this,
                [this, value] { startTask(this, _registry, _controller->downloadOne(value)); });
        layout->addWidget(download);
        _rowButtons.append(download);
        _batchRows->layout()->addWidget(row);
    }
    // Large batches are shown a step at a time so the window keeps answering meanwhile.
    if (end < batch.size()) {
        // A zero timer runs once pending events have been handled. With the panel as its context,
        // the call is dropped if the popup is closed and the panel destroyed in between.
        QTimer::singleShot(0, this, [this, end, generation] { _addBatchRows(end, generation); });
    }
}

QCoro::Task<> showBarcodePrintPopup(QWidget* context, Registry& registry) {
    auto showing =
        showWsPopup(context,
                    {.title = registry.read(l10nProvider).t(QStringLiteral("barcode.title")),
                     .icon = QStringLiteral("qr_code_2"),
                     .maxWidth = 720},
                    new BarcodePrintPanel(registry));
    // Suspends until the popup closes. The panel keeps a reference to the registry, so the
    // registry must outlive the popup.
    co_await showing;
}

} // namespace tessivane
