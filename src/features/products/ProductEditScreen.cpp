/*
 * Builds the product form as one card in a scroll area and keeps it in step with a
 * ProductEditController. What the operator types or picks goes to the controller, whose signals
 * bring the result back: stateChanged redraws, fieldsWritten copies texts into the inputs and
 * mediaChanged rebuilds the photo strip. Work that takes time is a coroutine handed to startTask.
 * The screen holds two facts of its own, the known stores and the listed ports, which _redraw
 * combines with the controller's state. Signals are connected before the first fill, and loading
 * the product starts last, so that its results find listeners.
 */
#include "features/products/ProductEditScreen.h"

#include "core/DecimalText.h"
#include "features/products/widgets/ListingRows.h"
#include "features/products/widgets/ProductThumb.h"
#include "features/shared/EditConflictDialog.h"
#include "features/shared/FieldInputs.h"
#include "features/shared/MediaFilePicker.h"
#include "features/shared/StoreChecks.h"
#include "providers/DatabaseProviders.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/StartTask.h"
#include "theme/Buttons.h"
#include "theme/CardShadow.h"
#include "theme/Icons.h"
#include "theme/SnackBar.h"
#include "theme/Spinner.h"
#include "theme/TransparentScroll.h"
#include "theme/WorkstationTheme.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tessivane {

namespace {

// One tile of 96 plus the strip layout's margins of 2 above and 2 below makes 100. The scroll area
// adds 12 to this, so it is 112 pixels high; a change to the tile size or the margins has to be
// carried over here.
constexpr int kStripHeight = 100;
constexpr int kStripTile = 96;

} // namespace

