/*
 * Shows one card for the photo camera and one for the video camera, both built and filled by the
 * same code with a flag telling them apart. A pick in a box goes to the controller, whose changed
 * signal leads to _refresh(), which rewrites every text, list and enabled state from the
 * controller's values. The widgets therefore hold no state worth keeping, and a language change is
 * handled by the same call. The camera search starts only once the panel is shown.
 */
#include "features/devices/CameraSettingsPanel.h"

#include "controllers/devices/CameraSettingsController.h"
#include "core/CameraLabels.h"
#include "core/MediaPreset.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/StartTask.h"
#include "theme/Icons.h"
#include "theme/Spinner.h"
#include "theme/WsPopup.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tessivane {

namespace {

const QColor kDark(0x2C, 0x3E, 0x50);

QLabel* infoLabel() {
    auto* label = new QLabel();
    label->setFixedWidth(88);
    label->setProperty("role", "infoLabel");
    return label;
}

QLabel* infoValue() {
    auto* label = new QLabel();
    label->setProperty("role", "infoValue");
    label->setWordWrap(true);
    return label;
}

} // namespace

CameraSettingsPanel::CameraSettingsPanel(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _controller(new CameraSettingsController(registry, this))
    , _stack(new QStackedLayout(this))
    , _error(new QLabel())
    , _applying(new QWidget())
    , _applyingText(new QLabel())
    , _hint(new QLabel()) {
    auto* loading = new QWidget();
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new Spinner(32, 3), 0, Qt::AlignCenter);
    loading->setMinimumHeight(160);

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(12);
    _error->setProperty("role", "error");
    _error->setWordWrap(true);
    column->addWidget(_error);
    auto* applyingRow = new QHBoxLayout(_applying);
    applyingRow->setContentsMargins(0, 0, 0, 0);
    applyingRow->addWidget(new Spinner(16, 2));
    applyingRow->addWidget(_applyingText, 1);
    column->addWidget(_applying);
    // _section() appends its card to the layout of `content`, so that layout must exist by now,
    // and the order of these calls puts photo above video and both above the hint.
    _photo = _section(false, content);
    _video = _section(true, content);
    _hint->setProperty("role", "hint");
    _hint->setWordWrap(true);
    column->addWidget(_hint);
    column->addStretch(1);
    auto* scroll = new QScrollArea();
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    // The order fixes the page numbers _refresh() uses: 0 is the spinner, 1 the settings.
    _stack->addWidget(loading);
    _stack->addWidget(scroll);
    connect(_controller, &CameraSettingsController::changed, this, &CameraSettingsPanel::_refresh);
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == l10nProvider.key) {
            _refresh();
        }
    });
    // Fills the widgets before they are first seen. Both sections must have been assigned by now,
    // as _fill() goes through their pointers.
    _refresh();
}

// Builds one card and returns the pointers to its changeable parts. No texts are set here; _fill()
// supplies them, so they can follow the language.
CameraSettingsPanel::Section CameraSettingsPanel::_section(bool video, QWidget* parent) {
    Section section{.title = new QLabel(),
                    .caption = new QLabel(),
                    .cameras = new QComboBox(),
                    .refresh = new QPushButton(),
                    .statusLabel = infoLabel(),
                    .status = infoValue(),
                    .resolutionLabel = infoLabel(),
                    .resolution = infoValue(),
                    .count = new QLabel()};
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("wsCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto* titleRow = new QHBoxLayout();
    auto* icon = new QLabel();
    icon->setPixmap(iconPixmap(video ? QStringLiteral("videocam") : QStringLiteral("photo_camera"),
                               QColor(0x21, 0x96, 0xF3), 20, devicePixelRatioF()));
    section.title->setProperty("role", "sectionTitle");
    titleRow->addWidget(icon);
    titleRow->addWidget(section.title, 1);
    column->addLayout(titleRow);
    section.caption->setProperty("role", "fieldLabel");
    column->addWidget(section.caption);
    auto* pickRow = new QHBoxLayout();
    section.cameras->setMinimumWidth(200);
    section.cameras->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    section.refresh->setProperty("tone", "outlined");
    section.refresh->setIcon(themedIcon(QStringLiteral("refresh"), kDark));
    section.refresh->setCursor(Qt::PointingHandCursor);
    pickRow->addWidget(section.cameras, 1);
    pickRow->addWidget(section.refresh);
    column->addLayout(pickRow);
    auto* info = new QGridLayout();
    info->addWidget(section.statusLabel, 0, 0);
    info->addWidget(section.status, 0, 1);
    info->addWidget(section.resolutionLabel, 1, 0);
    info->addWidget(section.resolution, 1, 1);
    column->addLayout(info);
    section.count->setProperty("role", "hint");
    column->addWidget(section.count);
    // The layout of `parent` places the card. The labels and the box belong to the card through
    // its own layouts; Section merely points at them.
    parent->layout()->addWidget(card);

    // `activated` comes from a user's choice only, not from the index changes made in _fill(), so
    // filling the list can't choose a camera by itself.
    connect(section.cameras, &QComboBox::activated, this, [this, video](int index) {
        // Looks the box up through the member because the local `section` is gone by the time this
        // runs. The item's data is the full camera name; its visible text may be reworded or
        // shortened.
        const QString name = (video ? _video : _photo).cameras->itemData(index).toString();
        if (video) {
            _controller->chooseVideo(name);
        } else {
            _controller->choosePhoto(name);
        }
    });
    // Both cards start the same refresh, since they share the controller's one camera list.
    connect(section.refresh, &QPushButton::clicked, this,
            [this] { startTask(this, _registry, _controller->refresh()); });
    return section;
}

void CameraSettingsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget can be shown repeatedly, for instance after being hidden; the flag keeps the
    // automatic search to the first time. Later searches come from the refresh buttons.
    if (!_started) {
        _started = true;
        // After the popup's first frame.
        QTimer::singleShot(0, this, [this] { startTask(this, _registry, _controller->refresh()); });
    }
}

