#include "theme/WsPopup.h"

#include "support/Await.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// Opens a popup over a 1000 × 800 window; the test then closes it.
struct PopupFixture {
    QWidget window;
    PopupFixture() {
        window.resize(1000, 800);
        window.show();
    }
    WsPopup* current() { return window.findChild<WsPopup*>(); }
};

} // namespace

TEST(WsPopup, SizesFollowTheWindowAndTheOptions) {
    PopupFixture f;
    auto task =
        showWsPopup(&f.window, {.title = "Device connection", .maxWidth = 520}, new QLabel("body"));
    WsPopup* popup = f.current();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->card()->size(), QSize(520, 680));
    EXPECT_EQ(popup->findChild<QToolButton*>("popupClose")->toolTip(), "Close");
    popup->findChild<QToolButton*>("popupClose")->click();
    EXPECT_EQ(await(std::move(task)), std::nullopt);

    auto fitted = showWsPopup(&f.window, {.title = "About", .maxWidth = 480, .fitContent = true},
                              new QLabel("short"));
    popup = f.current();
    EXPECT_EQ(popup->card()->width(), 480);
    EXPECT_LT(popup->card()->height(), 300);
    popup->closeWith(QVariant(42));
    EXPECT_EQ(await(std::move(fitted)), QVariant(42));
}

TEST(WsPopup, AClickOutsideTheCardCloses) {
    PopupFixture f;
    f.window.resize(400, 300);
    auto task = showWsPopup(&f.window, {.title = "Settings", .maxWidth = 600}, new QLabel("x"));
    WsPopup* popup = f.current();
    EXPECT_EQ(popup->card()->width(), 400 - 56);
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(await(std::move(task)), std::nullopt);
}
