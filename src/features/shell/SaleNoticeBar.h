#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace tessivane {

class Registry;
class SaleNotices;

// The strip over every page that tells of the sales the sync found (`SaleNotices`): the newest
// notice (which shelf the item lies on, or that an order line asks which product sold), how many
// came before it, "Pick list" to open the list and a close button. It stays until the operator
// dismisses it; neither button takes focus, so a scan's Return never presses one. It keeps 12 px
// from the top and the page's left edge while shown, and no room when hidden.
class SaleNoticeBar : public QWidget {
    Q_OBJECT
public:
    explicit SaleNoticeBar(Registry& registry, QWidget* parent = nullptr);

private:
    void _show();

    Registry& _registry;
    std::shared_ptr<SaleNotices> _notices;
    QLabel* _text;
    QLabel* _more;
    QPushButton* _open;
    QToolButton* _close;
};

} // namespace tessivane
