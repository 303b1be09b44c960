/*
 * Edits the application's settings as one form that is written only on Save. A settings value from
 * the registry is copied once into _form; from then on the widgets write their changes into _form,
 * and Save hands it to the controller. A stack shows a spinner, a load error or the form,
 * depending on the state of the settings provider. After the copy, later provider changes no
 * longer touch the fields, so they cannot overwrite what the operator is editing. Labels are kept
 * beside their translation keys so that a language change can rename them in place.
 */
#include "features/settings/SettingsPanel.h"

#include "core/FormatApiError.h"
#include "core/MediaPreset.h"
#include "features/settings/CatalogueSection.h"
#include "features/shared/FieldInputs.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/SettingsProviders.h"
#include "providers/StartTask.h"
#include "theme/SnackBar.h"
#include "theme/Spinner.h"
#include "theme/ToggleSwitch.h"
#include "theme/TransparentScroll.h"
#include "theme/WsPopup.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tessivane {

namespace {

using Choices = QList<std::pair<QString, QString>>;

// Shows the label and keeps the value as the entry's data. Reading and selecting go by that data,
// so a label can change without touching what is stored: "Español (MX)" is shown, "es-MX" is kept.
QComboBox* dropDown(const char* name, const Choices& choices) {
    auto* box = new QComboBox();
    box->setObjectName(QLatin1String(name));
    for (const auto& [label, value] : choices) {
        box->addItem(label, value);
    }
    return box;
}

// The hint steers input methods only; the text stays free text and goes into the form as typed.
QLineEdit* numberField(const char* name) {
    QLineEdit* edit = makeNamedLine(name);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return edit;
}

// Selects the entry holding `value`; a value the list lacks leaves nothing selected.
void select(QComboBox* box, const QString& value) {
    // Without the blocker, an unknown value would set index -1, and the handler connected in the
    // constructor would replace the form's value with its fallback. With it, a form currency of
    // "EUR" leaves the box blank while _form.currency stays "EUR" until the operator picks an
    // entry.
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findData(value));
}

} // namespace

