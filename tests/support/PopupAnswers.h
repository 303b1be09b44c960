#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace tessivane::test {

// Waits for the confirm dialog over `window`, reads its message and answers it with its
// confirming (or cancelling) button; returns the message once the dialog is gone. A dialog may
// follow work on the stores' fakes (a batch's result), which a loaded machine under Wine takes
// several seconds for: it is waited for up to 30 s.
inline QString answerConfirmDialog(QWidget* window, bool ok) {
    const auto message = [window] { return window->findChild<QLabel*>("confirmDialogMessage"); };
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return message() != nullptr && message()->isVisible(); }, 30'000));
    if (message() == nullptr) {
        return {};
    }
    const QString text = message()->text();
    window->findChild<QPushButton*>(ok ? "confirmDialogOk" : "confirmDialogCancel")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return message() == nullptr; }));
    return text;
}

// The text of the newest snack-bar notice over `window` and whether it is an error.
inline std::pair<QString, bool> lastSnackBar(QWidget* window) {
    const auto bars = window->findChildren<QFrame*>("wsSnackBar");
    if (bars.isEmpty()) {
        return {};
    }
    return {bars.back()->findChild<QLabel*>()->text(),
            bars.back()->property("tone").toString() == "error"};
}

} // namespace tessivane::test
