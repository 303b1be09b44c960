#pragma once

#include <QCoroTask>
#include <QStringList>

#include <iosfwd>

namespace tessivane {

// tessivane-cli stores list [--json] | add <platform> --name N [--url U] [--key K]
// [--secret S] | test <id-or-label> | remove <id-or-label>
QCoro::Task<int> runStoresCommand(QStringList args, std::ostream& out, std::ostream& err);

} // namespace tessivane
