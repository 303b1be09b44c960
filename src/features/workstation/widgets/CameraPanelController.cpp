/*
 * Turns a camera shot or a picked file into a stored photo. Both routes check the photo limit,
 * obtain a file, read its bytes and pass them to `_persistCropped`, which does the slow work on a
 * worker thread; the resulting path is then emitted and logged. Failures are caught inside each
 * coroutine and end as log lines.
 */
#include "features/workstation/widgets/CameraPanelController.h"

#include "core/Background.h"
#include "core/MediaImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tessivane {

CameraPanelController::CameraPanelController(CaptureEnvironment environment, L10n l10n,
                                             CaptureProps props, QObject* parent)
    : CapturePanelController(Role::photo, std::move(environment), std::move(l10n), std::move(props),
                             parent) {}

QCoro::Task<> CameraPanelController::capturePhoto() {
    // Lives in the coroutine's frame and turns null if the controller is destroyed during a wait,
    // which `this` alone cannot show.
    const QPointer<CameraPanelController> self(this);
    // The limit is inclusive: with a limit of 5, a count of 4 passes and a count of 5 is refused
    // before the camera is touched.
    if (_props.count >= _props.limit) {
        _error(QStringLiteral("photo limit ") + QString::number(_props.limit));
        co_return;
    }
    if (!hasLiveCamera()) {
        auto starting = _start();
        co_await starting;
        if (!self) {
            co_return;
        }
    }
    // Asked again because `_start` may finish without a camera having opened.
    if (!hasLiveCamera()) {
        _error(QStringLiteral("start camera first"));
        co_return;
    }
    // A shared copy keeps this camera alive through the wait for the picture, even if the panel
    // drops or replaces its own.
    const std::shared_ptr<CameraController> camera = _controller;
    if (camera->isRecordingVideo()) {
        _error(QStringLiteral("cannot capture while recording"));
        co_return;
    }
    try {
        auto taking = camera->takePicture();
        const QString shot = co_await taking;
        QFile file(shot);
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("cannot read " + shot.toStdString());
        }
        auto storing = _persistCropped(file.readAll(), true);
        const QString path = co_await storing;
        // The photo is already stored here; with the controller gone there is simply no one left
        // to emit the path.
        if (!self) {
            co_return;
        }
        emit photoReady(path);
        _info(QStringLiteral("photo: ") + QFileInfo(path).fileName());
    } catch (const std::exception& error) {
        if (self) {
            _error(QStringLiteral("capture failed: ") + QString::fromUtf8(error.what()));
        }
    }
}

QCoro::Task<> CameraPanelController::importPhoto() {
    const QPointer<CameraPanelController> self(this);
    if (_props.count >= _props.limit) {
        _error(QStringLiteral("photo limit ") + QString::number(_props.limit));
        co_return;
    }
    try {
        auto picking = _env.pickFile(false);
        const QString picked = co_await picking;
        // An empty path means nothing was picked, so it ends quietly without a log line.
        if (!self || picked.isEmpty()) {
            co_return;
        }
        QFile file(picked);
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("cannot read " + picked.toStdString());
        }
        auto storing = _persistCropped(file.readAll(), false);
        const QString path = co_await storing;
        if (!self) {
            co_return;
        }
        emit photoReady(path);
        _info(QStringLiteral("import: ") + QFileInfo(path).fileName());
    } catch (const std::exception& error) {
        if (self) {
            _error(QStringLiteral("import failed: ") + QString::fromUtf8(error.what()));
        }
    }
}

QCoro::Task<QString> CameraPanelController::_persistCropped(QByteArray bytes, bool fromCamera) {
    const QString folder = QDir(_env.mediaRoot).filePath(QStringLiteral("photos"));
    const MediaPreset preset = this->preset();
    // With one quarter turn set, a camera shot is stored with 1 turn and an imported file with 0.
    const int turns = fromCamera ? _rotateTurns : 0;
    // The worker gets its own copies of everything it needs and never reaches into the controller,
    // which may change or go away meanwhile.
    auto storing = runInBackground([bytes = std::move(bytes), folder, preset, turns] {
        return storePhoto(bytes, folder, preset, turns);
    });
    co_return co_await storing;
}

} // namespace tessivane
