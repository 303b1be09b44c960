/*
 * Builds the workstation page and connects its controller with its widgets. The constructor lays
 * out the parts that need no camera and connects their signals, then starts a coroutine that loads
 * the settings, builds the two capture panels and starts the controller. Until then the panel and
 * gallery pointers are null, and the methods that use them check for this. Changes in the
 * controller reach the panels through `_pushProps` and the header through `_showState`, while the
 * panels' results and settings return to the controller as signals. Several paths, some delayed,
 * end by giving the keyboard focus back to the scan field.
 */
#include "features/workstation/WorkstationScreen.h"

#include "controllers/workstation/ActivityLogController.h"
#include "controllers/workstation/ScaleStatusController.h"
#include "controllers/workstation/WorkstationController.h"
#include "core/MediaRoot.h"
#include "features/devices/ScaleDevicePanel.h"
#include "features/shared/EditConflictDialog.h"
#include "features/shared/MediaFilePicker.h"
#include "features/workstation/ScanKeyboard.h"
#include "features/workstation/widgets/CameraPanel.h"
#include "features/workstation/widgets/LogPanel.h"
#include "features/workstation/widgets/MediaGallery.h"
#include "features/workstation/widgets/MediaPreview.h"
#include "features/workstation/widgets/ProductFormCard.h"
#include "features/workstation/widgets/ScalePanel.h"
#include "features/workstation/widgets/SubmitDialog.h"
#include "features/workstation/widgets/VideoPanel.h"
#include "features/workstation/widgets/WorkstationHeader.h"
#include "providers/AuthProviders.h"
#include "providers/CameraProviders.h"
#include "providers/L10nProvider.h"
#include "providers/LauncherProviders.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "providers/SalesProviders.h"
#include "providers/SchedulerProviders.h"
#include "providers/StartTask.h"
#include "theme/TransparentScroll.h"
#include "theme/WsPopup.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tessivane {

namespace {

constexpr auto kFocusDebounce = std::chrono::milliseconds(120);

// Dividing by a double keeps the fraction: 640 by 480 gives 1.33, where whole-number division
// would give 1. The height must not be 0.
double aspectOf(const MediaPreset& preset) {
    return preset.width / double(preset.height);
}

// Answers false without showing a dialog when the page is already gone. The pointer is taken by
// value, so the coroutine holds its own copy instead of a reference to the caller's.
QCoro::Task<bool> askOver(QPointer<QWidget> screen, WorkstationDialog dialog) {
    if (!screen) {
        co_return false;
    }
    auto asking = showSubmitDialog(screen, std::move(dialog));
    co_return co_await asking;
}

} // namespace

