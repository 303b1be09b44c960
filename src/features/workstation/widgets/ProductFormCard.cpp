/*
 * Builds the product form and keeps it in step with the workstation's controller, which holds the
 * product's values. Edits go out through the controller's calls; its signals come back into
 * refresh, which redraws state, or into _writeFields, which also rewrites the text inputs. The
 * inputs come from the productFields table and are kept in maps by field, so one loop can fill or
 * name them. _relabel sets the texts and ends in refresh, since some labels also depend on unit,
 * currency and state. The constructor builds, connects and then fills, because the filling steps
 * use the widgets without null checks.
 */
#include "features/workstation/widgets/ProductFormCard.h"

#include "controllers/workstation/ProductOptionsController.h"
#include "controllers/workstation/WorkstationController.h"
#include "core/LocationBarcode.h"
#include "core/WeightUnit.h"
#include "features/shared/FieldInputs.h"
#include "features/shared/StoreChecks.h"
#include "features/workstation/widgets/AttrDropdown.h"
#include "features/workstation/widgets/BrandRow.h"
#include "features/workstation/widgets/FormGroup.h"
#include "features/workstation/widgets/MediaCheck.h"
#include "features/workstation/widgets/SkuConflictBox.h"
#include "features/workstation/widgets/SubmitAlertBox.h"
#include "features/workstation/widgets/UploadedFilesList.h"
#include "theme/FlowLayout.h"
#include "theme/Spinner.h"
#include "theme/WsActionButton.h"
#include "theme/WsPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace tessivane {

namespace {

// The values index _actions, so their order must match the buttons in _buildActions and the keys
// in _relabel. For example, weigh is 5: the sixth button, labelled from "ws.weigh". A new action
// needs an entry in all three places and a larger array.
enum Action { photo, importPhoto, record, importVideo, ai, weigh, publish, clearForm, clearImages };

// Qt's setText puts the cursor at the end, so equal text is left alone and typing in the middle of
// a value is not disturbed. It does not emit textEdited either, so a write from here does not come
// back through _bindText as an edit.
void setTextKeepingCursor(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) {
        edit->setText(text);
    }
}

} // namespace

// The widgets are made without a parent; the layouts and containers they are put into take them
// over. _options is a child of the card and goes with it.
ProductFormCard::ProductFormCard(WorkstationController* workstation, QWidget* parent)
    : QWidget(parent)
    , _workstation(workstation)
    , _options(new ProductOptionsController(this))
    , _l10n(workstation->l10n())
    , _includeImage(new MediaCheck(false, true))
    , _includeVideo(new MediaCheck(true, false))
    , _recordAudio(new MediaCheck(true, false))
    , _alert(new SubmitAlertBox()) {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* checks = new QWidget();
    auto* checkRow = new QHBoxLayout(checks);
    checkRow->setContentsMargins(0, 0, 0, 0);
    checkRow->setSpacing(12);
    checkRow->addWidget(_includeImage);
    checkRow->addWidget(_includeVideo);
    checkRow->addWidget(_recordAudio);
    column->addWidget(_alert);
    column->addWidget(_buildActions());
    // Must run before the loop below: it creates the spinner and the checking line that the loop
    // changes.
    column->addWidget(_buildFields());
    // The result box, the SKU's spinner and its "checking" line keep their space while hidden,
    // so the form never jumps under the operator's pointer.
    for (QWidget* coming : {static_cast<QWidget*>(_alert), static_cast<QWidget*>(_skuSpinner),
                            _skuChecking->parentWidget()}) {
        QSizePolicy policy = coming->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        coming->setSizePolicy(policy);
    }
    // The title stays empty until _relabel, as do the button texts, so the first fill and a change
    // of language take the same path.
    _panel = new WsPanel(QString(), body, checks);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_panel);

    // This check is built as not changeable and refresh leaves it alone, so this one call keeps it
    // ticked.
    _includeImage->setValue(true);
    connect(_includeVideo, &MediaCheck::changeRequested, _workstation,
            &WorkstationController::setIncludeVideo);
    // The click starts a save of the setting. The tick itself is drawn by refresh from the
    // controller's settings, not from `on`.
    connect(_recordAudio, &MediaCheck::changeRequested, this, [this](bool on) {
        _workstation->run(this, _workstation->saveAtOnce({.recordAudio = on}));
    });
    connect(_alert, &SubmitAlertBox::closeRequested, _workstation,
            &WorkstationController::dismissSubmitAlert);
    connect(_alert, &SubmitAlertBox::retryRequested, _workstation,
            &WorkstationController::retrySubmitAlert);
    // Several signals lead to the same full redraw, so refresh has to be repeatable: it reads the
    // controller afresh and keeps nothing of its own but the record of the last catalog request.
    connect(_workstation, &WorkstationController::stateChanged, this, &ProductFormCard::refresh);
    connect(_workstation, &WorkstationController::propsChanged, this, &ProductFormCard::refresh);
    connect(_workstation, &WorkstationController::mediaChanged, this, &ProductFormCard::refresh);
    connect(_workstation, &WorkstationController::fieldsWritten, this,
            &ProductFormCard::_writeFields);
    connect(_options, &ProductOptionsController::optionsChanged, this, &ProductFormCard::refresh);
    // The card works from its own _l10n, so it has to be fetched again before _relabel, or the old
    // language would be drawn once more.
    connect(_workstation, &WorkstationController::languageChanged, this, [this] {
        _l10n = _workstation->l10n();
        _relabel();
    });
    connect(_workstation, &WorkstationController::storesChanged, this,
            &ProductFormCard::_refreshStores);
    // Called after optionsChanged is connected, so a change announced during the load also reaches
    // the form.
    _options->loadCustomBrands();
    // Each of these steps can end in refresh, which is why they come after every widget exists.
    // _refreshStores does so only if the stores are already there; otherwise storesChanged brings
    // them later.
    _relabel();
    _writeFields();
    _refreshStores();
}

