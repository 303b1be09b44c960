#include "features/workstation/WorkstationScreen.h"

#include "features/workstation/WorkstationController.h"
#include "features/workstation/widgets/CameraPanel.h"
#include "features/workstation/widgets/LogPanel.h"
#include "features/workstation/widgets/MediaFilePicker.h"
#include "features/workstation/widgets/MediaGallery.h"
#include "features/workstation/widgets/ProductFormCard.h"
#include "features/workstation/widgets/ScalePanel.h"
#include "features/workstation/widgets/VideoPanel.h"
#include "providers/CameraProviders.h"
#include "providers/LauncherProviders.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "providers/SchedulerProviders.h"
#include "providers/SettingsProviders.h"
#include "providers/StartTask.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

namespace tessivane {

namespace {

double aspectOf(const MediaPreset& preset) {
    return preset.width / double(preset.height);
}

} // namespace

WorkstationScreen::WorkstationScreen(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _controller(new WorkstationController(registry, this))
    , _scroll(new QScrollArea())
    , _topRow(new QWidget())
    , _bottomRow(new QWidget())
    , _scalePanel(new ScalePanel(registry, QStringLiteral("lb"))) {
    auto* top = new QHBoxLayout(_topRow);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(12);
    auto* bottom = new QHBoxLayout(_bottomRow);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(12);
    bottom->addWidget(_scalePanel, 1);
    bottom->addWidget(new LogPanel(registry), 1);

    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("wsPage"));
    page->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addWidget(_topRow);
    column->addStretch(1);
    column->addWidget(_bottomRow);
    _scroll->setWidget(page);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _scroll->viewport()->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_scroll);

    registry.read(appLogProvider)->info(registry.read(l10nProvider).t(QStringLiteral("ws.ready")));
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == settingsProvider.key) {
            startTask(this, _registry, _controller->loadSettings());
        } else if (key == l10nProvider.key) {
            _relabel();
        }
    });
    connect(_controller, &WorkstationController::propsChanged, this,
            &WorkstationScreen::_pushProps);
    connect(_controller, &WorkstationController::mediaChanged, this,
            &WorkstationScreen::_pushProps);
    startTask(this, _registry, _start());
}

QCoro::Task<> WorkstationScreen::_start() {
    const QPointer<WorkstationScreen> self(this);
    auto loading = _controller->loadSettings();
    co_await loading;
    if (self) {
        _buildCapture();
    }
}