// Members are initialised in the order the class declares them, so `_controller` must stay
// declared before `_form`, and `_scale` before `_header` and `_scalePanel`, which receive them.
// Widgets made here without a parent get one from the layouts they are put in.
WorkstationScreen::WorkstationScreen(Registry& registry, std::optional<QString> id, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _controller(new WorkstationController(registry, std::move(id), this))
    , _scale(new ScaleStatusController(registry, this))
    , _header(new WorkstationHeader(_scale))
    , _topRow(new QWidget())
    , _bottomRow(new QWidget())
    , _scalePanel(new ScalePanel(_scale, QStringLiteral("lb")))
    , _form(new ProductFormCard(_controller)) {
    auto* top = new QHBoxLayout(_topRow);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(12);
    // The form has the row to itself until `_buildCapture` inserts the two panels before it.
    top->addWidget(_form, 2, Qt::AlignTop);
    auto* bottom = new QHBoxLayout(_bottomRow);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(12);
    bottom->addWidget(_scalePanel, 1);
    bottom->addWidget(new LogPanel(new ActivityLogController(registry, this)), 1);

    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("wsPage"));
    page->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addWidget(_topRow);
    // Takes up spare height, so on a tall page the bottom row sits at the lower edge and the
    // capture row at the top.
    column->addStretch(1);
    column->addWidget(_bottomRow);
    _scroll = makeTransparentScroll(page);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(_header);
    outer->addWidget(_scroll, 1);

    _controller->setDialogs([screen = QPointer<QWidget>(this)](WorkstationDialog dialog) {
        return askOver(screen, std::move(dialog));
    });
    _controller->setConflictAsker(editConflictAskerOver(this));
    // The registry reports each change by key; a change of any key but the language's is ignored
    // here.
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == l10nProvider.key) {
            _relabel();
        }
    });
    connect(_controller, &WorkstationController::propsChanged, this,
            &WorkstationScreen::_pushProps);
    // A media change takes the same route as a props change, because `_pushProps` also refills the
    // galleries.
    connect(_controller, &WorkstationController::mediaChanged, this,
            &WorkstationScreen::_pushProps);
    connect(_controller, &WorkstationController::stateChanged, this,
            &WorkstationScreen::_showState);
    // Must come after the form, whose scan field it is given. The busy and popup states are passed
    // as functions, so they can be asked for at the moment of a key press instead of being fixed
    // now.
    _keyboard = new ScanKeyboard(
        this, _form->scanField(), [this] { return _controller->busy(); },
        [this] { return _popupOpen(); }, [this](const QString& code) { _form->takeScan(code); });
    connect(_controller, &WorkstationController::scanFocusWanted, this, [this](bool always) {
        // Waits for the next turn of the event loop, so the code that emitted the signal finishes
        // its own focus changes first. With `always` the scan field takes the focus even from
        // another field; without it, a field in use keeps it.
        QTimer::singleShot(0, this, [this, always] {
            if (always) {
                _keyboard->focusScanField();
            } else {
                _recoverScanFocus();
            }
        });
    });
    connect(_form, &ProductFormCard::optionListClosed, _keyboard, &ScanKeyboard::focusScanField);
    connect(_scalePanel, &ScalePanel::weightApplied, _controller,
            &WorkstationController::applyLastScaleReading);
    connect(_scalePanel, &ScalePanel::deviceRequested, this,
            [this] { startTask(this, _registry, showScaleDevicePopup(this, _registry)); });
    connect(_header, &WorkstationHeader::signOutRequested, this,
            [this] { startTask(this, _registry, signOut(_registry)); });
    connect(_header, &WorkstationHeader::salesSyncRequested, this,
            [this] { startTask(this, _registry, syncSalesNow(_registry)); });
    connect(_form, &ProductFormCard::photoRequested, this, &WorkstationScreen::_handlePhoto);
    connect(_form, &ProductFormCard::importPhotoRequested, this,
            &WorkstationScreen::_handleImportPhoto);
    connect(_form, &ProductFormCard::recordRequested, this, &WorkstationScreen::_handleRecord);
    connect(_form, &ProductFormCard::importVideoRequested, this,
            &WorkstationScreen::_handleImportVideo);
    connect(_form, &ProductFormCard::previewRequested, this, [this](const LocalMedia& medium) {
        startTask(this, _registry,
                  showMediaPreview(this, medium, _registry.read(l10nProvider),
                                   _registry.read(launcherProvider)));
    });
    connect(qApp, &QApplication::focusChanged, this, &WorkstationScreen::_onGlobalFocusChange);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    // The check is put off by one turn so that Qt can first return the focus to
                    // the widget that had it before the application was left.
                    QTimer::singleShot(0, this, &WorkstationScreen::_recoverScanFocus);
                }
            });
    // Must stay last: a QCoro task runs at once up to its first suspension, so `_start` may
    // already use the widgets and connections made above.
    startTask(this, _registry, _start());
}

void WorkstationScreen::setRouteId(const std::optional<QString>& id) {
    _controller->setRouteId(id);
}

// The order matters: the panels are built from props that depend on the loaded settings, and the
// controller starts once there are panels to receive its changes. The page may be destroyed during
// the first wait, hence the guarded pointer; after the second wait no member is touched.
QCoro::Task<> WorkstationScreen::_start() {
    const QPointer<WorkstationScreen> self(this);
    auto loading = _controller->loadSettings();
    co_await loading;
    if (!self) {
        co_return;
    }
    _buildCapture();
    auto starting = _controller->start();
    co_await starting;
}