QWidget* ProductFormCard::_buildActions() {
    // Listed in the order of Action. The record button's icon and colour are only a start; refresh
    // swaps them while a recording runs.
    _actions = {
        new WsActionButton(QString(), WsActionTone::blue, QStringLiteral("photo_camera")),
        new WsActionButton(QString(), WsActionTone::ghost),
        new WsActionButton(QString(), WsActionTone::orange, QStringLiteral("videocam")),
        new WsActionButton(QString(), WsActionTone::ghost),
        new WsActionButton(QString(), WsActionTone::blue),
        new WsActionButton(QString(), WsActionTone::ghost),
        new WsActionButton(QString(), WsActionTone::green),
        new WsActionButton(QString(), WsActionTone::blue),
        new WsActionButton(QString(), WsActionTone::red),
    };
    auto* row = new QWidget();
    auto* flow = new FlowLayout(row, 8);
    for (WsActionButton* button : _actions) {
        flow->addWidget(button);
    }
    WorkstationController* ws = _workstation;
    // The camera, import and recording buttons only emit the card's own signals, so whoever owns
    // the card decides what opens. The remaining buttons call the controller directly.
    connect(_actions[photo], &WsActionButton::tapped, this, &ProductFormCard::photoRequested);
    connect(_actions[importPhoto], &WsActionButton::tapped, this,
            &ProductFormCard::importPhotoRequested);
    connect(_actions[record], &WsActionButton::tapped, this, &ProductFormCard::recordRequested);
    connect(_actions[importVideo], &WsActionButton::tapped, this,
            &ProductFormCard::importVideoRequested);
    connect(_actions[ai], &WsActionButton::tapped, this,
            [this] { _workstation->run(this, _workstation->runAi()); });
    connect(_actions[weigh], &WsActionButton::tapped, ws,
            &WorkstationController::applyLastScaleReading);
    connect(_actions[publish], &WsActionButton::tapped, this,
            [this] { _workstation->run(this, _workstation->publish()); });
    connect(_actions[clearForm], &WsActionButton::tapped, ws, &WorkstationController::clearForm);
    connect(_actions[clearImages], &WsActionButton::tapped, ws,
            &WorkstationController::clearImages);
    // These five are switched on once, here. The four media buttons are left out because refresh
    // turns them on and off with the number of images and videos.
    for (const Action always : {ai, weigh, publish, clearForm, clearImages}) {
        _actions[always]->setHasAction(true);
    }
    return row;
}

// Listens to textEdited, not textChanged, so typing is passed to the controller while a setText
// from _writeFields is not.
void ProductFormCard::_bindText(QLineEdit* edit, FormField field) {
    connect(edit, &QLineEdit::textEdited, this,
            [this, field](const QString& text) { _workstation->edit(field, text); });
}