// The controller is a child of the screen and goes with it. The widgets are made without a parent
// and get one when a layout or scroll area takes them. _stripLayout is built on _strip, so _strip
// has to stay declared before it in the class: members are initialised in declaration order,
// whatever the order written here.
ProductEditScreen::ProductEditScreen(Registry& registry, std::optional<QString> id, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _controller(new ProductEditController(registry, std::move(id), this))
    , _form(new QWidget())
    , _title(new QLabel())
    , _spinner(new Spinner(18, 2.5))
    , _busyLabel(new QLabel())
    , _photo(makeToneButton("filled", QStringLiteral("editPhoto")))
    , _ai(makeToneButton("outlined", QStringLiteral("editAi")))
    , _tryOn(makeToneButton("outlined", QStringLiteral("editTryOn")))
    , _strip(new QWidget())
    , _stripLayout(new QHBoxLayout(_strip))
    , _store(new StoreChecks())
    , _listings(new ListingRows())
    , _description(new QPlainTextEdit())
    , _weightLine(new QLabel())
    , _scaleRow(new QWidget())
    , _noPorts(new QLabel())
    , _port(new QComboBox())
    , _connect(makeToneButton("outlined", QStringLiteral("editConnect")))
    , _disconnect(makeToneButton("outlined", QStringLiteral("editDisconnect")))
    , _unit(new QComboBox())
    , _save(makeToneButton("outlined", QStringLiteral("editSave")))
    , _publish(makeToneButton("filled", QStringLiteral("editPublish")))
    , _soldHere(makeToneButton("outlined", QStringLiteral("editSoldHere"))) {
    setObjectName(QStringLiteral("productEditScreen"));
    // Set before any task is started, so the controller has its way to ask about a conflict from
    // the first load on.
    _controller->setConflictAsker(editConflictAskerOver(this));
    auto* card = new QFrame();
    card->setObjectName(QStringLiteral("wsCard"));
    card->setMaximumWidth(900);
    applyCardShadow(card, 20, 4, 50);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(20, 14, 20, 16);
    cardColumn->setSpacing(12);

    auto* appBar = new QHBoxLayout();
    _title->setObjectName(QStringLiteral("editTitle"));
    _title->setProperty("role", "pageTitle");
    appBar->addWidget(_title);
    appBar->addStretch(1);
    appBar->addWidget(_spinner);
    cardColumn->addLayout(appBar);
    _busyLabel->setObjectName(QStringLiteral("editBusyLabel"));
    setTextColour(_busyLabel, colors::primary, true);
    cardColumn->addWidget(_busyLabel);

    auto* column = new QVBoxLayout(_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* actions = new QHBoxLayout();
    _photo->setIcon(themedIcon(QStringLiteral("photo_camera"), Qt::white));
    for (QPushButton* action : {_photo, _ai, _tryOn}) {
        actions->addWidget(action);
    }
    actions->addStretch(1);
    column->addLayout(actions);
    // Here and below, the screen is the context object of the connection, so a lambda that
    // captures it is no longer called once the screen is destroyed.
    connect(_photo, &QPushButton::clicked, this,
            [this] { startTask(this, _registry, _pickPhoto()); });
    connect(_ai, &QPushButton::clicked, this,
            [this] { startTask(this, _registry, _controller->runAiRecognize()); });
    connect(_tryOn, &QPushButton::clicked, this,
            [this] { startTask(this, _registry, _controller->runTryOn()); });

    _strip->setObjectName(QStringLiteral("editStrip"));
    _stripLayout->setContentsMargins(0, 2, 0, 2);
    _stripLayout->setSpacing(8);
    // This stretch stays the last item of the strip. _rebuildStrip relies on it: it clears down to
    // one item and inserts the tiles in front, which keeps them packed to the left.
    _stripLayout->addStretch(1);
    QScrollArea* stripScroll = makeTransparentScroll(_strip);
    stripScroll->setFixedHeight(kStripHeight + 12);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _strip->setAttribute(Qt::WA_TranslucentBackground);
    column->addWidget(stripScroll);

    // Labelled fields.
    const auto labelled = [this](const char* key, QWidget* input) {
        // The box has no parent yet. The caller must add the returned layout to another one, which
        // then takes over the label and the input.
        auto* box = new QVBoxLayout();
        box->setSpacing(4);
        auto* label = new QLabel();
        label->setProperty("role", "fieldLabel");
        // The label names its input for assistive technology.
        label->setBuddy(input);
        // The label is still empty here. Keeping it with its key lets _relabel write the text now
        // and again after a change of language, without rebuilding the form.
        _labels.append({label, QString::fromLatin1(key)});
        box->addWidget(label);
        box->addWidget(input);
        return box;
    };
    _store->setObjectName(QStringLiteral("editStore"));
    connect(_store, &StoreChecks::chosenChanged, _controller, &ProductEditController::setStoreIds);
    column->addLayout(labelled("ws.store", _store));
    _listings->setObjectName(QStringLiteral("editListings"));
    connect(_listings, &ListingRows::endRequested, this, [this](const QString& storeId) {
        startTask(this, _registry, _controller->endListing(storeId));
    });
    connect(_listings, &ListingRows::retryRequested, this,
            [this](qint64 jobId) { startTask(this, _registry, _controller->retryJob(jobId)); });
    connect(_listings, &ListingRows::cancelRequested, this,
            [this](qint64 jobId) { startTask(this, _registry, _controller->cancelJob(jobId)); });
    column->addLayout(labelled("listing.title", _listings));
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    // The field table, in order: a half-width field shares its row with a half-width
    // neighbour.
    int row = 0;
    // The next free cell of a two-column grid. For the fields half, half, full, half, full the
    // places are (0,0), (0,1), (1,0) over both columns, (2,0), and (3,0) over both columns: the
    // last one finds column 1 open, so it leaves that cell empty and moves down a row.
    int columnIndex = 0;
    for (const ProductField& field : productFields()) {
        QWidget* input = nullptr;
        const QString name = QString::fromLatin1(field.name);
        // There is a single multi-line widget, and _copyFields fills it from
        // FormField::description. The table can therefore hold one multi-line row at most, and it
        // must be that field.
        if (field.kind == FieldKind::multiline) {
            _description->setObjectName(QStringLiteral("edit_") + name);
            // Four lines of the current font plus 24 pixels for the frame and margins: a line
            // spacing of 16 gives 88.
            _description->setFixedHeight(_description->fontMetrics().lineSpacing() * 4 + 24);
            // Tab moves on to the next input, as it does from the one-line fields, and puts no tab
            // character into the text.
            _description->setTabChangesFocus(true);
            // This signal also fires when the program sets the text, so _copyFields has to block
            // it while it writes.
            connect(_description, &QPlainTextEdit::textChanged, this, [this, which = field.field] {
                _controller->edit(which, _description->toPlainText());
            });
            input = _description;
        } else {
            QLineEdit* line = makeFieldLine(field, QStringLiteral("edit_") + name);
            // textEdited reports typing only. The setText calls in _copyFields do not come back
            // through here as edits.
            connect(line, &QLineEdit::textEdited, this,
                    [this, which = field.field](const QString& text) {
                        _controller->edit(which, text);
                    });
            _fields.insert(field.field, line);
            input = line;
        }
        // A full-width field cannot start in the second column, so a row left half filled is
        // closed first.
        if (columnIndex == 1 && !field.half) {
            ++row;
            columnIndex = 0;
        }
        grid->addLayout(labelled(field.labelKey, input), row, columnIndex, 1, field.half ? 1 : 2);
        if (field.half && columnIndex == 0) {
            columnIndex = 1;
        } else {
            ++row;
            columnIndex = 0;
        }
    }
    column->addLayout(grid);

    _weightLine->setObjectName(QStringLiteral("editWeightLine"));
    column->addWidget(_weightLine);

    // The page's scale.
    auto* scale = new QVBoxLayout(_scaleRow);
    scale->setContentsMargins(0, 0, 0, 0);
    _port->setObjectName(QStringLiteral("editPort"));
    // activated fires for the operator's choice only, so filling the box or setting its index in
    // code does not choose a port.
    connect(_port, &QComboBox::activated, this,
            [this](int index) { _controller->choosePort(_port->itemText(index)); });
    scale->addLayout(labelled("device.port", _port));
    auto* scaleButtons = new QHBoxLayout();
    _unit->setObjectName(QStringLiteral("editUnit"));
    _unit->setMinimumWidth(80);
    // The order matters: _redraw selects index 0 for lb and 1 for kg.
    _unit->addItems({QStringLiteral("lb"), QStringLiteral("kg")});
    connect(_unit, &QComboBox::activated, this,
            [this](int index) { _controller->setWeightUnit(_unit->itemText(index)); });
    connect(_connect, &QPushButton::clicked, this, [this] {
        // Asks at the time of the click, with the same list _redraw uses, so the port opened is
        // the one the box was set to. With no port to show, the click does nothing.
        if (const auto port = _controller->shownPort(_shownPorts)) {
            _controller->connectScale(*port);
        }
    });
    connect(_disconnect, &QPushButton::clicked, _controller,
            &ProductEditController::disconnectScale);
    scaleButtons->addWidget(_connect);
    scaleButtons->addWidget(_disconnect);
    scaleButtons->addWidget(_unit);
    scaleButtons->addStretch(1);
    scale->addLayout(scaleButtons);
    // This row and the hint below take turns: _refreshPorts shows the row when there are ports and
    // the hint when there are none.
    column->addWidget(_scaleRow);
    _noPorts->setObjectName(QStringLiteral("editNoPorts"));
    _noPorts->setProperty("role", "hint");
    column->addWidget(_noPorts);

    auto* saving = new QHBoxLayout();
    saving->addWidget(_save, 1);
    saving->addWidget(_publish, 1);
    saving->addWidget(_soldHere, 1);
    // A scan's Return must not sell the item.
    _soldHere->setFocusPolicy(Qt::NoFocus);
    connect(_soldHere, &QPushButton::clicked, this,
            [this] { startTask(this, _registry, _controller->soldHere()); });
    connect(_save, &QPushButton::clicked, this,
            [this] { startTask(this, _registry, _controller->saveLocal()); });
    connect(_publish, &QPushButton::clicked, this,
            [this] { startTask(this, _registry, _controller->publish()); });
    column->addLayout(saving);
    cardColumn->addWidget(_form);
    cardColumn->addStretch(1);

    auto* page = new QWidget();
    page->setAttribute(Qt::WA_TranslucentBackground);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(12, 12, 12, 12);
    auto* centred = new QHBoxLayout();
    centred->addStretch(1);
    // With 100 parts against 1 on each side, the card takes nearly all the width until it reaches
    // its maximum of 900. Beyond that the two stretches share the rest and keep it centred.
    centred->addWidget(card, 100);
    centred->addStretch(1);
    pageColumn->addLayout(centred);
    QScrollArea* scroll = makeTransparentScroll(page);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    connect(_controller, &ProductEditController::stateChanged, this, &ProductEditScreen::_redraw);
    connect(_controller, &ProductEditController::fieldsWritten, this,
            &ProductEditScreen::_copyFields);
    connect(_controller, &ProductEditController::mediaChanged, this,
            &ProductEditScreen::_rebuildStrip);
    connect(_controller, &ProductEditController::notice, this,
            [this](const QString& text, bool isError) { showSnackBar(this, text, isError); });
    // The registry announces every change by key, and only two matter here. A new language
    // rewrites the texts, and a change in the stores state may bring the list that _loadStores was
    // waiting for.
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == l10nProvider.key) {
            _relabel();
        } else if (key == storesProvider.key) {
            _loadStores();
        }
    });
    // The order counts. _refreshPorts sets _shownPorts before _relabel ends in the first _redraw,
    // which reads it. _loadStores may return without drawing, so the first picture must not depend
    // on it.
    _copyFields();
    _refreshPorts();
    _relabel();
    _loadStores();
    startTask(this, _registry, _controller->load());
}

