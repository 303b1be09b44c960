/*
 * Drives showWsPopup on a real window and checks the size of its card, the ways it closes and its
 * hold on the keyboard. Opening returns a task at once, so a test can find the popup among the
 * window's children, act on it and only then await the task for the result. The close button, a
 * click beside the card and Escape yield an empty result, while closeWith hands its value to the
 * awaiting caller.
 */
#include "theme/WsPopup.h"

#include "support/Await.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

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
    // The window is wider than maxWidth, so the width is the full 520. The height follows the
    // window and not the content: one short label still gets 680 of the 800 pixels.
    EXPECT_EQ(popup->card()->size(), QSize(520, 680));
    EXPECT_EQ(popup->findChild<QToolButton*>("popupClose")->toolTip(), "Close");
    popup->findChild<QToolButton*>("popupClose")->click();
    EXPECT_EQ(await(std::move(task)), std::nullopt);

    auto fitted = showWsPopup(&f.window, {.title = "About", .maxWidth = 480, .fitContent = true},
                              new QLabel("short"));
    // The lookup has to be repeated, because each call makes its own popup. It finds the fitted
    // one only if the closed popup has already left the window's children.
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
    // With 400 pixels of window against a maxWidth of 600 the window decides, and 56 pixels stay
    // free beside the card: 344.
    EXPECT_EQ(popup->card()->width(), 400 - 56);
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(await(std::move(task)), std::nullopt);
}

TEST(WsPopup, KeysStayInsideAndEscapeCloses) {
    PopupFixture f;
    auto* layout = new QVBoxLayout(&f.window);
    auto* behind = new QPushButton("Products");
    layout->addWidget(behind);
    int navigations = 0;
    QObject::connect(behind, &QPushButton::clicked, [&] { ++navigations; });
    // Focus is placed before the popup opens, so that the end of the test can check that closing
    // gives it back to this button.
    behind->setFocus();

    auto* content = new QWidget();
    auto* fields = new QVBoxLayout(content);
    auto* first = new QLineEdit();
    auto* second = new QLineEdit();
    fields->addWidget(first);
    fields->addWidget(second);
    auto task = showWsPopup(&f.window, {.title = "Device connection"}, content);
    WsPopup* popup = f.current();
    EXPECT_TRUE(popup->isAncestorOf(f.window.focusWidget()) || f.window.focusWidget() == popup);

    // Tab cycles through the popup's own fields, the close button included, never behind it.
    QList<QWidget*> visited;
    // There are three stops, the close button and two fields, so the fourth Tab has to land where
    // the first did.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(f.window.focusWidget(), Qt::Key_Tab);
        visited << f.window.focusWidget();
    }
    EXPECT_EQ(visited[0], popup->findChild<QToolButton*>("popupClose"));
    EXPECT_EQ(visited[1], first);
    EXPECT_EQ(visited[2], second);
    EXPECT_EQ(visited[3], visited[0]);
    QTest::keyClick(f.window.focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(f.window.focusWidget(), second);

    // Nothing behind takes keys, and a focus moved there by a program comes back.
    QTest::keyClick(behind, Qt::Key_Space);
    // The key was sent straight to the button, which Space would normally click, so a count of 0
    // means the popup stopped the event itself and did not merely hold the focus.
    EXPECT_EQ(navigations, 0);
    behind->setFocus();
    // Events run before the check, so focus may come back in a later turn and not inside setFocus.
    QCoreApplication::processEvents();
    EXPECT_TRUE(popup->isAncestorOf(f.window.focusWidget()) || f.window.focusWidget() == popup);

    QTest::keyClick(f.window.focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(await(std::move(task)), std::nullopt);
    EXPECT_EQ(f.window.focusWidget(), behind);
    QTest::keyClick(behind, Qt::Key_Space);
    // The count also proves that the click handler was connected, so the earlier 0 was not an
    // empty success.
    EXPECT_EQ(navigations, 1);
}
