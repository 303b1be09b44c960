#pragma once

class QScrollArea;
class QWidget;

namespace tessivane {

// A frameless scroll area over `content` that draws no ground of its own (the card or
// backdrop behind shows through); the content follows the area's width.
QScrollArea* makeTransparentScroll(QWidget* content);

} // namespace tessivane