// Gives null for a field without a one-line input, such as the multi-line description, because a
// missing key yields a default pointer.
QLineEdit* ProductEditScreen::field(FormField which) const {
    return _fields.value(which);
}

// Writes the texts that depend on the language alone, then calls _redraw for those that also
// depend on the product's state.
void ProductEditScreen::_relabel() {
    const L10n l10n = _registry.read(l10nProvider);
    for (const auto& [label, key] : std::as_const(_labels)) {
        label->setText(l10n.t(key));
    }
    _photo->setText(l10n.t(QStringLiteral("ws.photo")));
    _ai->setText(l10n.t(QStringLiteral("ws.ai")));
    _tryOn->setText(l10n.t(QStringLiteral("ws.tryon")));
    _connect->setText(l10n.t(QStringLiteral("device.connect")));
    _disconnect->setText(l10n.t(QStringLiteral("device.disconnect")));
    _noPorts->setText(l10n.t(QStringLiteral("scale.no_ports")));
    _save->setText(l10n.t(QStringLiteral("ws.save")));
    _publish->setText(l10n.t(QStringLiteral("products.publish_to_store")));
    _soldHere->setText(l10n.t(QStringLiteral("sold_here.action")));
    _redraw();
}

// Brings every state-dependent widget up to date from the controller, whatever has changed, so it
// can be called at any time and repeatedly. The text inputs are left to _copyFields, so a redraw
// during typing does not touch them.
void ProductEditScreen::_redraw() {
    const L10n l10n = _registry.read(l10nProvider);
    const ProductEditController& edit = *_controller;
    _title->setText(l10n.t(edit.isNew() ? QStringLiteral("products.edit_new")
                                        : QStringLiteral("products.edit_title")));
    _spinner->setVisible(edit.busy());
    _busyLabel->setVisible(edit.busy());
    _busyLabel->setText(edit.busyLabel());
    // While busy the form ignores the pointer.
    _form->setAttribute(Qt::WA_TransparentForMouseEvents, edit.busy());
    _weightLine->setText(l10n.t(QStringLiteral("products.weight_line"),
                                {{QStringLiteral("weight"), shortestDecimal(edit.weight())},
                                 {QStringLiteral("unit"), edit.weightUnit()}}));
    // Any unit other than kg shows as lb.
    _unit->setCurrentIndex(edit.weightUnit() == QLatin1String("kg") ? 1 : 0);
    // A product whose store was removed says so, and cannot be published until it is
    // unticked.
    const QList<StoreConnection> stores = _stores.value_or(QList<StoreConnection>());
    // True once the stores are known and each ticked id is among them. Ticked a and b with only a
    // connected gives false; nothing ticked gives true, which leaves the decision to canPublish.
    const bool storesKnown =
        _stores &&
        std::all_of(edit.storeIds().begin(), edit.storeIds().end(), [&](const QString& id) {
            return std::any_of(stores.begin(), stores.end(),
                               [&](const auto& s) { return s.id == id; });
        });
    if (_stores) {
        _store->setStores(stores, edit.storeIds(), l10n.t(QStringLiteral("ws.store_removed")),
                          l10n.t(QStringLiteral("ws.no_stores")));
    }
    _listings->setListings(edit.listings(), edit.jobs(), stores, l10n,
                           edit.canEdit() && !edit.busy());
    _save->setEnabled(edit.canEdit());
    _photo->setEnabled(edit.canEdit());
    _publish->setEnabled(edit.canPublish() && storesKnown);
    _soldHere->setEnabled(edit.canEdit() && !edit.busy());
    const auto shown = edit.shownPort(_shownPorts);
    if (shown) {
        // The box was filled from _shownPorts in the same order, so a position in the list is also
        // the index in the box.
        _port->setCurrentIndex(int(_shownPorts.indexOf(*shown)));
    }
    // Connecting needs a port and a closed scale, disconnecting an open one, so at most one of the
    // two buttons is enabled.
    _connect->setEnabled(shown.has_value() && !edit.scaleOpen());
    _disconnect->setEnabled(edit.scaleOpen());
}