// Makes the input for the row's kind and records it in the map for that kind, which _writeFields,
// refresh and _relabel then walk. The returned widget is what goes into the layout; for the brand
// it is not the one recorded.
QWidget* ProductFormCard::_buildField(const ProductField& row) {
    const QString name = QString::fromLatin1(row.name);
    switch (row.kind) {
    case FieldKind::multiline: {
        auto* text = new QPlainTextEdit();
        text->setObjectName(name + QStringLiteral("Field"));
        // Tab moves on to the next input instead of putting a tab character into the text.
        text->setTabChangesFocus(true);
        const int line = text->fontMetrics().lineSpacing();
        // Room for three to four lines plus 14 pixels: with a line spacing of 20 the height stays
        // between 74 and 94.
        text->setMinimumHeight(line * 3 + 14);
        text->setMaximumHeight(line * 4 + 14);
        // textChanged also fires when the program sets the text, so _writeFields has to block it.
        // The field is copied into the lambda because `row` is a reference that need not outlive
        // this call.
        connect(text, &QPlainTextEdit::textChanged, this, [this, text, field = row.field] {
            _workstation->edit(field, text->toPlainText());
        });
        _multilines.insert(row.field, text);
        return text;
    }
    case FieldKind::choice: {
        AttrDropdown* dropdown = nullptr;
        QWidget* shown = nullptr;
        if (row.field == FormField::brand) {
            // The brand's list has an editor for a brand of the operator's own beside it.
            _brandRow = new BrandRow();
            connect(_brandRow, &BrandRow::brandConfirmed, this, &ProductFormCard::_confirmBrand);
            // The list inside the row is what goes into _choices, so refresh fills the brand like
            // any other choice, while the layout gets the whole row with its editor.
            dropdown = _brandRow->dropdown();
            shown = _brandRow;
        } else {
            dropdown = new AttrDropdown();
            dropdown->setObjectName(name + QStringLiteral("Choice"));
            shown = dropdown;
        }
        connect(
            dropdown, &AttrDropdown::chosen, this,
            [this, field = row.field](const QString& text) { _workstation->edit(field, text); });
        connect(dropdown, &AttrDropdown::popupClosed, this, &ProductFormCard::optionListClosed);
        _choices.insert(row.field, dropdown);
        return shown;
    }
    // The three single-line kinds share the code after the switch; makeFieldLine gets the row and
    // can tell them apart.
    case FieldKind::line:
    case FieldKind::decimal:
    case FieldKind::whole:
        break;
    }
    QLineEdit* line = makeFieldLine(row, name + QStringLiteral("Field"));
    _bindText(line, row.field);
    _lines.insert(row.field, line);
    return line;
}

