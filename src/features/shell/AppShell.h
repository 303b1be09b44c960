#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tessivane {

class ElidedLabel;
class Registry;
class RailNavItem;

// The frame around every page after sign-in: the routed page on the left and the navigation
// rail on the right.
class AppShell : public QWidget {
    Q_OBJECT
public:
    explicit AppShell(Registry& registry, QWidget* parent = nullptr);

    // Shows `page` (taking ownership; the page shown already stays) for `location` and selects
    // the matching rail entry.
    void showPage(QWidget* page, const QString& location);
    QWidget* page() const { return _page; }
    int selectedIndex() const;

    bool updatePromptStarted() const { return _updatePromptStarted; }

    // 1 for locations under "/products", otherwise 0.
    static int _indexForLocation(const QString& location);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // After the first frame, once per shell: wait 800 ms, then offer an available update.
    void _startUpdatePrompt();
    void _onNavSelected(int index);
    void _relabel();
    void _refreshAccount();

    Registry& _registry;
    QWidget* _page = nullptr;
    QVBoxLayout* _pageArea;
    QList<RailNavItem*> _items;
    QLabel* _brandName;
    ElidedLabel* _account;
    QToolButton* _signOutButton;
    bool _firstFrameSeen = false;
    bool _updatePromptStarted = false;
};

} // namespace tessivane
