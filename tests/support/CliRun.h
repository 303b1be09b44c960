/*
 * Runs one command to completion with in-memory streams and captures its exit code and output.
 */
#pragma once

#include "support/Await.h"

#include <QStringList>

#include <sstream>
#include <string>

namespace tessivane::test {

// What one command-line command printed and returned.
struct CliRun {
    int code;
    std::string out;
    std::string err;
};

template <typename Command> CliRun runCli(Command command, const QStringList& args) {
    std::ostringstream out;
    std::ostringstream err;
    // Awaiting first means both streams are complete when they are read.
    const int code = await(command(args, out, err));
    return {code, out.str(), err.str()};
}

} // namespace tessivane::test
