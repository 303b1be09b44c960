/*
 * Shows one update offer and follows its download. The constructor moves the info into an
 * UpdateDialogController and lays out the texts that stay the same; the ready hint, progress,
 * error and buttons are brought in line with the controller by _redraw at each `changed`. The
 * first show starts probeCache, the primary button calls start(), and Later goes straight to the
 * controller. When the controller emits `finished`, the dialog closes the popup around it, which
 * lets showAppUpdateDialog complete.
 */
#include "features/update/UpdateDialog.h"

#include "controllers/update/UpdateDialogController.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/StartTask.h"
#include "theme/WorkstationTheme.h"
#include "theme/WsPopup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessivane {

namespace {

// In pixels. showAppUpdateDialog adds 48 to it for the popup's maximum width, giving 468, so the
// two change together.
constexpr int kContentWidth = 420;

// Plain text keeps release notes and other inserted strings literal: a "<" in them is shown, not
// read as markup. Word wrap lets long text grow downwards within the fixed width.
QLabel* paragraph(const QString& text = {}) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// `info` is moved into the controller, so the body reads the offer back through
// _controller->info(). The title, version text, notes and hint texts are translated once here, and
// a language switch while the dialog is open does not redo them.
UpdateDialog::UpdateDialog(Registry& registry, AppUpdateInfo info, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _controller(new UpdateDialogController(registry, std::move(info), this))
    , _readyHint(paragraph())
    , _bar(new QProgressBar())
    , _progressText(paragraph())
    , _error(paragraph())
    , _later(new QPushButton())
    , _primary(new QPushButton()) {
    const L10n l10n = registry.read(l10nProvider);
    const AppUpdateInfo& offer = _controller->info();
    setFixedWidth(kContentWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(wsPopupTitle(QStringLiteral("system_update_alt"),
                                   l10n.t(QStringLiteral("update.title")), colors::primary));
    // `current` is optional; without it the sentence names the version with the "update.unknown"
    // text.
    auto* body =
        paragraph(l10n.t(QStringLiteral("update.body"),
                         {{QStringLiteral("current"),
                           offer.current.value_or(l10n.t(QStringLiteral("update.unknown")))},
                          {QStringLiteral("latest"), offer.latest}}));
    body->setObjectName(QStringLiteral("updateBody"));
    column->addWidget(body);
    // Notes of nothing but white space count as none, so no blank label takes up room in the
    // column.
    if (const QString notes = offer.notes.trimmed(); !notes.isEmpty()) {
        auto* notesLabel = paragraph(notes);
        notesLabel->setObjectName(QStringLiteral("updateNotes"));
        setTextColour(notesLabel, colors::muted);
        column->addWidget(notesLabel);
    }
    if (_controller->forced()) {
        auto* hint = paragraph(l10n.t(QStringLiteral("update.force_hint")));
        hint->setObjectName(QStringLiteral("updateForceHint"));
        setTextColour(hint, colors::secondary);
        column->addWidget(hint);
    }
    _readyHint->setObjectName(QStringLiteral("updateReadyHint"));
    _readyHint->setText(l10n.t(QStringLiteral("update.ready_hint")));
    setTextColour(_readyHint, colors::primary);
    column->addWidget(_readyHint);
    _bar->setObjectName(QStringLiteral("updateProgressBar"));
    _bar->setTextVisible(false);
    _bar->setFixedHeight(6);
    column->addWidget(_bar);
    _progressText->setObjectName(QStringLiteral("updateProgress"));
    _progressText->setProperty("role", "hint");
    column->addWidget(_progressText);
    _error->setObjectName(QStringLiteral("updateError"));
    _error->setProperty("role", "error");
    column->addWidget(_error);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 6, 0, 0);
    buttons->addStretch(1);
    _later->setObjectName(QStringLiteral("updateLater"));
    _later->setProperty("tone", "text");
    _later->setText(l10n.t(QStringLiteral("update.later")));
    _later->setCursor(Qt::PointingHandCursor);
    _primary->setObjectName(QStringLiteral("updatePrimary"));
    _primary->setProperty("tone", "filled");
    _primary->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(_later);
    buttons->addWidget(_primary);
    column->addLayout(buttons);

    connect(_later, &QPushButton::clicked, _controller, &UpdateDialogController::later);
    connect(_primary, &QPushButton::clicked, this,
            [this] { startTask(this, _registry, _controller->start()); });
    connect(_controller, &UpdateDialogController::changed, this, &UpdateDialog::_redraw);
    // WsPopup::of gives null when the dialog does not sit in a popup, and then there is nothing to
    // close. The popup is closed with nullopt, that is without a result.
    connect(_controller, &UpdateDialogController::finished, this, [this] {
        if (WsPopup* popup = WsPopup::of(this)) {
            popup->closeWith(std::nullopt);
        }
    });
    // The first `changed` may come much later, so the initial visibility and the primary button's
    // text are set here.
    _redraw();
}

// Qt can show a widget more than once, so _probed keeps the cache probe to the first time. The
// zero timer puts the probe off until control is back in the event loop, after this show event has
// been handled; with `this` as its context it is dropped if the dialog is destroyed first.
void UpdateDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!_probed) {
        _probed = true;
        QTimer::singleShot(0, this,
                           [this] { startTask(this, _registry, _controller->probeCache()); });
    }
}

// Sets the state-dependent widgets from the controller alone and remembers nothing between calls,
// so it may run after whatever change came last.
void UpdateDialog::_redraw() {
    const L10n l10n = _registry.read(l10nProvider);
    const UpdateDialogController& state = *_controller;
    const bool downloading = state.downloading();
    // The hint gives way to the progress bar while a download runs.
    _readyHint->setVisible(state.ready() && !downloading);
    _bar->setVisible(downloading);
    _progressText->setVisible(downloading);
    if (state.progress()) {
        _bar->setRange(0, 1000);
        // A thousand steps let the bar move in tenths of a percent: 0.375 becomes 375. Clamping
        // first keeps a value such as 1.2 at 1000, inside the range.
        _bar->setValue(static_cast<int>(std::clamp(*state.progress(), 0.0, 1.0) * 1000));
        _progressText->setText(
            l10n.t(QStringLiteral("update.progress"),
                   {{QStringLiteral("pct"),
                     QString::number(UpdateDialogController::percentOf(*state.progress()))}}));
    } else {
        // Moving without a value while the size cannot be told.
        _bar->setRange(0, 0);
        _progressText->setText(l10n.t(QStringLiteral("update.downloading")));
    }
    // error() holds a text key, not a finished sentence, so it is translated here. Without an
    // error the label is emptied and hidden.
    _error->setVisible(state.error().has_value());
    _error->setText(state.error() ? l10n.t(*state.error()) : QString());
    // There is nothing to put off when the update is forced, or once a download or installation is
    // under way.
    _later->setVisible(!state.forced() && !downloading && !state.installing());
    _primary->setText(l10n.t(state.primaryLabel()));
    _primary->setEnabled(!downloading && !state.installing());
}

QCoro::Task<> showAppUpdateDialog(QWidget* context, Registry& registry, AppUpdateInfo info) {
    // Must be read before `info` is moved into the dialog below. A forced update makes the popup
    // non-dismissible, matching the missing Later button. The popup's own header is off because
    // the dialog adds its title itself.
    const bool forced = info.isForced();
    auto showing = showWsPopup(context,
                               {.maxWidth = kContentWidth + 48,
                                .fitContent = true,
                                .header = false,
                                .dismissible = !forced},
                               new UpdateDialog(registry, std::move(info)));
    co_await showing;
}

} // namespace tessivane
