#pragma once

#include <QCoroTask>
#include <QStringList>

#include <iosfwd>

namespace tessivane {

// tessivane-cli products add --sku S --title T --price P [--msrp M] [--category C] [--brand B]
// [--size Z] [--color K] [--location L] [--stock N] [--weight W [--unit lb|kg]]
// [--photo FILE]... [--video FILE]: saves a product ready to publish and prints its id.
QCoro::Task<int> runProductsCommand(QStringList args, std::ostream& out, std::ostream& err);

} // namespace tessivane
