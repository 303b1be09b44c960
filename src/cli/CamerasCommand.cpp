/*
 * Prints the cameras of a backend as a table or as JSON. The first function chooses between real
 * and synthetic cameras and removes its flag, and the second does the rest with whatever backend
 * it is handed. The exit code is 2 for arguments left over, 1 when listing fails and 0 otherwise,
 * even with no cameras.
 */
#include "cli/CamerasCommand.h"

#include "cli/Usage.h"
#include "core/CameraLabels.h"
#include "core/Json.h"
#include "core/platform/QtCameras.h"
#include "core/platform/SyntheticCameras.h"

#include <iomanip>
#include <ostream>

namespace tessivane {

QCoro::Task<int> runCamerasCommand(QStringList args, std::ostream& out, std::ostream& err) {
    std::shared_ptr<CameraBackend> backend;
    if (args.removeAll(QStringLiteral("--fake-cameras")) > 0) {
        backend = std::make_shared<SyntheticCameraBackend>();
    } else {
        backend = std::make_shared<QtCameraBackend>();
    }
    // The streams are held by reference while the task is suspended, so the caller must keep them
    // alive until it finishes.
    auto running = runCamerasCommandWith(std::move(args), out, err, std::move(backend));
    co_return co_await running;
}

QCoro::Task<int> runCamerasCommandWith(QStringList args, std::ostream& out, std::ostream& err,
                                       std::shared_ptr<CameraBackend> backend) {
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    // Known flags have been taken out by now, so whatever remains is a mistake.
    if (!args.isEmpty()) {
        printUsage(err);
        co_return 2;
    }
    QList<CameraDescription> cameras;
    try {
        auto listing = backend->listCameras();
        cameras = co_await listing;
    } catch (const std::exception& error) {
        err << "tessivane-cli: cameras could not be listed: " << error.what() << '\n';
        co_return 1;
    }
    // Comes before the empty check, so that without cameras a JSON reader gets an empty array and
    // not the "no cameras" text.
    if (json) {
        Json list = Json::array();
        for (const CameraDescription& camera : cameras) {
            list.push_back({{"name", camera.name},
                            {"display_name", cameraDisplayName(camera.name)},
                            {"recording_rank", cameraRecordingPreference(camera.name)},
                            {"likely_blocks_recording", cameraLikelyBlocksRecording(camera.name)}});
        }
        out << list.dump(2) << '\n';
        co_return 0;
    }
    if (cameras.isEmpty()) {
        out << "no cameras\n";
        co_return 0;
    }
    out << "rank  camera\n";
    for (const CameraDescription& camera : cameras) {
        out << std::setw(4) << cameraRecordingPreference(camera.name) << "  "
            << cameraDisplayName(camera.name).toStdString();
        // The raw name is added just where the display name hides it.
        if (cameraDisplayName(camera.name) != camera.name) {
            out << "  (" << camera.name.toStdString() << ')';
        }
        out << '\n';
    }
    out << "(lower ranks are tried first for recording)\n";
    co_return 0;
}

} // namespace tessivane
