#pragma once

#include <QStringList>

namespace tessivane {

// The option lists every workstation starts from, in the order shown: category paths
// ("Parent > Child"), brands, sizes and colours.
const QStringList& builtInCategories();
const QStringList& builtInBrands();
const QStringList& builtInSizes();
const QStringList& builtInColors();

} // namespace tessivane
