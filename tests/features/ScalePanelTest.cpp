/*
 * Checks the weight card and its change tile. Raw serial text is fed into a scale service over a
 * fake backend, a status controller reads that service through the registry, and the panel shows
 * the result in the chosen unit. The signal for an applied weight is caught in the fixture, so
 * tests can compare the value handed over with the rounded text on the tiles.
 */
#include "features/workstation/widgets/ScalePanel.h"

#include "controllers/workstation/ScaleStatusController.h"
#include "features/workstation/widgets/ScaleTiles.h"
#include "providers/L10nProvider.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "providers/ScaleProviders.h"
#include "support/FakeSerialBackend.h"
#include "support/ManualScheduler.h"
#include "theme/WorkstationTheme.h"
#include "theme/WsActionButton.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

class WeightCard : public ::testing::Test {
protected:
    void SetUp() override {
        registry.overrideWith(scaleServiceProvider,
                              [this](Ref&) -> std::shared_ptr<ScaleService> { return scale; });
        registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
    }
    // The panel receives a raw pointer, so the fixture owns the status controller and keeps it
    // alive longer than the panel, which is local to the test. Tests set up the scale before
    // calling this.
    std::unique_ptr<ScalePanel> makePanel(const QString& unit) {
        status = std::make_unique<ScaleStatusController>(registry);
        auto panel = std::make_unique<ScalePanel>(status.get(), unit);
        QObject::connect(panel.get(), &ScalePanel::weightApplied,
                         [this](double w) { applied = w; });
        return panel;
    }
    QString tile(ScalePanel& panel, const char* name) {
        return panel.findChild<WeightTile*>(name)->valueText();
    }

    std::shared_ptr<FakeSerialBackend> backend = std::make_shared<FakeSerialBackend>();
    std::shared_ptr<ScaleService> scale =
        std::make_shared<ScaleService>(backend, std::make_shared<ManualScheduler>());
    Registry registry;
    std::unique_ptr<ScaleStatusController> status;
    // Stays empty until the signal fires, which tells "never applied" apart from a weight of zero.
    std::optional<double> applied;
};

} // namespace

TEST_F(WeightCard, TilesInKilogramsAndApplyHandsOverTheNetWeight) {
    backend->listed = {"COM3"};
    scale->open("COM3");
    const auto panel = makePanel("kg");
    // The frame carries a net of 2.000 lb and a tare of 0.500 lb. In kilograms these are 0.907 and
    // 0.227, shown as 0.91 and 0.23. Gross is converted from the unrounded 2.5 lb, giving 1.134
    // and so 1.13, not the 1.14 that adding the two tiles would give.
    scale->_ingest("+ 2.000 0.500lb\r\n");
    EXPECT_EQ(tile(*panel, "net"), "0.91");
    EXPECT_EQ(tile(*panel, "tare"), "0.23");
    EXPECT_EQ(tile(*panel, "gross"), "1.13");
    EXPECT_EQ(panel->findChild<QLabel*>("status")->text(), "COM3");

    auto* apply = panel->findChild<WsActionButton*>("apply");
    ASSERT_TRUE(apply->hasAction());
    apply->click();
    ASSERT_TRUE(applied);
    // The signal carries kilograms at full precision, 0.907184, and not the 0.91 on the tile.
    EXPECT_DOUBLE_EQ(*applied, 2.0 * 0.453592);
    // The workstation writes the one log line of an applied weight, not the panel.
    EXPECT_TRUE(registry.read(appLogProvider)->entries().isEmpty());

    // Changing the unit redraws the last reading without a new frame.
    panel->setUnit("lb");
    EXPECT_EQ(tile(*panel, "gross"), "2.50");
}

TEST_F(WeightCard, WithoutAReadingTheTilesAreZeroAndApplyIsOff) {
    backend->listed = {"COM3"};
    backend->refusing = {"COM3"};
    // A refused port makes open() throw, and the service keeps the reason in lastError(). The
    // panel is built afterwards, so it must pick up that error from the current state, not from a
    // later signal.
    EXPECT_THROW(scale->open("COM3"), std::exception);
    const auto panel = makePanel("lb");
    for (const char* name : {"net", "tare", "gross"}) {
        EXPECT_EQ(tile(*panel, name), "0.00") << name;
    }
    EXPECT_FALSE(panel->findChild<WsActionButton*>("apply")->hasAction());
    EXPECT_EQ(panel->findChild<QLabel*>("status")->text(), "Disconnected");
    EXPECT_EQ(panel->findChild<QLabel*>("error")->toolTip(), *scale->lastError());
    EXPECT_FALSE(panel->findChild<QLabel*>("error")->isHidden());
}

TEST(ChangeTile, ArrowSignAndColourFollowTheChange) {
    struct Case {
        double pounds;
        const char* unit;
        QString arrow;
        QString value;
        QColor colour;
    };
    // A change too small to count gets the flat arrow, a plus sign and the muted colour, just like
    // zero. The input is in pounds whatever the unit: -1.25 lb is -0.567 kg, shown as -0.57.
    const Case cases[] = {
        {0.0000000005, "lb", "\u2192", "+0.00", colors::muted},
        {0, "kg", "\u2192", "+0.00", colors::muted},
        {-0.01, "lb", "\u2198", "-0.01", colors::error},
        {0.02, "lb", "\u2197", "+0.02", colors::success},
        {-1.25, "kg", "\u2198", "-0.57", colors::error},
    };
    // One tile serves all cases, so each call must replace the arrow, text and colour left by the
    // case before.
    ChangeTile tile;
    for (const Case& c : cases) {
        tile.setChange("Change", c.pounds, c.unit);
        EXPECT_EQ(tile.arrowText(), c.arrow) << c.pounds;
        EXPECT_EQ(tile.valueText(), c.value) << c.pounds;
        EXPECT_EQ(tile.colour(), c.colour) << c.pounds;
    }
}