// Meant to run once, after the settings are loaded. It never suspends, so the event loop cannot
// run between the creation of the first panel and the last connection.
void WorkstationScreen::_buildCapture() {
    const L10n l10n = _registry.read(l10nProvider);
    const QPointer<WorkstationScreen> self(this);
    // A function rather than one value, so each panel is handed an environment of its own.
    const auto environment = [&] {
        return CaptureEnvironment{.hub = _registry.read(cameraHubProvider),
                                  .scheduler = _registry.read(schedulerProvider),
                                  .mediaRoot = mediaRoot(),
                                  .pickFile = [self](bool video) -> QCoro::Task<QString> {
                                      // Captures of a coroutine lambda live in the lambda object,
                                      // not in the coroutine's frame, so `self` is read before the
                                      // first suspension and not after it. A page that is gone
                                      // gives an empty path.
                                      if (!self) {
                                          co_return QString();
                                      }
                                      auto picking =
                                          pickMediaFile(self->window(), video,
                                                        self->_registry.read(l10nProvider));
                                      co_return co_await picking;
                                  }};
    };
    _photoPanel = new CameraPanel(environment(), l10n, _controller->photoProps());
    _videoPanel = new VideoPanel(environment(), l10n, _controller->videoProps());
    const auto launcher = _registry.read(launcherProvider);
    // The galleries come after the panels because their aspect ratio is taken from the panel
    // controllers' presets. They start empty and are filled by `_pushProps` below.
    _photoGallery =
        new MediaGallery({}, aspectOf(_photoPanel->controller()->preset()), l10n, launcher);
    _videoGallery =
        new MediaGallery({}, aspectOf(_videoPanel->controller()->preset()), l10n, launcher);
    _photoPanel->setGallery(_photoGallery);
    _videoPanel->setGallery(_videoGallery);
    // The cast holds because the constructor gave this row a QHBoxLayout. Inserting at 0 and 1
    // leaves the form last; with stretches 1, 1 and 2, a row 1224 wide has 1200 left after two
    // gaps of 12, shared as 300, 300 and 600 if the widgets' size limits allow.
    auto* top = static_cast<QHBoxLayout*>(_topRow->layout());
    top->insertWidget(0, _photoPanel, 1, Qt::AlignTop);
    top->insertWidget(1, _videoPanel, 1, Qt::AlignTop);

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
    // Booting comes after the connections, so signals sent while a camera opens already have their
    // receivers.
    photo->boot();
    video->boot();
    // Catches up on changes that arrived before the panels existed, when `_pushProps` returned
    // early.
    _pushProps();
}

// The action is called after the null check, so the handlers' lambdas may use their panel without
// checking it again. Those lambdas are plain functions that return the panel controller's task, so
// that task does not depend on `action` outliving this call.
void WorkstationScreen::_panelAction(const QWidget* panel, const QString& notReadyKey,
                                     const std::function<QCoro::Task<>()>& action) {
    if (panel == nullptr) {
        _controller->log(_registry.read(l10nProvider).t(notReadyKey), true);
        return;
    }
    startTask(this, _registry, action());
}

void WorkstationScreen::_handlePhoto() {
    _panelAction(_photoPanel, QStringLiteral("log.photo_cam_not_ready"),
                 [this] { return _photoPanel->controller()->capturePhoto(); });
}

void WorkstationScreen::_handleImportPhoto() {
    _panelAction(_photoPanel, QStringLiteral("log.photo_panel_not_ready"),
                 [this] { return _photoPanel->controller()->importPhoto(); });
}

void WorkstationScreen::_handleRecord() {
    _panelAction(_videoPanel, QStringLiteral("log.video_cam_not_ready"),
                 [this] { return _videoPanel->controller()->toggleRecord(); });
}

