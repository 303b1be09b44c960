#pragma once

#include <QWidget>

namespace tessivane {

class Registry;

// The page of "/". So far it holds the data log; the capture panels and the product form join
// it as they are built.
class WorkstationScreen : public QWidget {
    Q_OBJECT
public:
    explicit WorkstationScreen(Registry& registry, QWidget* parent = nullptr);
};

} // namespace tessivane
