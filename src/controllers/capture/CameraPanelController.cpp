/*
 * Turns a camera shot or a picked image into a stored photo and announces its path. Both entry
 * points first check the photo limit, then await a source file, pass it to one shared storing step
 * on a worker thread, and emit the finished path followed by a log line. The camera itself comes
 * from the base class, which is asked to open one when none is live. The panel may be destroyed
 * during a wait, so its members are used after one only once a QPointer shows it is still there.
 */
#include "controllers/capture/CameraPanelController.h"

#include "core/Background.h"
#include "core/MediaImport.h"

#include <QDir>
#include <QFileInfo>

namespace tessivane {

CameraPanelController::CameraPanelController(CaptureEnvironment environment, L10n l10n,
                                             CaptureProps props, QObject* parent)
    : CapturePanelController(Role::photo, std::move(environment), std::move(l10n), std::move(props),
                             parent) {}

// The limit is inclusive: with a limit of 3, a count of 2 passes, while a count of 3 logs "photo
// limit 3" and blocks. The count is the one last handed in through the properties, not one kept
// here.
bool CameraPanelController::_atLimit() {
    if (_props.count < _props.limit) {
        return false;
    }
    _error(QStringLiteral("photo limit ") + QString::number(_props.limit));
    return true;
}

QCoro::Task<> CameraPanelController::capturePhoto() {
    const QPointer<CameraPanelController> self(this);
    if (_atLimit()) {
        co_return;
    }
    if (!hasLiveCamera()) {
        auto starting = _start();
        co_await starting;
        if (!self) {
            co_return;
        }
    }
    // Checked again because _start reports its failures in the log instead of throwing, and
    // returns without a camera when none is selected.
    if (!hasLiveCamera()) {
        _error(QStringLiteral("start camera first"));
        co_return;
    }
    // The local copy keeps the camera object alive through the wait, even if the panel lets go of
    // its own pointer meanwhile.
    const std::shared_ptr<CameraController> camera = _controller;
    if (camera->isRecordingVideo()) {
        _error(QStringLiteral("cannot capture while recording"));
        co_return;
    }
    try {
        auto taking = camera->takePicture();
        const QString shot = co_await taking;
        auto storing = _persistCropped(shot, true);
        const QString path = co_await storing;
        if (self) {
            _handOver(path, QStringLiteral("photo: "));
        }
    } catch (const std::exception& error) {
        if (self) {
            _error(QStringLiteral("capture failed: ") + QString::fromUtf8(error.what()));
        }
    }
}

QCoro::Task<> CameraPanelController::importPhoto() {
    const QPointer<CameraPanelController> self(this);
    if (_atLimit()) {
        co_return;
    }
    try {
        auto picking = _env.pickFile(false);
        const QString picked = co_await picking;
        // An empty path means the operator picked nothing, so the import ends without a log line.
        if (!self || picked.isEmpty()) {
            co_return;
        }
        auto storing = _persistCropped(picked, false);
        const QString path = co_await storing;
        if (self) {
            _handOver(path, QStringLiteral("import: "));
        }
    } catch (const std::exception& error) {
        if (self) {
            _error(QStringLiteral("import failed: ") + QString::fromUtf8(error.what()));
        }
    }
}

void CameraPanelController::_handOver(const QString& path, const QString& logPrefix) {
    emit photoReady(path);
    _info(logPrefix + QFileInfo(path).fileName());
}

QCoro::Task<QString> CameraPanelController::_persistCropped(QString file, bool fromCamera) {
    const QString folder = QDir(_env.mediaRoot).filePath(QStringLiteral("photos"));
    const MediaPreset preset = this->preset();
    // The operator's rotation applies to camera shots only; an imported image is stored with 0
    // turns.
    const int turns = fromCamera ? _rotateTurns : 0;
    // The job captures copies and not the panel, so it can finish on its worker thread after the
    // panel is gone.
    auto storing = runInBackground([file, folder, preset, turns] {
        // The namespace is spelled out because the member importPhoto would otherwise hide the
        // free function.
        return tessivane::importPhoto(file, folder, preset, turns);
    });
    co_return co_await storing;
}

} // namespace tessivane