void WorkstationScreen::_handleImportVideo() {
    _panelAction(_videoPanel, QStringLiteral("log.video_panel_not_ready"),
                 [this] { return _videoPanel->controller()->importVideo(); });
}

void WorkstationScreen::_pushProps() {
    // The photo panel stands for both, since `_buildCapture` creates them in one go.
    if (_photoPanel == nullptr) {
        return;
    }
    _photoPanel->controller()->update(_controller->photoProps());
    _videoPanel->controller()->update(_controller->videoProps());
    // Comes after both updates, so the galleries take their aspect ratio from the presets the
    // panels hold by then.
    _showMedia();
}

void WorkstationScreen::_showMedia() {
    if (_photoGallery == nullptr) {
        return;
    }
    _photoGallery->setItems(_controller->images(), aspectOf(_photoPanel->controller()->preset()));
    _videoGallery->setItems(_controller->videos(), aspectOf(_videoPanel->controller()->preset()));
}

void WorkstationScreen::_showState() {
    _header->setBusy(_controller->busyText(), _controller->progress());
    // While busy the page takes no pointer input; the keyboard is not affected.
    for (QWidget* part : {static_cast<QWidget*>(_header), static_cast<QWidget*>(_scroll)}) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents, _controller->busy());
    }
    // Acts on the change from busy to idle, so further state signals while idle do not release the
    // typed keys again.
    if (_wasBusy && !_controller->busy()) {
        // What was typed meanwhile goes to the cleared (or kept) form.
        QTimer::singleShot(0, _keyboard, &ScanKeyboard::release);
    }
    // Stored after the test above, which needs the previous value.
    _wasBusy = _controller->busy();
    _scalePanel->setUnit(_controller->weightUnit());
}

void WorkstationScreen::_relabel() {
    // Before the panels exist there is nothing to do: `_buildCapture` reads the language itself
    // when it creates them.
    if (_photoPanel != nullptr) {
        const L10n l10n = _registry.read(l10nProvider);
        _photoPanel->setL10n(l10n);
        _videoPanel->setL10n(l10n);
    }
}

bool WorkstationScreen::_popupOpen() const {
    // Searches the whole window at every depth, so a popup opened outside this page counts too;
    // one that exists but is hidden does not.
    const auto popups = window()->findChildren<WsPopup*>();
    return std::any_of(popups.begin(), popups.end(),
                       [](const WsPopup* popup) { return popup->isVisible(); });
}

void WorkstationScreen::_onGlobalFocusChange() {
    if (_controller->busy()) {
        return;
    }
    // Each focus change outdates the ones before it. With changes at 0 and 50 ms, the first
    // callback at 120 ms holds 1 while the counter is 2 and does nothing; the second, at 170 ms,
    // matches and acts. This leaves time for the focus to pass from one widget to another.
    const int generation = ++_focusDebounce;
    _registry.read(schedulerProvider)->after(kFocusDebounce, this, [this, generation] {
        // Busy is asked again because a request may have begun during the wait.
        if (generation == _focusDebounce && !_controller->busy()) {
            _recoverScanFocus();
        }
    });
}

void WorkstationScreen::_recoverScanFocus() {
    if (!isVisible() || _popupOpen()) {
        return;
    }
    // Nothing holds the focus, or only a container that takes no typing.
    const QWidget* focused = QApplication::focusWidget();
    // A button or an input field counts as holding the focus and keeps it; the window itself and a
    // scroll area do not.
    if (focused == nullptr || focused == window() || qobject_cast<const QScrollArea*>(focused)) {
        _keyboard->focusScanField();
    }
}

void WorkstationScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The row gets 32 % of the page's height, header included, within 180 to 280 pixels: a height
    // of 500 gives 160, raised to 180; 750 gives 240; 1000 gives 320, cut to 280.
    _bottomRow->setFixedHeight(std::clamp(static_cast<int>(height() * 0.32), 180, 280));
}

} // namespace tessivane