QWidget* ProductFormCard::_buildFields() {
    auto* fields = new QWidget();
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);
    // Wraps an input in a labelled group and remembers the label's key, so _relabel can translate
    // it later. An empty key gives a group whose label stays empty.
    const auto add = [&](const QString& key, QWidget* child, bool required = false) {
        auto* group = new FormGroup(child, required);
        _groups.append({group, key});
        column->addWidget(group);
        return group;
    };

    for (const ProductField& row : productFields()) {
        // refresh uses the weight labels without a null check, so the field table must contain a
        // price row for them to be made.
        if (row.field == FormField::price) {
            // What the scale weighed, read-only, just above the prices.
            _weight = new QLabel();
            _weight->setObjectName(QStringLiteral("weightValue"));
            _weight->setTextInteractionFlags(Qt::TextSelectableByMouse);
            add(QStringLiteral("ws.weight"), _weight);
            _weightDetail = new QLabel();
            _weightDetail->setTextInteractionFlags(Qt::TextSelectableByMouse);
            _weightDetailGroup = add(QStringLiteral("ws.weight_oz"), _weightDetail);
        }
        QWidget* input = _buildField(row);
        if (row.field == FormField::sku) {
            // The SKU's check shows a spinner beside it, a line and the conflict box under it.
            _skuSpinner = new Spinner(16, 2);
            auto* skuRow = new QWidget();
            auto* skuLine = new QHBoxLayout(skuRow);
            skuLine->setContentsMargins(0, 0, 0, 0);
            skuLine->addWidget(input, 1);
            skuLine->addWidget(_skuSpinner);
            // The group is recorded under the SKU's field like the others, though its child is the
            // row holding the input and the spinner.
            _fieldGroups.insert(row.field, add(QString::fromLatin1(row.labelKey), skuRow));
            _skuChecking = new QLabel();
            _skuChecking->setProperty("role", "hint");
            add(QString(), _skuChecking);
            _conflictBox = new SkuConflictBox();
            add(QString(), _conflictBox);
            connect(_conflictBox, &SkuConflictBox::actionChosen, _workstation,
                    &WorkstationController::onSkuActionChanged);
            // The input already sits in skuRow; going on would put it into a second group and take
            // it out of the row.
            continue;
        }
        _fieldGroups.insert(row.field, add(QString::fromLatin1(row.labelKey), input, row.required));
    }
    // Kept as members for takeScan, the Return handling and the accessors. They must be set before
    // the connections below, and the table must have both as single-line rows.
    _sku = _lines.value(FormField::sku);
    _location = _lines.value(FormField::location);
    // Typed by hand, Return moves between the scan fields with the text selected, so the next
    // code replaces it; a scanner's code is routed by its shape (ScanKeyboard).
    const auto moveOn = [](QLineEdit* next) {
        next->setFocus(Qt::OtherFocusReason);
        next->selectAll();
    };
    connect(_sku, &QLineEdit::returnPressed, _location, [this, moveOn] { moveOn(_location); });
    connect(_location, &QLineEdit::returnPressed, _sku, [this, moveOn] { moveOn(_sku); });

    _store = new StoreChecks();
    _store->setObjectName(QStringLiteral("storeChoice"));
    add(QStringLiteral("ws.store"), _store);
    connect(_store, &StoreChecks::chosenChanged, _workstation, &WorkstationController::setStoreIds);

    _files = new UploadedFilesList();
    add(QStringLiteral("ws.uploaded"), _files);
    connect(_files, &UploadedFilesList::removeRequested, _workstation,
            &WorkstationController::removeMedia);
    connect(_files, &UploadedFilesList::openRequested, this, &ProductFormCard::previewRequested);
    return fields;
}

// Picks the field by the code's shape, not by where the keyboard is. For example, a location code
// scanned while the SKU has the focus is written to the location, and the SKU is then selected for
// the next scan. With the focus in the title, the code is still stored but the cursor stays there.
void ProductFormCard::takeScan(const QString& code) {
    QLineEdit* into = LocationBarcode::isScannedLocation(code) ? _location : _sku;
    QLineEdit* other = into == _location ? _sku : _location;
    QWidget* focused = window()->focusWidget();
    const bool fromScanField = focused == nullptr || focused == _sku || focused == _location;
    // Selecting first makes insert replace the old value. Unlike setText, insert counts as an edit
    // and emits textEdited, so the code reaches the controller through _bindText.
    into->selectAll();
    into->insert(code.trimmed());
    if (fromScanField) {
        other->setFocus(Qt::OtherFocusReason);
        other->selectAll();
    }
}

// Continues with the name that addBrand returns, not the typed text. An empty result means nothing
// was accepted, and the editor stays open with the form unchanged.
void ProductFormCard::_confirmBrand(const QString& typed) {
    const QString name = _options->addBrand(typed);
    if (name.isEmpty()) {
        return;
    }
    // The field is set before refresh, so the redrawn list already shows the new brand as chosen.
    // Passing the brand on to the workstation comes last and the form does not wait for it.
    _workstation->edit(FormField::brand, name);
    _brandRow->closeEditor();
    refresh();
    _workstation->run(this, _workstation->addBrand(name));
}

// Copies the controller's values into the text inputs, for changes that did not come from typing.
// Choices are not written here; the refresh at the end sets them.
void ProductFormCard::_writeFields() {
    for (auto it = _lines.cbegin(); it != _lines.cend(); ++it) {
        setTextKeepingCursor(it.value(), _workstation->text(it.key()));
    }
    for (auto it = _multilines.cbegin(); it != _multilines.cend(); ++it) {
        if (it.value()->toPlainText() != _workstation->text(it.key())) {
            // Without the blocker, setPlainText would emit textChanged and send the value straight
            // back as an edit. Equal text is skipped because setting it again would reset the
            // cursor and the undo history.
            const QSignalBlocker quiet(it.value());
            it.value()->setPlainText(_workstation->text(it.key()));
        }
    }
    refresh();
}

