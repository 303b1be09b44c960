#include "cli/Usage.h"

#include <ostream>

namespace tessivane {

void printUsage(std::ostream& out) {
    out << "usage: tessivane-cli <command> [options]\n"
           "\n"
           "commands:\n"
           "  info [--json]   version, data folder, database path, schema version and the\n"
           "                  row count of each table (creates or upgrades the catalogue)\n"
           "  --help          this text\n";
}

} // namespace tessivane
