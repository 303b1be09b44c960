#pragma once

#include <QObject>

class QLineEdit;

namespace tessivane {

// A click or Tab into the field selects its whole text, so what is typed next replaces it
// instead of joining the old value ("24.50" + "19.00"). A click into a field that already has
// the keyboard places the cursor as usual.
class SelectOnFocus : public QObject {
    Q_OBJECT
public:
    // Watches `field` for as long as it lives.
    static void install(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SelectOnFocus(QLineEdit* field);
};

} // namespace tessivane
