// A listing's line beside its publish job: a job on its way says where the store stands, so a
// send that failed before it is not shown as the listing's state; a listing on sale keeps its
// line, the job after it.
#include "features/products/widgets/ListingRows.h"

#include "theme/ElidedLabel.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace tessivane;

TEST(ListingRows, AJobOnItsWaySaysWhereTheStoreStands) {
    const L10n l10n("en");
    const QList<StoreConnection> stores{{.id = "m",
                                         .platform = StorePlatform::marvu,
                                         .label = "Market",
                                         .baseUrl = "https://m.example",
                                         .credentialsJson = "{}"}};
    const qint64 next = QDateTime::currentMSecsSinceEpoch();
    const PublishJob waiting{.id = 7,
                             .productId = "p",
                             .storeConnectionId = "m",
                             .attempts = 1,
                             .nextAttemptAt = next,
                             .lastError = "timeout"};
    const QString job = jobLine(waiting, l10n);
    EXPECT_TRUE(job.startsWith("Sent again at " +
                               QDateTime::fromMSecsSinceEpoch(next).toString("HH:mm") + " — "));
    const std::pair<Listing, QString> cases[] = {
        {{.productId = "p",
          .storeConnectionId = "m",
          .status = ListingStatus::failed,
          .lastError = "timeout"},
         "Market (MARVU) · " + job},
        {{.productId = "p",
          .storeConnectionId = "m",
          .remoteId = "41",
          .status = ListingStatus::listed},
         "Market (MARVU) · Listed · id 41 · " + job},
    };
    for (const auto& [listing, expected] : cases) {
        ListingRows rows(true);
        rows.setListings({listing}, {waiting}, stores, l10n, true);
        const auto* line = rows.findChild<ElidedLabel*>("listing:m");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->fullText(), expected);
    }
}
