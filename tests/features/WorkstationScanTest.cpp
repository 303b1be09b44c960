// The workstation with a keyboard-wedge barcode scanner: a code typed a few milliseconds per
// character, then Return, through the window as a real keyboard delivers it.
#include "features/WorkstationFixture.h"

#include <QAbstractItemView>
#include <QCheckBox>

using namespace tessivane;
using namespace tessivane::test;
using namespace std::chrono_literals;

namespace {

class Scanner : public Workstation {
protected:
    QLineEdit* location() { return screen->form()->scanField(); }
    QLineEdit* sku() { return screen->form()->skuField(); }
    AttrDropdown* list(const char* name) { return screen->form()->findChild<AttrDropdown*>(name); }

    // Opens the list with a click and takes the entry `text` in its popup.
    void pickByMouse(AttrDropdown* dropdown, const QString& text) {
        QTest::mouseClick(dropdown, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dropdown->view()->isVisible(); }));
        EXPECT_FALSE(dropdown->hasFocus());
        const int row = dropdown->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        QAbstractItemView* view = dropdown->view();
        view->setCurrentIndex(view->model()->index(row, 0));
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dropdown->view()->isVisible(); }));
        // A desktop hands the window its activation back when a list closes; offscreen does not.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // What the operator chose, which a scan must never change.
    QStringList choices() {
        QStringList texts;
        for (const char* name : {"categoryChoice", "brandChoice", "sizeChoice", "colorChoice"}) {
            texts << list(name)->currentText();
        }
        return texts << ws().storeIds().join(QLatin1Char(',')) << ws().text(FormField::title);
    }

    // The scan landed in the location field, replacing what stood there, and the keyboard went
    // on to the SKU field.
    void expectLandedInLocation(const QString& code) {
        EXPECT_EQ(location()->text(), code);
        EXPECT_EQ(ws().text(FormField::location), code);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->focusWidget() == sku(); }));
    }
};

} // namespace

TEST_F(Scanner, AScanAfterAClickOnAnyButtonOrTickBoxLandsInTheLocationField) {
    addStore();
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        scheduler->runShorterThan(1s);
        return screen->photoPanel()->controller()->hasLiveCamera();
    }));
    fillProduct("SKU-1", "Canvas tote");
    // Every action of the form but those that open a file chooser, a dialog or the new-brand
    // field; every tick box.
    QList<QAbstractButton*> clicked;
    for (WsActionButton* action : screen->form()->findChildren<WsActionButton*>()) {
        if (action->isVisible() && action->isEnabled() && !action->text().startsWith("Import") &&
            !action->text().startsWith("5:") && !action->text().startsWith("Clear") &&
            action->text() != "Add") {
            clicked << action;
        }
    }
    for (QCheckBox* box : screen->form()->findChildren<QCheckBox*>()) {
        if (box->isEnabled()) {
            clicked << box;
        }
    }
    ASSERT_GE(clicked.size(), 6);
    int n = 0;
    for (QAbstractButton* button : clicked) {
        SCOPED_TRACE(button->text().toStdString());
        QLineEdit* title = screen->form()->findChild<QLineEdit*>("titleField");
        title->setFocus();
        QTest::mouseClick(button, Qt::LeftButton);
        // The click leaves the keyboard in the title field, where the operator was typing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return title->hasFocus(); }));
        EXPECT_FALSE(button->hasFocus());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ws().busy(); }));
        if (ws().recording()) {
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] {
                scheduler->runShorterThan(1s);
                return !ws().recording();
            }));
        }
        // What the click chose (a store's tick box chooses the store) the scan leaves alone.
        const QStringList chosen = choices();
        const QString code = QString("B%1").arg(++n, 3, 10, QChar('0'));
        location()->setFocus();
        location()->selectAll();
        scan(code);
        expectLandedInLocation(code);
        EXPECT_EQ(choices(), chosen);
    }
}

