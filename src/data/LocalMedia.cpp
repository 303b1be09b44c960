/*
 * Moves media records between database rows, variant maps and the struct, with one column table
 * driving each direction. A row read from the database has its path resolved on the way in, while
 * a map is taken as it is. A separate count looks at the disk to tell how many of the files are
 * out of reach.
 */
#include "data/LocalMedia.h"

#include "core/MediaRoot.h"

#include <QFileInfo>

#include <algorithm>

namespace tessivane {

const Columns<LocalMedia>& LocalMedia::columns() {
    using M = LocalMedia;
    // Built on the first call and shared by later ones. A NULL remote_url or sort_order reads as
    // the default, an empty text or 0; a NULL in the other four throws.
    static const Columns<LocalMedia> table{
        column("id", &M::id, Presence::required),
        column("product_id", &M::productId, Presence::required),
        column("type", &M::type, Presence::required),
        column("local_path", &M::localPath, Presence::required),
        column("remote_url", &M::remoteUrl),
        column("sort_order", &M::sortOrder),
    };
    return table;
}

qsizetype unreadableFiles(const QList<LocalMedia>& media) {
    return std::count_if(media.begin(), media.end(), [](const LocalMedia& medium) {
        // Windows counts a file that is not there as readable: it must be there first.
        const QFileInfo file(medium.localPath);
        // A folder at the path counts as unreadable too, since isFile is false for it.
        return !file.isFile() || !file.isReadable();
    });
}

LocalMedia LocalMedia::fromMap(const QVariantMap& map) {
    return readRecord(columns(), map);
}

LocalMedia LocalMedia::fromRow(const SqlStatement& row) {
    LocalMedia medium = readRecord(columns(), row);
    // toMap on this record therefore gives the resolved path, not the text stored in the row.
    medium.localPath = resolvedMediaPath(medium.localPath);
    return medium;
}

QVariantMap LocalMedia::toMap() const {
    return recordToMap(columns(), *this);
}

} // namespace tessivane