// Copies the controller's texts into the inputs, but only where they differ. Setting a text moves
// the cursor to the end and drops the undo history, which must not happen to a field that already
// holds the right value.
void ProductEditScreen::_copyFields() {
    for (auto it = _fields.cbegin(); it != _fields.cend(); ++it) {
        if (it.value()->text() != _controller->text(it.key())) {
            it.value()->setText(_controller->text(it.key()));
        }
    }
    const QString description = _controller->text(FormField::description);
    if (_description->toPlainText() != description) {
        // Without the blocker, textChanged would hand this text back to the controller as if the
        // operator had typed it.
        const QSignalBlocker quiet(_description);
        _description->setPlainText(description);
    }
}

// Throws all tiles away and makes new ones in the order of the controller's media. With three
// tiles and the stretch the count is 4, so the loop runs three times and leaves the stretch.
void ProductEditScreen::_rebuildStrip() {
    while (_stripLayout->count() > 1) {
        // takeAt hands the item over to the caller, and deleting an item does not delete its
        // widget, so both are deleted here.
        QLayoutItem* item = _stripLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    int index = 0;
    for (const LocalMedia& medium : _controller->media()) {
        auto* tile = new ProductThumb(kStripTile, 6);
        tile->setObjectName(QStringLiteral("editStripTile"));
        tile->show(medium.localPath, colors::muted,
                   medium.isVideo() ? QStringLiteral("videocam") : QStringLiteral("image"));
        // Inserting at 0, 1, 2 and so on keeps the media order and stays in front of the stretch.
        _stripLayout->insertWidget(index++, tile);
    }
}

void ProductEditScreen::_loadStores() {
    // Reading the state starts the list; its change signal brings it here again once known.
    const auto state = _registry.state(storesProvider);
    // While there is no value, _stores keeps what it had: nothing at first, which also holds
    // publishing back.
    if (!state.hasValue()) {
        return;
    }
    _stores = *state.value;
    _redraw();
}

// Takes one copy of the port list and fills the box from it. _redraw and the connect button use
// this copy and do not ask for the ports again, so the box and the list cannot drift apart.
void ProductEditScreen::_refreshPorts() {
    _shownPorts = _controller->ports();
    _port->clear();
    _port->addItems(_shownPorts);
    _scaleRow->setVisible(!_shownPorts.isEmpty());
    _noPorts->setVisible(_shownPorts.isEmpty());
}

// Lets the operator pick a file and hands its path to the controller. The screen can be destroyed
// while the picker is open, and the coroutine would then resume with a dangling this; the guarded
// pointer tells.
QCoro::Task<> ProductEditScreen::_pickPhoto() {
    const QPointer<ProductEditScreen> self(this);
    auto picking = pickMediaFile(window(), false, _registry.read(l10nProvider));
    const QString path = co_await picking;
    // self has to be tested before any member is touched. An empty path means there is nothing to
    // add.
    if (!self || path.isEmpty()) {
        co_return;
    }
    auto adding = _controller->addPhoto(path);
    // No member is used after this wait, so a second test of self is not needed.
    co_await adding;
}

} // namespace tessivane
