/*
 * Runs the device panel against a fake serial backend whose listed and refused ports each test
 * sets. The fixture saves COM4 as the port, overrides the scale service in the registry, builds
 * the panel on that registry and waits for the first port refresh. Tests then act through the
 * panel's controller or buttons and check the labels, the service, the log and the preference
 * store.
 */
#include "features/devices/ScaleDevicePanel.h"

#include "controllers/devices/ScaleDeviceController.h"
#include "core/PreferenceStore.h"
#include "providers/L10nProvider.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "providers/ScaleProviders.h"
#include "support/Await.h"
#include "support/FakeSerialBackend.h"
#include "support/ManualScheduler.h"
#include "theme/WsActionButton.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

class DevicePanel : public ::testing::Test {
protected:
    void SetUp() override {
        // Store entries outlive a test, so leftovers are cleared before the saved port is set.
        openPreferenceStore()->clear();
        openPreferenceStore()->setValue("tv_serial_port", "COM4");
        backend->listed = {"COM3", "COM4"};
        registry.overrideWith(scaleServiceProvider,
                              [this](Ref&) -> std::shared_ptr<ScaleService> { return scale; });
        registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
        panel = std::make_unique<ScaleDevicePanel>(registry);
        // The selection is settled only after this refresh: the saved COM4 is in the list, so it
        // wins over COM3, which comes first.
        await(device().refreshPorts());
    }
    QString text(const char* name) { return panel->findChild<QLabel*>(name)->text(); }
    ScaleDeviceController& device() { return panel->controller(); }

    // Declaration order matters: the service is built from the backend, and the panel, declared
    // last, is destroyed before the registry it was given.
    std::shared_ptr<FakeSerialBackend> backend = std::make_shared<FakeSerialBackend>();
    std::shared_ptr<ScaleService> scale =
        std::make_shared<ScaleService>(backend, std::make_shared<ManualScheduler>());
    Registry registry;
    std::unique_ptr<ScaleDevicePanel> panel;
};

} // namespace

TEST_F(DevicePanel, ConnectSavesThePortAndDisconnectKeepsIt) {
    EXPECT_EQ(device().selectedPort(), "COM4");
    EXPECT_TRUE(panel->findChild<WsActionButton*>("connect")->hasAction());
    EXPECT_FALSE(panel->findChild<WsActionButton*>("disconnect")->hasAction());
    EXPECT_EQ(text("status"), "Disconnected");

    await(device().connectSelected());
    EXPECT_TRUE(scale->isOpen());
    EXPECT_EQ(text("status"), "Connected · COM4");
    EXPECT_EQ(text("counters"), "Packets: 0 · raw 0B");
    // The log lists its newest entry first, so front() is the line of the latest action.
    EXPECT_EQ(registry.read(appLogProvider)->entries().front().message, "Scale connected: COM4");
    EXPECT_EQ(openPreferenceStore()->value("tv_serial_port").toString(), "COM4");

    panel->findChild<WsActionButton*>("disconnect")->click();
    EXPECT_FALSE(scale->isOpen());
    EXPECT_EQ(registry.read(appLogProvider)->entries().front().message, "Scale disconnected");
    EXPECT_EQ(openPreferenceStore()->value("tv_serial_port").toString(), "COM4");
}

TEST_F(DevicePanel, ARefusedPortIsLoggedAndTheUnpluggedSavedPortFallsBack) {
    backend->refusing = {"COM4"};
    await(device().connectSelected());
    EXPECT_FALSE(scale->isOpen());
    EXPECT_EQ(registry.read(appLogProvider)->entries().front().message,
              "Scale connect failed: open_port_failed:COM4:Access denied");

    // COM4 was saved and selected but is no longer listed, so the refresh moves the selection to
    // COM3.
    backend->listed = {"COM3"};
    await(device().refreshPorts());
    EXPECT_EQ(device().selectedPort(), "COM3");
}