// Does nothing while the controller has no stores to give, so _storesKnown stays false and refresh
// leaves the store list alone. An empty list that is known still counts as known.
void ProductFormCard::_refreshStores() {
    if (auto stores = _workstation->stores()) {
        _stores = std::move(*stores);
        _storesKnown = true;
        // The marketplace's lists are asked for again now that the stores are known.
        _catalogAsked = false;
        refresh();
    }
}

// Redraws everything that depends on the controller's state, except the contents of the text
// inputs, which _writeFields handles.
void ProductFormCard::refresh() {
    const WorkstationController& ws = *_workstation;
    const int images = int(ws.images().size());
    const int videos = int(ws.videos().size());
    const int limit = ws.photoProps().limit;
    const bool recording = ws.recording();
    const auto enable = [](WsActionButton* button, bool on) {
        button->setHasAction(on);
        button->setEnabled(on);
    };
    // With a limit of 5, the fifth image switches both photo buttons off and removing one brings
    // them back.
    enable(_actions[photo], images < limit);
    enable(_actions[importPhoto], images < limit);
    // Stays on while recording, because the same button stops it. Otherwise one video is the most
    // a product takes, and importing is also off during a recording.
    enable(_actions[record], recording || videos == 0);
    enable(_actions[importVideo], !recording && videos == 0);
    _actions[record]->setLook(recording ? WsActionTone::red : WsActionTone::orange,
                              recording ? QStringLiteral("stop_circle")
                                        : QStringLiteral("videocam"));
    _actions[record]->setLabel(
        _l10n.t(recording ? QStringLiteral("ws.stop_record") : QStringLiteral("ws.flow_record")));
    // While a SKU conflict is held, the button's text names what publishing will do: update the
    // stored product or save a copy.
    const bool held = ws.skuConflictHeld();
    _actions[publish]->setLabel(_l10n.t(!held ? QStringLiteral("ws.publish")
                                        : ws.skuAction() == SkuExistAction::update
                                            ? QStringLiteral("ws.publish_update")
                                            : QStringLiteral("ws.publish_copy")));

    _includeVideo->setValue(ws.includeVideo());
    // Unticked as long as there are no settings to read.
    _recordAudio->setValue(ws.settings() && ws.settings()->recordAudio);
    _alert->setVisible(ws.submitAlert().has_value());
    if (ws.submitAlert()) {
        _alert->setMessage(*ws.submitAlert(), ws.submitAlertIsError());
    }
    _alert->setRetry(ws.submitAlertRetryable(), _l10n.t(QStringLiteral("ws.alert_retry")));

    _skuSpinner->setVisible(ws.skuChecking());
    // The parent is hidden, not the line itself, so the surrounding group goes with it; the
    // constructor set that same parent to keep its space. The conflict box's group below was not,
    // so the form grows when it appears.
    _skuChecking->parentWidget()->setVisible(ws.skuChecking());
    _conflictBox->parentWidget()->setVisible(held);
    _conflictBox->setAction(ws.skuAction());

    // Anything other than kilograms is shown as pounds. 1.5 lb reads "1.50 lbs" with "24.00 oz"
    // under it; 1.25 kg reads "1.25 kg" with "1250.0 g".
    const bool kg = productWeightUnit(ws.weightUnit()) == WeightUnit::kg;
    _weight->setText(QString::number(ws.weight(), 'f', 2) + QLatin1Char(' ') +
                     (kg ? QStringLiteral("kg") : QStringLiteral("lbs")));
    _weightDetail->setText(
        kg ? QString::number(convertWeight(ws.weight(), WeightUnit::kg, WeightUnit::g), 'f', 1) +
                 QStringLiteral(" g")
           : QString::number(convertWeight(ws.weight(), WeightUnit::lb, WeightUnit::oz), 'f', 2) +
                 QStringLiteral(" oz"));
    // Replaces the ounce label that _relabel gives this group from its stored key.
    _weightDetailGroup->setLabel(
        _l10n.t(kg ? QStringLiteral("ws.weight_g") : QStringLiteral("ws.weight_oz")));
    const QString currency = QStringLiteral(" (") + ws.currency() + QLatin1Char(')');
    for (const ProductField& row : productFields()) {
        // Amounts are in the settings' currency.
        if (row.kind == FieldKind::decimal) {
            // Builds the label anew each time instead of adding to the shown one, so repeated
            // calls do not pile up currencies. With "EUR", a label "Price" becomes "Price (EUR)".
            _fieldGroups.value(row.field)->setLabel(_l10n.t(QString::fromLatin1(row.labelKey)) +
                                                    currency);
        }
        // value returns null for a field that is not a choice, so other rows are skipped.
        if (AttrDropdown* choice = _choices.value(row.field)) {
            choice->setChoices(ws.text(row.field),
                               _l10n.t(row.field == FormField::category
                                           ? QStringLiteral("ws.category_ph")
                                           : QStringLiteral("ws.none")),
                               _options->optionsFor(row.field));
        }
    }

    // Until the stores are known nothing counts as removed.
    if (_storesKnown) {
        _store->setStores(_stores, ws.storeIds(), _l10n.t(QStringLiteral("ws.store_removed")),
                          _l10n.t(QStringLiteral("ws.no_stores")));
    }
    _files->setMedia(ws.media(), _l10n);

    // The marketplace's lists after the first frame, and again for every other choice.
    if (ws.storeIds() != _catalogStoreIds || !_catalogAsked) {
        // Both are recorded before the request is queued. A refresh that follows, such as the one
        // from optionsChanged, then finds the same stores already asked for and does not ask
        // again.
        _catalogStoreIds = ws.storeIds();
        _catalogAsked = true;
        // Runs from the event loop, after the current call has returned. It reads the stores when
        // it fires, so it uses the latest ones. With the card as context, it is dropped if the
        // card is destroyed first.
        QTimer::singleShot(0, this, [this] {
            _workstation->run(this, _options->refreshMarvuCatalog(_catalogStoreIds, _stores));
        });
    }
}

