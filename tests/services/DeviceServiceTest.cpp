/*
 * Checks that the device id is made once and then reused, and that announcing it is best effort:
 * neither an error status nor a refused connection may reach the caller as an exception.
 */
#include "services/DeviceService.h"

#include "core/AppConfig.h"
#include "core/HttpClient.h"
#include "core/LocalPrefs.h"
#include "core/platform/PlatformName.h"
#include "support/Await.h"
#include "support/LocalClient.h"
#include "support/TestHttpServer.h"

#include <QTcpServer>

#include <gtest/gtest.h>
#include <mutex>

using namespace tessivane;
using namespace tessivane::test;

TEST(DeviceService, KeepsOneIdAndAnnouncesIt) {
    // The preference is shared through a singleton, so it is blanked first to make the service
    // create an id instead of finding one.
    LocalPrefs::instance().write("tessivane_device_id", "");
    TestHttpServer server;
    std::mutex mutex;
    std::string received;
    server.server().Post("/api/v1/devices/register",
                         [&](const httplib::Request& req, httplib::Response& res) {
                             // The handler runs on a server thread, so the body is written and
                             // later read under the same lock.
                             std::lock_guard lock(mutex);
                             received = req.body;
                             res.status = 500;
                         });
    DeviceService devices(clientFor(server.baseUrl()));
    const QString id = devices.getOrCreateDeviceId();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(devices.getOrCreateDeviceId(), id);

    AppConfig::version = "1.2.3";
    await(devices.registerAnonymousBestEffort());
    std::lock_guard lock(mutex);
    const auto body = nlohmann::ordered_json::parse(received);
    // Comparing the dumped text of ordered JSON pins the order of the keys as well as their
    // values.
    EXPECT_EQ(body.dump(), nlohmann::ordered_json({{"device_id", id.toStdString()},
                                                   {"platform", platformName().toStdString()},
                                                   {"app_version", "1.2.3"}})
                               .dump());
}

TEST(DeviceService, AnUnreachableCloudChangesNothing) {
    QTcpServer probe;
    // Listening without a port number lets the system pick a free one, which has no listener once
    // the probe is closed.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    DeviceService devices(clientFor(closed));
    EXPECT_NO_THROW(await(devices.registerAnonymousBestEffort()));
}
