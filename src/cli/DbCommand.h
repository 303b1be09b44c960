#pragma once

#include <QCoroTask>
#include <QStringList>

#include <iosfwd>

namespace tessivane {

// Which catalogue this computer works on:
//   db                       the catalogue in use (a file's path, or the server's address)
//   db use-server URI        work on the shop server's catalogue from now on (its schema made
//                            or upgraded now); URI "postgresql://user@host:port/database",
//                            the password in it, in TESSIVANE_DB_PASSWORD or, with
//                            --password-stdin, on the first line of standard input
//   db use-this-computer     work on this computer's catalogue file again
//   db copy-to-server URI    copy this computer's catalogue (stores, products, media rows,
//                            listings, jobs, sales) into the server's empty database, in one
//                            transaction
QCoro::Task<int> runDbCommand(QStringList args, std::ostream& out, std::ostream& err);
QCoro::Task<int> runDbCommandWithInput(QStringList args, std::istream& in, std::ostream& out,
                                       std::ostream& err);

} // namespace tessivane