SettingsPanel::SettingsPanel(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _controller(new SettingsController(registry, this))
    , _stack(new QStackedLayout())
    , _spinner(new Spinner(36, 4))
    , _loadError(new QLabel())
    , _content(new QWidget())
    , _threshold(numberField("threshold"))
    , _photoLimit(numberField("photoLimit"))
    , _recording(numberField("recordingSeconds"))
    , _salesSync(numberField("salesSyncMinutes"))
    , _photoRes(dropDown("photoResolution", {}))
    , _videoRes(dropDown("videoResolution", {}))
    , _recordAudio(new ToggleSwitch())
    , _aiLang(dropDown("aiLanguage", {{QStringLiteral("中文"), QStringLiteral("zh")},
                                      {QStringLiteral("English"), QStringLiteral("en")}}))
    , _language(dropDown("language", {{QStringLiteral("中文"), QStringLiteral("cn")},
                                      {QStringLiteral("English"), QStringLiteral("en")},
                                      {QStringLiteral("Español (MX)"), QStringLiteral("es-MX")}}))
    , _weightUnit(dropDown("weightUnit", {{QStringLiteral("lb"), QStringLiteral("lb")},
                                          {QStringLiteral("kg"), QStringLiteral("kg")}}))
    , _currency(dropDown("currency", {{QStringLiteral("USD"), QStringLiteral("USD")},
                                      {QStringLiteral("CNY"), QStringLiteral("CNY")}}))
    , _autoDownload(new ToggleSwitch())
    , _saveButton(new QPushButton()) {
    // Filled before the change handlers are connected: the first entry added to an empty box
    // becomes current, and that must not be written to the form as if the operator had chosen it.
    for (const MediaPreset& preset : MediaPreset::all()) {
        _photoRes->addItem(preset.label(), preset.id);
        _videoRes->addItem(preset.label(), preset.id);
    }
    _recordAudio->setObjectName(QStringLiteral("recordAudio"));
    _autoDownload->setObjectName(QStringLiteral("autoDownloadUpdates"));
    _saveButton->setObjectName(QStringLiteral("saveSettings"));
    _saveButton->setProperty("tone", "filled");
    _saveButton->setCursor(Qt::PointingHandCursor);

    // Creates the label without text and records it with its key; _relabel() writes the words. A
    // label made another way would miss language changes.
    const auto text = [this](const char* key, const char* role) {
        auto* label = new QLabel();
        label->setProperty("role", role);
        label->setWordWrap(true);
        _texts.append({label, key});
        return label;
    };
    const auto labelled = [&](const char* key, QWidget* control) {
        auto* column = new QVBoxLayout();
        column->setSpacing(4);
        column->addWidget(text(key, "fieldLabel"));
        column->addWidget(control);
        return column;
    };
    // Equal stretch gives both halves the same share of the width.
    const auto sideBySide = [](QLayout* left, QLayout* right) {
        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        row->addLayout(left, 1);
        row->addLayout(right, 1);
        return row;
    };
    const auto switchRow = [&](const char* key, ToggleSwitch* toggle, const char* hintKey) {
        auto* row = new QHBoxLayout();
        auto* words = new QVBoxLayout();
        words->setSpacing(2);
        words->addWidget(text(key, "switchLabel"));
        // A null hint key means the switch has no explanatory line, as with the audio switch
        // below.
        if (hintKey != nullptr) {
            words->addWidget(text(hintKey, "hint"));
        }
        row->addLayout(words, 1);
        row->addWidget(toggle, 0, Qt::AlignVCenter);
        return row;
    };

    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(4, 0, 8, 8);
    column->setSpacing(10);
    column->addWidget(text("settings.section.capture", "sectionTitle"));
    column->addLayout(sideBySide(labelled("settings.threshold", _threshold),
                                 labelled("settings.photo_limit", _photoLimit)));
    column->addLayout(labelled("settings.recording", _recording));
    column->addWidget(text("settings.section.media", "sectionTitle"));
    column->addLayout(sideBySide(labelled("settings.photo_res", _photoRes),
                                 labelled("settings.video_res", _videoRes)));
    column->addLayout(switchRow("settings.record_audio", _recordAudio, nullptr));
    column->addWidget(text("settings.section.locale", "sectionTitle"));
    column->addLayout(sideBySide(labelled("settings.ai_lang", _aiLang),
                                 labelled("settings.language", _language)));
    column->addLayout(sideBySide(labelled("settings.weight_unit", _weightUnit),
                                 labelled("settings.currency", _currency)));
    column->addWidget(text("settings.section.sales", "sectionTitle"));
    column->addLayout(labelled("settings.sales_sync", _salesSync));
    column->addWidget(text("settings.section.updates", "sectionTitle"));
    column->addLayout(switchRow("settings.auto_download_updates", _autoDownload,
                                "settings.auto_download_updates_hint"));
    column->addSpacing(6);
    column->addWidget(_saveButton);
    // Where the catalogue is: chosen apart from the settings above, by its own button.
    column->addSpacing(12);
    column->addWidget(new CatalogueSection(registry));
    column->addStretch(1);

    QScrollArea* scroll = makeTransparentScroll(_content);
    auto* loading = new QWidget();
    auto* centred = new QVBoxLayout(loading);
    centred->addWidget(_spinner, 0, Qt::AlignCenter);
    _loadError->setObjectName(QStringLiteral("settingsLoadError"));
    _loadError->setAlignment(Qt::AlignCenter);
    _loadError->setWordWrap(true);
    // The order fixes the page numbers that _showLoadState() uses: 0 spinner, 1 load error, 2
    // form.
    _stack->addWidget(loading);
    _stack->addWidget(_loadError);
    _stack->addWidget(scroll);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(_stack);

    // Every change shows in the panel at once; nothing is stored before Save.
    const auto follow = [this](QComboBox* box, QString SettingsForm::*member,
                               const std::function<QString()>& fallback) {
        // Index -1 means that no entry is selected, and the fallback then supplies the value. The
        // lambda keeps its own copies of the box, member and fallback, since the arguments of
        // follow are gone by the time it runs.
        connect(box, &QComboBox::currentIndexChanged, this, [this, box, member, fallback](int at) {
            _form.*member = at < 0 ? fallback() : box->itemData(at).toString();
        });
    };
    follow(_aiLang, &SettingsForm::aiLanguage, [] { return QStringLiteral("zh"); });
    follow(_language, &SettingsForm::language, &SettingsService::defaultLanguageFromSystem);
    follow(_weightUnit, &SettingsForm::weightUnit, [] { return QStringLiteral("lb"); });
    follow(_currency, &SettingsForm::currency, [] { return QStringLiteral("USD"); });
    // The presets fall back to the value already in the form, so an emptied selection leaves them
    // unchanged; the four boxes above fall back to a default instead.
    follow(_photoRes, &SettingsForm::photoPreset, [this] { return _form.photoPreset; });
    follow(_videoRes, &SettingsForm::videoPreset, [this] { return _form.videoPreset; });
    // Also fires when _showForm() sets the text, which only writes the same text back, so the line
    // edits need no signal blocker.
    connect(_threshold, &QLineEdit::textChanged, this,
            [this](const QString& typed) { _form.threshold = typed; });
    connect(_photoLimit, &QLineEdit::textChanged, this,
            [this](const QString& typed) { _form.photoLimit = typed; });
    connect(_recording, &QLineEdit::textChanged, this,
            [this](const QString& typed) { _form.recordingSeconds = typed; });
    connect(_salesSync, &QLineEdit::textChanged, this,
            [this](const QString& typed) { _form.salesSyncMinutes = typed; });
    connect(_recordAudio, &QAbstractButton::toggled, this,
            [this](bool on) { _form.recordAudio = on; });
    connect(_autoDownload, &QAbstractButton::toggled, this,
            [this](bool on) { _form.autoDownloadUpdates = on; });
    connect(_saveButton, &QPushButton::clicked, this, &SettingsPanel::_save);
    connect(_controller, &SettingsController::notice, this,
            [this](const QString& message, bool isError) { showSnackBar(this, message, isError); });
    // The load may finish after the panel opens, so the page is chosen again when the settings
    // provider changes.
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == l10nProvider.key) {
            _relabel();
        } else if (key == settingsProvider.key) {
            _showLoadState();
        }
    });
    // Draws the fields from the form's initial values first; the loaded settings replace them in
    // _copyLoaded().
    _showForm();
    _relabel();
    _showLoadState();
}

