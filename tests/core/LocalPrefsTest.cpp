/*
 * Checks that LocalPrefs is one shared instance writing to the store that openPreferenceStore()
 * opens, and that a missing or removed key reads as nullopt.
 */
#include "core/LocalPrefs.h"

#include "core/PreferenceStore.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace tessivane;

TEST(LocalPrefs, ReadWriteRemoveThroughTheSharedStore) {
    LocalPrefs& prefs = LocalPrefs::instance();
    EXPECT_EQ(&prefs, &LocalPrefs::instance());
    // Needs a store without this key, so a value left by an earlier run would fail here.
    EXPECT_EQ(prefs.read("tessivane_device_id"), std::nullopt);

    prefs.write("tessivane_device_id", "3f0c…");
    prefs.write("tessivane.custom_brands", R"(["Acme","Zed"])");
    EXPECT_EQ(prefs.read("tessivane_device_id"), "3f0c…");
    EXPECT_EQ(prefs.read("tessivane.custom_brands"), R"(["Acme","Zed"])");
    // Another reader of the store sees the same value at once.
    EXPECT_EQ(openPreferenceStore()->value("tessivane_device_id").toString(), "3f0c…");

    prefs.remove("tessivane_device_id");
    EXPECT_EQ(prefs.read("tessivane_device_id"), std::nullopt);
    EXPECT_EQ(prefs.read("tessivane.custom_brands"), R"(["Acme","Zed"])");
}
