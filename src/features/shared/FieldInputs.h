#pragma once

#include "data/ProductFields.h"

class QLineEdit;

namespace tessivane {

// A one-line input named `objectName` (for tests and the accessibility tree).
QLineEdit* makeNamedLine(const char* objectName);

// A one-line input for a field of the product table, named `objectName`: numbers take only what
// reads as one, select their text when clicked or tabbed into, and carry the number keyboard.
QLineEdit* makeFieldLine(const ProductField& row, const QString& objectName);

} // namespace tessivane