// Picks the page from the provider's state. An error is tested before a value, so a state that has
// both shows the error.
void SettingsPanel::_showLoadState() {
    // Once the form has been filled it stays in view: a later reload or failure must not hide
    // unsaved edits behind the spinner or the error.
    if (_copied) {
        _stack->setCurrentIndex(2);
        return;
    }
    const AsyncValue<AppSettings> settings = _registry.state(settingsProvider);
    if (settings.hasError()) {
        _loadError->setText(formatApiError(settings.error, _registry.read(l10nProvider)));
        _stack->setCurrentIndex(1);
    } else if (settings.hasValue()) {
        _stack->setCurrentIndex(2);
        // Copied once, after the form has been drawn.
        QTimer::singleShot(0, this, &SettingsPanel::_copyLoaded);
    } else {
        _stack->setCurrentIndex(0);
    }
}

// Fills the form from the loaded settings, at most once. Two provider changes before the timer
// fires queue two calls: the first copies, the second finds _copied set and returns. The value is
// tested again because the state may have changed since the call was queued; in that case the next
// provider change starts over.
void SettingsPanel::_copyLoaded() {
    const AsyncValue<AppSettings> settings = _registry.state(settingsProvider);
    if (_copied || !settings.hasValue()) {
        return;
    }
    _form = SettingsForm::from(*settings.value);
    _copied = true;
    _showForm();
}

// Writes the form into the widgets, the reverse of the handlers connected in the constructor. A
// new setting needs both directions, or it will either not show or not be saved.
void SettingsPanel::_showForm() {
    _threshold->setText(_form.threshold);
    _photoLimit->setText(_form.photoLimit);
    _recording->setText(_form.recordingSeconds);
    _salesSync->setText(_form.salesSyncMinutes);
    select(_photoRes, _form.photoPreset);
    select(_videoRes, _form.videoPreset);
    select(_aiLang, _form.aiLanguage);
    select(_language, _form.language);
    select(_weightUnit, _form.weightUnit);
    select(_currency, _form.currency);
    for (auto [toggle, on] : {std::pair{_recordAudio, _form.recordAudio},
                              std::pair{_autoDownload, _form.autoDownloadUpdates}}) {
        // Blocked so that setting the switch does not report a change; the explicit update() then
        // asks for the repaint.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(on);
        toggle->update();
    }
}

void SettingsPanel::_relabel() {
    const L10n l10n = _registry.read(l10nProvider);
    for (const auto& [label, key] : _texts) {
        label->setText(l10n.t(QString::fromLatin1(key)));
    }
    _saveButton->setText(l10n.t(QStringLiteral("settings.save")));
    // The title belongs to the popup, not to the panel, so a language change has to reach out to
    // it. While the constructor runs there may be no popup yet, hence the test;
    // showSettingsPopup() supplies the first title itself.
    if (WsPopup* popup = WsPopup::of(this)) {
        popup->setTitle(l10n.t(QStringLiteral("settings.title")));
    }
}

// Passes the form as it stands, including fields this panel has no widget for. The number fields
// are still text here, so no range is checked at this point; messages come back through the
// controller's notice signal.
void SettingsPanel::_save() {
    startTask(this, _registry, _controller->save(_form));
}

// The panel keeps a reference to the registry, which must therefore outlive the popup. The popup's
// result is ignored: closing it saves nothing, and edits not yet saved go away with the panel.
QCoro::Task<> showSettingsPopup(QWidget* context, Registry& registry) {
    auto showing =
        showWsPopup(context,
                    {.title = registry.read(l10nProvider).t(QStringLiteral("settings.title")),
                     .icon = QStringLiteral("settings"),
                     .maxWidth = 600},
                    new SettingsPanel(registry));
    co_await showing;
}

} // namespace tessivane
