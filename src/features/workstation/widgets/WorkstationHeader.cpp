/*
 * Builds the header card and keeps its texts, dot and progress bar current along separate paths.
 * The constructor creates the widgets, lays them out, connects the signals and then runs setBusy
 * and _relabel once, so the header starts in a defined state. A change of the scale leads to
 * refresh; a change of language leads to _relabel, which ends in refresh. The busy line and the
 * bar change only through setBusy. The getters read the widgets back, so they give what the header
 * shows and there is no second copy of the state to keep in step.
 */
#include "features/workstation/widgets/WorkstationHeader.h"

#include "controllers/workstation/ScaleStatusController.h"
#include "core/AppConfig.h"
#include "services/ScaleService.h"
#include "theme/ElidedLabel.h"
#include "theme/Icons.h"
#include "theme/StatusDot.h"
#include "theme/WorkstationTheme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivane {

namespace {

// QProgressBar counts in whole numbers, so a fraction is scaled to this many steps: 0.25 becomes
// 250. setBusy and the constructor must use the same range.
constexpr int kBarSteps = 1000;

} // namespace

// The controller is borrowed and must not be null, because _relabel reads it before the
// constructor ends. The widgets start without a parent; one that is created here but added to no
// layout would never be deleted with the header.
WorkstationHeader::WorkstationHeader(ScaleStatusController* scale, QWidget* parent)
    : QWidget(parent)
    , _scale(scale)
    , _deviceLabel(new QLabel())
    , _dot(new StatusDot(10))
    , _status(new QLabel())
    , _lastUpdate(new QLabel())
    , _packets(new QLabel())
    , _busyIcon(new QLabel())
    , _busy(new ElidedLabel())
    , _version(new QLabel())
    , _signOut(new QPushButton())
    , _syncSales(new QPushButton())
    , _bar(new QProgressBar())
    , _workflow(new QLabel()) {
    setObjectName(QStringLiteral("wsHeader"));
    _busyIcon->setPixmap(
        iconPixmap(QStringLiteral("warning"), colors::secondary, 18, devicePixelRatioF()));
    setTextColour(_busy, colors::selected, true);
    _version->setProperty("role", "hint");
    auto* bar = new QLabel(QStringLiteral("|"));
    bar->setProperty("role", "separator");
    _signOut->setProperty("tone", "text");
    _signOut->setCursor(Qt::PointingHandCursor);
    _syncSales->setProperty("tone", "text");
    _syncSales->setCursor(Qt::PointingHandCursor);
    _syncSales->setObjectName(QStringLiteral("syncSalesNow"));
    // A scan's Return on the workstation must never press it.
    _syncSales->setFocusPolicy(Qt::NoFocus);

    auto* line = new QHBoxLayout();
    line->setSpacing(8);
    line->addWidget(_deviceLabel);
    line->addWidget(_dot);
    line->addWidget(_status);
    line->addSpacing(12);
    line->addWidget(_lastUpdate);
    line->addSpacing(12);
    line->addWidget(_packets);
    line->addStretch(1);
    line->addWidget(_busyIcon);
    // The spacer before the icon has stretch 1 and this label 2, so the label gets the larger part
    // of the spare width. While it is hidden, the spacer takes all of it and the right-hand group
    // stays at the edge.
    line->addWidget(_busy, 2);
    line->addSpacing(12);
    line->addWidget(_version);
    line->addWidget(_syncSales);
    line->addWidget(bar);
    line->addWidget(_signOut);

    _bar->setTextVisible(false);
    _bar->setFixedHeight(6);
    _bar->setRange(0, kBarSteps);
    _bar->setProperty("role", "thinBar");

    _workflow->setAlignment(Qt::AlignCenter);
    _workflow->setWordWrap(true);
    _workflow->setObjectName(QStringLiteral("wsWorkflow"));
    _signOut->setObjectName(QStringLiteral("signOut"));

    // A light card keeps the status readable on the page's gradient.
    auto* card = new QFrame();
    card->setObjectName(QStringLiteral("wsHeaderCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);
    column->addLayout(line);
    column->addWidget(_bar);
    column->addWidget(_workflow);
    // Installing this layout makes the card, and through it the widgets laid out above,
    // descendants of the header, which then owns them.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 0);
    outer->addWidget(card);

    connect(_signOut, &QPushButton::clicked, this, &WorkstationHeader::signOutRequested);
    connect(_syncSales, &QPushButton::clicked, this, &WorkstationHeader::salesSyncRequested);
    connect(_scale, &ScaleStatusController::changed, this, &WorkstationHeader::refresh);
    connect(_scale, &ScaleStatusController::languageChanged, this, &WorkstationHeader::_relabel);
    // Without this call the warning icon and an idle bar would show before any work has begun.
    setBusy(QString(), std::nullopt);
    _relabel();
}

// The text alone decides whether the line shows: a progress given with an empty text still sets
// the bar, but the bar stays hidden.
void WorkstationHeader::setBusy(const QString& text, std::optional<double> progress) {
    _busy->setFullText(text);
    _busy->setVisible(!text.isEmpty());
    _busyIcon->setVisible(!text.isEmpty());
    _bar->setVisible(!text.isEmpty());
    if (progress) {
        // An earlier call without a fraction may have left the range at 0 to 0, so it is restored
        // before the value is set.
        _bar->setRange(0, kBarSteps);
        // Clamping comes first because QProgressBar ignores a value outside its range: 1.2 gives
        // 1000 and -0.1 gives 0. The conversion cuts off the rest, so 0.4567 gives 456.
        _bar->setValue(int(std::clamp(*progress, 0.0, 1.0) * kBarSteps));
    } else {
        // A range of 0 to 0 is Qt's busy indicator; progressValue recognises this state by the
        // maximum of 0.
        _bar->setRange(0, 0);
    }
}

void WorkstationHeader::refresh() {
    const L10n l10n = _scale->l10n();
    const ScaleService& scale = _scale->scale();
    const bool open = scale.isOpen();
    _dot->setColour(open ? colors::success : colors::error);
    // An open scale that reports no port name still needs a text, so it falls back to the
    // translated word for connected.
    _status->setText(open ? scale.openPort().value_or(l10n.t(QStringLiteral("ws.connected")))
                          : l10n.t(QStringLiteral("ws.disconnected")));
    const auto last = scale.lastUpdate();
    _lastUpdate->setText(l10n.t(QStringLiteral("status.last_update")) + QStringLiteral(": ") +
                         (last ? last->toLocalTime().toString(QStringLiteral("HH:mm:ss"))
                               : QStringLiteral("--:--:--")));
    _packets->setText(l10n.t(QStringLiteral("status.packets")) + QStringLiteral(": ") +
                      QString::number(scale.packetCount()));
}

void WorkstationHeader::_relabel() {
    const L10n l10n = _scale->l10n();
    _deviceLabel->setText(l10n.t(QStringLiteral("status.device")) + QStringLiteral(":"));
    _version->setText(QStringLiteral("Tessivane v") + AppConfig::version);
    _signOut->setText(l10n.t(QStringLiteral("status.sign_out")));
    _syncSales->setText(l10n.t(QStringLiteral("sync.now")));
    // Copied from the button, so it must follow setText or it would keep the previous language.
    _syncSales->setAccessibleName(_syncSales->text());
    _workflow->setText(l10n.t(QStringLiteral("header.workflow")));
    // The status, last update and packet lines contain translated words too, so they are rebuilt
    // in the new language.
    refresh();
}

QString WorkstationHeader::statusText() const {
    return _status->text();
}

QString WorkstationHeader::lastUpdateText() const {
    return _lastUpdate->text();
}

QString WorkstationHeader::packetsText() const {
    return _packets->text();
}

QString WorkstationHeader::busyText() const {
    // isVisibleTo asks whether the label would show if the header did, so the answer is also right
    // while the header itself is not on screen.
    return _busy->isVisibleTo(this) ? _busy->fullText() : QString();
}

std::optional<int> WorkstationHeader::progressValue() const {
    if (!_bar->isVisibleTo(this)) {
        return std::nullopt;
    }
    return _bar->maximum() == 0 ? -1 : _bar->value();
}

} // namespace tessivane
