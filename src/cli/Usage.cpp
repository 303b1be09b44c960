/*
 * Writes the command-line help as one fixed text to the stream the caller chooses. The text is
 * kept by hand and nothing ties it to the argument parsing or to the command table in main, so a
 * changed option, default or limit has to be changed here as well. The scale default of 10
 * seconds, for example, repeats the fallback value in runScaleCommandWith.
 */
#include "cli/Usage.h"

#include <ostream>

namespace tessivane {

// Only prints; the exit code is left to the caller. main passes standard output for a requested
// help text and standard error for a missing or unknown command, so help can be piped while
// mistakes stay out of captured results.
void printUsage(std::ostream& out) {
    // Adjacent literals join into a single string, so each line needs its own newline at the end.
    // Descriptions start at column 18, after the two-space indent and the command; a syntax too
    // long for that usually has its description start on the next line.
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
           "  stores list [--json]\n"
           "                  the stored store connections (never their credentials)\n"
           "  stores add <woocommerce|shopify|marvu> --name N [--url U] [--key K] [--secret S]\n"
           "             [--wp-user W --wp-app-password P]\n"
           "                  test a new connection and store it only when the test passes\n"
           "                  (marvu: K and S are the seller's sign-in, U defaults to the\n"
           "                  marketplace's site; shopify: U is the shop's domain, S its\n"
           "                  Admin API token; woocommerce: K and S are the consumer key\n"
           "                  and secret, W and P a WordPress application password for\n"
           "                  photo uploads); prints the new store's id\n"
           "  stores test <id-or-label>     whether a stored connection reaches its store\n"
           "  stores remove <id-or-label>   forget a stored connection\n"
           "  products add --sku S --title T --price P [--msrp M] [--description D]\n"
           "               [--category C] [--brand B] [--size Z] [--color K] [--location L]\n"
           "               [--stock N] [--weight W [--unit lb|kg]] [--photo FILE]...\n"
           "               [--video FILE]\n"
           "                  save a product ready to publish (photos cropped to the\n"
           "                  settings' preset, the video cropped with ffmpeg); prints its id\n"
           "  publish <id-or-sku>... --store <id-or-label> [--video]\n"
           "                  publish products one after another; exit 0 only when every\n"
           "                  one was published\n"
           "  --help          this text\n";
}

} // namespace tessivane
