#include "cli/Usage.h"

#include <ostream>

namespace tessivane {

void printUsage(std::ostream& out) {
    out << "usage: tessivane-cli <command> [options]\n"
           "\n"
           "commands:\n"
           "  info [--json]   version, data folder, database path, schema version and the\n"
           "                  row count of each table (creates or upgrades the catalogue)\n"
           "  photo <input> [--preset 640x480|768x1024] [--turns N] -o <output.jpg>\n"
           "                  turn, crop and resize a picture as the photo panel stores it\n"
           "                  (JPEG quality 90; bytes that do not decode are copied)\n"
           "  video <input> [--preset 640x480|768x1024] [--turns N] [--out DIR]\n"
           "                  import a copy of a video under a new name (default folder:\n"
           "                  the application's videos folder) and crop it with ffmpeg;\n"
           "                  the input file is never changed\n"
           "  scale list      the serial ports of this machine\n"
           "  scale read <port> [--seconds N] [--threshold-g G]\n"
           "                  open a JK01 scale and print each published reading (net,\n"
           "                  tare and gross in lb and kg) for N seconds (default 10)\n"
           "  labels <CODE> [--count N] [--out DIR]\n"
           "                  write the 2x1 in label PDF of a shelf location code (e.g.\n"
           "                  A002), or with --count N labels numbered 0001 to N (at most\n"
           "                  500); default folder: the export folder\n"
           "  --help          this text\n";
}

} // namespace tessivane