TEST_F(Scanner, AListPickedByMouseGivesTheKeyboardBackAndTypeAheadNeverChangesIt) {
    addStore();
    open();
    type(location(), "A002");
    const std::vector<std::pair<const char*, QString>> picks{{"categoryChoice", "Others"},
                                                             {"brandChoice", "Sony"},
                                                             {"sizeChoice", "M"},
                                                             {"colorChoice", "White"}};
    for (const auto& [name, text] : picks) {
        SCOPED_TRACE(name);
        pickByMouse(list(name), text);
        EXPECT_EQ(list(name)->currentText(), text);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->focusWidget() == location(); }));
        // "B014" would turn "White" into "Black" by type-ahead in a list that kept the keyboard.
        scan("B014");
        EXPECT_EQ(list(name)->currentText(), text);
        expectLandedInLocation("B014");
        location()->setFocus();
    }
    // A list reached by Tab and closed takes no typed letters either.
    list("colorChoice")->setFocus(Qt::TabFocusReason);
    scan("B015");
    EXPECT_EQ(list("colorChoice")->currentText(), "White");
    expectLandedInLocation("B015");
}

TEST_F(Scanner, AKeyStampedBeforeTheOneBeforeStartsAfresh) {
    open();
    location()->setFocus();
    // A key the window system stamped later than the scanner's (its clock wrapped or was set
    // back in between) is no part of the scan.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "Q");
    typed.setTimestamp(stamp + 100000);
    QCoreApplication::sendEvent(location(), &typed);
    scan("A002");
    EXPECT_EQ(location()->text(), "A002");
    EXPECT_EQ(sku()->text(), "");
}

TEST_F(Scanner, ReturnMovesBetweenTheScanFieldsAndTheNextScanReplacesTheText) {
    open();
    location()->setFocus();
    scan("1215-A002");
    EXPECT_EQ(location()->text(), "1215-A002");
    ASSERT_TRUE(sku()->hasFocus());
    scan("WK-0001");
    EXPECT_EQ(sku()->text(), "WK-0001");
    ASSERT_TRUE(location()->hasFocus());
    scan("1215-A003");
    EXPECT_EQ(location()->text(), "1215-A003");
    EXPECT_EQ(ws().text(FormField::sku), "WK-0001");
    // With nothing holding the keyboard a scan still lands in the location field.
    QApplication::focusWidget()->clearFocus();
    scan("1215-A004");
    EXPECT_EQ(location()->text(), "1215-A004");
}

TEST_F(Scanner, AScanNeverConfirmsADialogButAPersonsEnterDoes) {
    addStore();
    open();
    fillProduct("SKU-2", "Canvas tote");
    location()->setFocus();
    location()->selectAll();
    QTest::keyClick(location(), Qt::Key_Backspace);
    ws().applyScaleWeight(0);
    auto publishing = ws().publish();
    // "Location code is empty": a scan right away and one later both leave it open.
    auto* ok = window->findChild<QPushButton*>("confirmDialogOk");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        ok = window->findChild<QPushButton*>("confirmDialogOk");
        return ok != nullptr && ok->hasFocus();
    }));
    scan("B014");
    QTest::qWait(350);
    scan("B014");
    EXPECT_NE(window->findChild<QPushButton*>("confirmDialogOk"), nullptr);
    EXPECT_EQ(location()->text(), "");
    EXPECT_TRUE(rows().isEmpty());
    // A person's Enter, past the opening and after no burst, answers it.
    QTest::qWait(100);
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window->findChild<QLabel*>("confirmDialogMessage") != nullptr &&
               window->findChild<QLabel*>("confirmDialogMessage")
                   ->text()
                   .startsWith("Submit this new product?");
    }));
    answer(false);
    await(std::move(publishing));
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(Scanner, AScanWhileThePageIsBusyIsTypedOnceItIsFree) {
    open();
    ws().onPhoto(photo);
    type(location(), "OLD");
    cloud.fault("POST /api/v1/ai/recognize",
                {.status = 200, .body = R"({"result": {"title": "Tote"}})", .held = true});
    auto recognizing = ws().runAi();
    ASSERT_TRUE(ws().busy());
    scan("B777");
    EXPECT_EQ(location()->text(), "OLD");
    cloud.release();
    await(std::move(recognizing));
    EXPECT_EQ(ws().text(FormField::title), "Tote");
    EXPECT_TRUE(QTest::qWaitFor([&] { return location()->text() == "B777"; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sku()->hasFocus(); }));
}
