/*
 * Runs the cameras command against a scripted backend and checks its text table, its JSON form and
 * its exit codes: 0 for a listing, 1 when the enumeration fails, 2 for an unknown option.
 */
#include "cli/CamerasCommand.h"

#include "support/Await.h"
#include "support/ScriptedCameras.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <sstream>

using namespace tessivane;
using namespace tessivane::test;

namespace {

struct Listing {
    int code;
    std::string out;
    std::string err;
};

// The command is a coroutine that writes to streams living in this frame, so it has to finish
// inside await() before the two texts are copied out.
Listing camerasWith(QStringList args, std::shared_ptr<CameraBackend> backend) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = await(runCamerasCommandWith(std::move(args), out, err, std::move(backend)));
    return {code, out.str(), err.str()};
}

} // namespace

TEST(CamerasCommand, ListsNamesAndRecordingRanks) {
    const QString device = "USB Camera <\\\\?\\usb#vid_0c45&pid_6366>";
    auto backend = std::make_shared<ScriptedCameraBackend>(
        QList<ScriptedCameraBackend::Camera>{{.name = device}, {.name = "AX-Cam 2"}});
    Listing run = camerasWith({}, backend);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "rank  camera\n 100  USB Camera  (" + device.toStdString() +
                           ")\n   0  AX-Cam 2\n(lower ranks are tried first for recording)\n");

    run = camerasWith({"--json"}, backend);
    ASSERT_EQ(run.code, 0);
    const QJsonArray list = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).array();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toObject()["name"].toString(), device);
    EXPECT_EQ(list[0].toObject()["display_name"].toString(), "USB Camera");
    EXPECT_EQ(list[0].toObject()["recording_rank"].toInt(), 100);
    EXPECT_TRUE(list[0].toObject()["likely_blocks_recording"].toBool());
    EXPECT_EQ(list[1].toObject()["recording_rank"].toInt(), 0);

    backend->failNextEnumerations = 1;
    run = camerasWith({}, backend);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("enumeration failed"), std::string::npos);
    EXPECT_EQ(camerasWith({"--bogus"}, backend).code, 2);
    // An empty list is a line on the normal output, not an error text.
    EXPECT_EQ(camerasWith({}, std::make_shared<ScriptedCameraBackend>()).out, "no cameras\n");
}