void WorkstationScreen::_buildCapture() {
    const L10n l10n = _registry.read(l10nProvider);
    const QPointer<WorkstationScreen> self(this);
    const auto environment = [&] {
        return CaptureEnvironment{
            .hub = _registry.read(cameraHubProvider),
            .scheduler = _registry.read(schedulerProvider),
            .mediaRoot = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
            .pickFile = [self](bool video) -> QCoro::Task<QString> {
                if (!self) {
                    co_return QString();
                }
                auto picking =
                    pickMediaFile(self->window(), video, self->_registry.read(l10nProvider));
                co_return co_await picking;
            }};
    };
    _photoPanel = new CameraPanel(environment(), l10n, _controller->photoProps());
    _videoPanel = new VideoPanel(environment(), l10n, _controller->videoProps());
    const auto launcher = _registry.read(launcherProvider);
    _photoGallery =
        new MediaGallery({}, aspectOf(_photoPanel->controller()->preset()), l10n, launcher);
    _videoGallery =
        new MediaGallery({}, aspectOf(_videoPanel->controller()->preset()), l10n, launcher);
    _photoPanel->setGallery(_photoGallery);
    _videoPanel->setGallery(_videoGallery);
    _form = new ProductFormCard(l10n);
    auto* top = static_cast<QHBoxLayout*>(_topRow->layout());
    top->addWidget(_photoPanel, 1, Qt::AlignTop);
    top->addWidget(_videoPanel, 1, Qt::AlignTop);
    top->addWidget(_form, 2, Qt::AlignTop);

    WorkstationController* controller = _controller;
    for (CapturePanelController* panel :
         {static_cast<CapturePanelController*>(_photoPanel->controller()),
          static_cast<CapturePanelController*>(_videoPanel->controller())}) {
        connect(panel, &CapturePanelController::log, controller, &WorkstationController::log);
    }
    CameraPanelController* photo = _photoPanel->controller();
    VideoPanelController* video = _videoPanel->controller();
    connect(photo, &CameraPanelController::photoReady, controller, &WorkstationController::onPhoto);
    connect(video, &VideoPanelController::videoReady, controller, &WorkstationController::onVideo);
    connect(video, &VideoPanelController::recordingChanged, controller,
            &WorkstationController::setRecording);
    connect(photo, &CapturePanelController::cameraChosen, this, [this](const QString& name) {
        startTask(this, _registry, _controller->photoCameraChosen(name));
    });
    connect(video, &CapturePanelController::cameraChosen, this, [this](const QString& name) {
        startTask(this, _registry, _controller->videoCameraChosen(name));
    });
    connect(photo, &CapturePanelController::resolutionChanged, this, [this](const QString& id) {
        startTask(this, _registry, _controller->saveAtOnce({.photoResolution = id}));
    });
    connect(video, &CapturePanelController::resolutionChanged, this, [this](const QString& id) {
        startTask(this, _registry, _controller->saveAtOnce({.videoResolution = id}));
    });
    connect(photo, &CapturePanelController::rotationChanged, this, [this](int turns) {
        startTask(this, _registry, _controller->saveAtOnce({.photoRotateTurns = turns}));
    });
    connect(video, &CapturePanelController::rotationChanged, this, [this](int turns) {
        startTask(this, _registry, _controller->saveAtOnce({.videoRotateTurns = turns}));
    });
    for (MediaGallery* gallery : {_photoGallery, _videoGallery}) {
        connect(gallery, &MediaGallery::removeRequested, controller,
                &WorkstationController::removeMedia);
    }
    connect(_form, &ProductFormCard::photoRequested, this,
            [this] { startTask(this, _registry, _photoPanel->controller()->capturePhoto()); });
    connect(_form, &ProductFormCard::importPhotoRequested, this,
            [this] { startTask(this, _registry, _photoPanel->controller()->importPhoto()); });
    connect(_form, &ProductFormCard::recordRequested, this,
            [this] { startTask(this, _registry, _videoPanel->controller()->toggleRecord()); });
    connect(_form, &ProductFormCard::importVideoRequested, this,
            [this] { startTask(this, _registry, _videoPanel->controller()->importVideo()); });
    connect(_form, &ProductFormCard::clearImagesRequested, controller,
            &WorkstationController::clearImages);
    photo->boot();
    video->boot();
    _pushProps();
}

void WorkstationScreen::_pushProps() {
    if (const auto& settings = _controller->settings()) {
        _scalePanel->setUnit(settings->weightUnit);
    }
    if (_photoPanel == nullptr) {
        return;
    }
    _photoPanel->controller()->update(_controller->photoProps());
    _videoPanel->controller()->update(_controller->videoProps());
    _showMedia();
}

void WorkstationScreen::_showMedia() {
    if (_photoGallery == nullptr) {
        return;
    }
    _photoGallery->setItems(_controller->images(), aspectOf(_photoPanel->controller()->preset()));
    _videoGallery->setItems(_controller->videos(), aspectOf(_videoPanel->controller()->preset()));
    const CaptureProps photo = _controller->photoProps();
    _form->setMedia(photo.count, photo.limit, int(_controller->videos().size()),
                    _controller->recording());
}

void WorkstationScreen::_relabel() {
    if (_photoPanel != nullptr) {
        const L10n l10n = _registry.read(l10nProvider);
        _photoPanel->setL10n(l10n);
        _videoPanel->setL10n(l10n);
        _form->setL10n(l10n);
    }
}

void WorkstationScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _bottomRow->setFixedHeight(std::clamp(static_cast<int>(height() * 0.32), 180, 280));
}

} // namespace tessivane
