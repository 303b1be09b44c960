/*
 * Declares the help printer that main and the subcommands share.
 */
#pragma once

#include <iosfwd>

namespace tessivane {

void printUsage(std::ostream& out);

} // namespace tessivane
