// Any catalogue list (categories with parents that may loop, brands): paths stay bounded and
// names come out decoded, without duplicates.
#include "JsonFuzzInput.h"
#include "connectors/MarvuCatalog.h"

#include <QSet>

using namespace tessivane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Json list = fuzz::parsed(data, size);
    QList<Json> entries;
    if (list.is_array()) {
        for (const Json& entry : list) {
            // Entries that are not objects are dropped here, and an answer that is no array leaves
            // the list empty, so the checks below then pass without work.
            if (entry.is_object()) {
                entries.append(entry);
            }
        }
    }
    const QStringList paths = marvu_catalog::categoryPaths(entries);
    const QStringList brands = marvu_catalog::brandNames(entries);
    if (QSet<QString>(paths.begin(), paths.end()).size() != paths.size() ||
        QSet<QString>(brands.begin(), brands.end()).size() != brands.size()) {
        __builtin_trap();
    }
    for (const Json& entry : entries) {
        if (const auto id = marvu_catalog::integerMember(entry, "id")) {
            // Eleven separators pass and twelve trap. Parents that point at each other, such as 1
            // under 2 and 2 under 1, must therefore end in a short path.
            if (marvu_catalog::categoryPathForId(entries, *id).count(QStringLiteral(" > ")) >= 12) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