// Sets every translated text for the current _l10n. The order matters at the end: the plain labels
// written here lose the currency, the gram label and the state of the buttons, and the final
// refresh puts them back.
void ProductFormCard::_relabel() {
    _panel->setTitle(_l10n.t(QStringLiteral("ws.submit")));
    _includeImage->setLabel(_l10n.t(QStringLiteral("ws.include_image")));
    _includeVideo->setLabel(_l10n.t(QStringLiteral("ws.include_video")));
    _recordAudio->setLabel(_l10n.t(QStringLiteral("ws.record_audio")));
    // In the order of Action, one key for each button. The record and publish texts are those of
    // the idle state.
    const std::array<const char*, 9> keys{"ws.flow_photo",   "ws.import_photo", "ws.flow_record",
                                          "ws.import_video", "ws.ai",           "ws.weigh",
                                          "ws.publish",      "ws.clear_form",   "ws.clear_images"};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        _actions[i]->setLabel(_l10n.t(QString::fromLatin1(keys[i])));
    }
    for (const auto& [group, key] : std::as_const(_groups)) {
        group->setLabel(key.isEmpty() ? QString() : _l10n.t(key));
    }
    // Each field carries its label's text for assistive technology and UI tests.
    for (const ProductField& row : productFields()) {
        const QString label = _l10n.t(QString::fromLatin1(row.labelKey));
        // A field sits in one of the three maps and the others return null, so the chain finds the
        // input whatever its kind.
        if (QLineEdit* line = _lines.value(row.field)) {
            line->setAccessibleName(label);
        } else if (QPlainTextEdit* text = _multilines.value(row.field)) {
            text->setAccessibleName(label);
        } else if (AttrDropdown* choice = _choices.value(row.field)) {
            choice->setAccessibleName(label);
        }
    }
    _sku->setPlaceholderText(_l10n.t(QStringLiteral("ws.sku_ph")));
    _skuChecking->setText(_l10n.t(QStringLiteral("ws.sku_checking")));
    _conflictBox->relabel(_l10n);
    _location->setPlaceholderText(_l10n.t(QStringLiteral("ws.location_ph")));
    // Used without a null check: the field table must keep the title as a single line, the
    // description as multiline and the brand as a choice.
    _lines.value(FormField::title)->setPlaceholderText(_l10n.t(QStringLiteral("ws.title_ph")));
    _multilines.value(FormField::description)
        ->setPlaceholderText(_l10n.t(QStringLiteral("ws.desc_ph")));
    _brandRow->relabel(_l10n);
    refresh();
}

} // namespace tessivane
