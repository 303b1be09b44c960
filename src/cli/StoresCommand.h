#pragma once

#include <QCoroTask>
#include <QStringList>

#include <iosfwd>

namespace tessivane {

// tessivane-cli stores list [--json] | add <platform> --name N [--url U] [--key K]
// [--secret S | --secret-stdin] | test <id-or-label> | remove <id-or-label>. Without --secret
// the secret is the first line of standard input (--secret-stdin) or TESSIVANE_STORE_SECRET;
// without --wp-app-password, TESSIVANE_WP_APP_PASSWORD.
QCoro::Task<int> runStoresCommand(QStringList args, std::ostream& out, std::ostream& err);
QCoro::Task<int> runStoresCommandWithInput(QStringList args, std::istream& in, std::ostream& out,
                                           std::ostream& err);

} // namespace tessivane
