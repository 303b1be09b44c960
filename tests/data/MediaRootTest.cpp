// Media under a folder the desks share: the catalogue stores a file there by its place in the
// folder, so each desk finds it under its own mount; a file outside it keeps its full path.
#include "core/MediaRoot.h"

#include "data/LocalMedia.h"
#include "support/Await.h"
#include "support/RawSqlite.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// Puts the process's media folder back after a test.
struct MediaFolderChosen {
    explicit MediaFolderChosen(const QString& folder) { setMediaRoot(folder); }
    ~MediaFolderChosen() { setMediaRoot({}); }
};

} // namespace

TEST(MediaRoot, FilesUnderTheSharedFolderAreStoredByTheirPlaceInIt) {
    QTemporaryDir shared;
    QTemporaryDir elsewhere;
    TestDatabase t;
    t.db();
    {
        const MediaFolderChosen chosen(shared.path());
        EXPECT_TRUE(mediaRootReachable());
        const QString inside = QDir(shared.path()).filePath("photos/a.jpg");
        const QString outside = QDir(elsewhere.path()).filePath("b.jpg");
        EXPECT_EQ(storedMediaPath(inside), "photos/a.jpg");
        EXPECT_EQ(storedMediaPath(outside), outside);
        const QString climbing = QDir(shared.path()).filePath("../x.jpg");
        EXPECT_EQ(storedMediaPath(climbing), climbing);
        await(t.db().upsertProduct(makeProduct("p1", "S1", 1)));
        await(t.db().insertMedia({"m1", "p1", "photo", inside, {}, 0}));
        await(t.db().insertMedia({"m2", "p1", "photo", outside, {}, 1}));
        RawSqlite raw(t.path());
        EXPECT_EQ(raw.scalar("SELECT local_path FROM media WHERE id = 'm1'").toString(),
                  "photos/a.jpg");
        EXPECT_EQ(raw.scalar("SELECT local_path FROM media WHERE id = 'm2'").toString(), outside);
        EXPECT_EQ(await(t.db().listMedia("p1")).first().localPath, inside);
        EXPECT_EQ(await(t.db().firstThumbPath("p1")), inside);
    }
    // Another desk mounts the folder elsewhere: the same row names the file under its mount.
    QTemporaryDir mount;
    const MediaFolderChosen there(mount.path());
    EXPECT_EQ(await(t.db().listMedia("p1")).first().localPath,
              QDir(mount.path()).filePath("photos/a.jpg"));
    EXPECT_EQ(await(t.db().thumbPathsFor({"p1"})).value("p1"),
              QDir(mount.path()).filePath("photos/a.jpg"));
    setMediaRoot(QDir(mount.path()).filePath("gone"));
    EXPECT_FALSE(mediaRootReachable());
}
