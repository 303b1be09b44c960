#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace tessivane {

// The workstation's keyboard for a barcode scanner, which types a code as a burst of
// characters ending in Return. Characters and Return typed at anything but a text field (a
// button, a tick box, a closed option list, nothing at all) go to the scan field; a click on a
// button or a list never keeps the keyboard from the text field that had it; keys typed while
// the page is busy wait and are typed once it is free. A popup over the page keeps its keys.
//
// A burst (at least `kScanLength` characters, each within `kScanGap` of the one before, then
// Return as quickly) is a scan wherever it was typed: the field it went into gets back what it
// held before, the Return goes nowhere, and the code is handed to `onScan`. Typing by hand is
// never that fast and is left as it is.
class ScanKeyboard : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kScanGap = 50;
    static constexpr int kScanLength = 3;

    // `busy` and `popupOpen` are asked at every key; `onScan` receives every scanned code.
    ScanKeyboard(QWidget* page, QLineEdit* scanField, std::function<bool()> busy,
                 std::function<bool()> popupOpen, std::function<void(const QString&)> onScan);
    ~ScanKeyboard() override;

    // Gives the scan field the keyboard with its text selected, so the next scan replaces it.
    void focusScanField();
    // The page is free again: the keys that waited are typed now, from the scan field.
    void release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool _onPage(const QWidget* widget) const;
    // A key that goes to the scan field instead of `target`.
    bool _redirects(const QWidget* target, const QKeyEvent* key) const;
    void _returnFocusAfterClick();
    // Types `key` at `target` as the keyboard would.
    void _type(QWidget* target, const QKeyEvent& key);
    // Counts a character typed at `receiver` at `pressed` (milliseconds) towards a burst.
    void _noteCharacter(QWidget* receiver, const QString& text, qint64 pressed);
    // Return pressed at `pressed` closed a burst: puts back what its field held and hands the
    // code on.
    bool _endsScan(qint64 pressed);

    // Characters typed in quick succession, and what their field held before the first.
    struct Burst {
        QPointer<QWidget> field;
        QString before;
        int cursor = 0;
        QString typed;
        qint64 last = 0;
    };

    QPointer<QWidget> _page;
    QPointer<QLineEdit> _scan;
    std::function<bool()> _busy;
    std::function<bool()> _popupOpen;
    // The text field of the page that had the keyboard last.
    QPointer<QWidget> _lastTextField;
    std::function<void(const QString&)> _onScan;
    QList<std::shared_ptr<QKeyEvent>> _held;
    bool _typing = false;
    Burst _burst;
};

} // namespace tessivane