void CameraSettingsPanel::_refresh() {
    const L10n l10n = _registry.read(l10nProvider);
    // There is no popup yet when the constructor calls this, as the panel is built before it is
    // handed to showWsPopup(). Later calls keep the popup's title in the current language.
    if (auto* popup = WsPopup::of(this)) {
        popup->setTitle(l10n.t(QStringLiteral("camera.title")));
    }
    _stack->setCurrentIndex(_controller->loading() ? 0 : 1);
    _error->setVisible(_controller->error().has_value());
    // Without an error the text is emptied as well as hidden, so no old message is left in the
    // label.
    _error->setText(_controller->error().value_or(QString()));
    _applying->setVisible(_controller->applying());
    _applyingText->setText(l10n.t(QStringLiteral("camera.applying")));
    _hint->setText(l10n.t(QStringLiteral("camera.hint")));
    _fill(_photo, false);
    _fill(_video, true);
}

void CameraSettingsPanel::_fill(Section& section, bool video) {
    const L10n l10n = _registry.read(l10nProvider);
    // Empty when no camera is chosen for this use; it decides both the status text and the
    // selected entry below.
    const auto& chosen = video ? _controller->videoName() : _controller->photoName();
    section.title->setText(
        l10n.t(video ? QStringLiteral("camera.video") : QStringLiteral("camera.photo")));
    section.caption->setText(l10n.t(QStringLiteral("camera.select")));
    section.refresh->setText(l10n.t(QStringLiteral("ws.refresh")));
    section.statusLabel->setText(l10n.t(QStringLiteral("camera.status")));
    section.resolutionLabel->setText(l10n.t(QStringLiteral("ws.resolution")));
    section.status->setText(
        l10n.t(chosen ? QStringLiteral("camera.applied") : QStringLiteral("camera.none")));
    section.resolution->setText(
        MediaPreset::byId(video ? _controller->videoResolution() : _controller->photoResolution())
            .label());
    section.count->setText(
        l10n.t(QStringLiteral("camera.count"),
               {{QStringLiteral("n"), QString::number(_controller->cameras().size())}}));
    // Clearing and refilling moves the current index several times. The blocker keeps the box
    // silent until the function returns, so it also covers setCurrentIndex().
    const QSignalBlocker quiet(section.cameras);
    section.cameras->clear();
    const QFontMetrics metrics(section.cameras->font());
    for (const CameraDescription& camera : _controller->cameras()) {
        // The visible name is cut to 320 px with an ellipsis at its end, so a long name can't
        // stretch the box. The full name travels as item data, which the choice handler and
        // findData() work with.
        section.cameras->addItem(
            metrics.elidedText(cameraDisplayName(camera.name), Qt::ElideRight, 320), camera.name);
    }
    // An index of -1 leaves the box without a selection. It results when nothing is chosen and
    // also when the chosen name isn't among the cameras listed, since findData() then returns -1.
    section.cameras->setCurrentIndex(chosen ? section.cameras->findData(*chosen) : -1);
    // Both controls are locked while a choice is being applied. With no cameras only the box is
    // disabled: refresh stays available so that one connected later can be found.
    section.cameras->setEnabled(!_controller->applying() && !_controller->cameras().isEmpty());
    section.refresh->setEnabled(!_controller->applying());
}

QCoro::Task<> showCameraSettingsPopup(QWidget* context, Registry& registry) {
    // The title given here is the opening one; _refresh() replaces it when the language changes.
    auto showing =
        showWsPopup(context,
                    {.title = registry.read(l10nProvider).t(QStringLiteral("camera.title")),
                     .icon = QStringLiteral("videocam"),
                     .maxWidth = 640,
                     .fitContent = true},
                    new CameraSettingsPanel(registry));
    // Resumes when the popup closes. The registry is held by reference in the panel and must live
    // at least that long.
    co_await showing;
}

} // namespace tessivane
