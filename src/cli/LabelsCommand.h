#pragma once

#include <QCoroTask>
#include <QStringList>

#include <iosfwd>

namespace tessivane {

// `tessivane-cli labels <CODE> [--count N] [--out DIR]`: the location label of a shelf code,
// or with --count a batch of N numbered labels, as a label PDF; prints the written path.
QCoro::Task<int> runLabelsCommand(QStringList args, std::ostream& out, std::ostream& err);

} // namespace tessivane
