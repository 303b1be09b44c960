/*
 * Takes products to their target stores in turn and writes down what came of it. publishStored
 * settles the targets and hands them one by one to _publishOne, which asks the publish rule, sends
 * through sendOnce and records the outcome. The product and media it gives back are the input of
 * the next store's turn, so the order of the stores matters; aggregate then folds the parts into
 * one result. publish and publishMany read the catalogue and feed publishStored, while endListing
 * takes its own way to the connector.
 */
#include "services/PublishService.h"

#include "core/LogCategories.h"
#include "data/AppDatabase.h"
#include "services/ProductDraft.h"
#include "services/PublishRule.h"

#include <QDateTime>

#include <algorithm>
#include <functional>

namespace tessivane {

// The three counts split the batch without overlap: `skipped` wins over `success`. Of four items,
// one sent, one failed and two skipped, they give 1, 1 and 2, which add up to the size of `items`.
int BatchPublishResult::successCount() const {
    return static_cast<int>(std::count_if(items.begin(), items.end(),
                                          [](const auto& i) { return i.success && !i.skipped; }));
}

int BatchPublishResult::failedCount() const {
    return static_cast<int>(std::count_if(items.begin(), items.end(),
                                          [](const auto& i) { return !i.success && !i.skipped; }));
}

int BatchPublishResult::skippedCount() const {
    return static_cast<int>(
        std::count_if(items.begin(), items.end(), [](const auto& i) { return i.skipped; }));
}

namespace {

// What a send came to: the store's answer, and whether the listing's earlier addresses no
// longer count (the store's product is another one now).
struct Sent {
    PublishResult result;
    // Set once the second send was tried, even when that send failed. Adopting a product by its
    // SKU before the first send leaves it false.
    bool listingReplaced = false;
};

// Carries the look-up's own failure kind on, so the caller judges it as it would a failed send. No
// remote id is set, which lets _publishOne keep the one the listing had.
PublishResult lookupFailure(const SkuSearch& search) {
    return PublishResult{.success = false,
                         .error = QStringLiteral("sku_lookup_failed: ") + search.error,
                         .failure = search.failure};
}

// A create asks the store for the SKU first and adopts the product it has (a create whose
// answer was lost); an update the store answers "not found" asks again, then updates the
// product that holds the SKU or creates it anew. A look-up that fails sends nothing: a second
// product is worse than a publish to try again.
QCoro::Task<Sent> sendOnce(StoreConnector& connector, LocalProduct product,
                           QList<LocalMedia> media) {
    // A blank SKU counts as none: there is nothing to look up, so a product without a remote id is
    // created straight away.
    const QString sku = product.sku.trimmed();
    if (product.remoteId.isEmpty() && !sku.isEmpty()) {
        auto searching = connector.findBySku(sku);
        const SkuSearch search = co_await searching;
        if (search.state == SkuSearch::State::failed) {
            co_return Sent{.result = lookupFailure(search)};
        }
        if (search.state == SkuSearch::State::found) {
            qCDebug(lcPublish) << "the store has SKU" << sku << "as" << search.remoteId;
            // Changes this coroutine's own copy, and so turns the create below into an update of
            // the product found.
            product.remoteId = search.remoteId;
        }
    }
    // Has to come after the look-up, since an adopted id decides between create and update.
    auto sending = product.remoteId.isEmpty() ? connector.createProduct(product, media)
                                              : connector.updateProduct(product, media);
    PublishResult result = co_await sending;
    if (!result.success && result.failure == FailureKind::none) {
        // A failure a connector did not judge (an answer without the product) is tried later.
        result.failure = FailureKind::unclear;
    }
    // Only "not found" is worth a second send here; other failures go back as they are, with the
    // listing's id and addresses still standing.
    if (result.success || !result.remoteMissing) {
        co_return Sent{.result = result};
    }
    qCDebug(lcPublish) << "the store no longer has" << product.remoteId;
    QString holder;
    if (!sku.isEmpty()) {
        auto searching = connector.findBySku(sku);
        const SkuSearch search = co_await searching;
        if (search.state == SkuSearch::State::failed) {
            co_return Sent{.result = lookupFailure(search)};
        }
        // The search may still name the very product the update just missed. Taking it as the
        // holder would repeat the same update, so it counts as no holder. After an update of "41",
        // a search giving "41" leads to a create, one giving "57" to an update of "57".
        if (search.state == SkuSearch::State::found && search.remoteId != product.remoteId) {
            holder = search.remoteId;
        }
    }
    // The addresses were the old product's: everything goes anew.
    for (LocalMedia& item : media) {
        item.remoteUrl.clear();
    }
    product.remoteId = holder;
    auto again = holder.isEmpty() ? connector.createProduct(product, media)
                                  : connector.updateProduct(product, media);
    result = co_await again;
    // An answer without an id gets the holder's, or an empty string after a create. The empty
    // string matters: the value is then set, so _publishOne records no id instead of falling back
    // to the product that is gone.
    if (!result.remoteId) {
        result.remoteId = holder;
    }
    co_return Sent{.result = result, .listingReplaced = true};
}

// An empty list gives a failure without an error. Otherwise the first failure decides the error
// and later parts can't change it: a success, then "invalid_price", then "store_not_found" gives
// "invalid_price".
PublishResult aggregate(const QList<StorePublish>& stores) {
    PublishResult all{.success = !stores.isEmpty()};
    for (const StorePublish& part : stores) {
        // Refused and unknown stores carry no id, so the id may come from a later store than the
        // first.
        if (!all.remoteId && part.result.remoteId) {
            all.remoteId = part.result.remoteId;
        }
        all.warnings += part.result.warnings;
        if (!part.result.success && all.success) {
            all.success = false;
            // Overwrites a text that an earlier success may have left in `error`; the branch below
            // keeps such a text as long as nothing has failed.
            all.error = part.result.error;
        } else if (all.success && !all.error) {
            all.error = part.result.error;
        }
        if (part.result.media) {
            // Lists are joined, not merged: a photo answered by two stores appears twice, with an
            // address from each. `media` stays unset when no store answered with media.
            all.media = all.media.value_or(QList<LocalMedia>()) + *part.result.media;
        }
    }
    return all;
}

} // namespace

// The database is held by reference and must outlive the service. `onWarning` may be empty; it is
// tested before use.
PublishService::PublishService(AppDatabase& db, ConnectorFactory connectors,
                               std::function<void(const QString&)> onWarning)
    : _db(db)
    , _connectors(std::move(connectors))
    , _onWarning(std::move(onWarning)) {}

QCoro::Task<PublishResult> PublishService::publish(QString productId, L10n l10n,
                                                   PublishOptions options) {
    auto reading = _db.getProduct(productId);
    const std::optional<LocalProduct> product = co_await reading;
    if (!product) {
        co_return PublishResult{.success = false, .error = QStringLiteral("product_not_found")};
    }
    auto readingMedia = _db.listMedia(productId);
    const QList<LocalMedia> media = co_await readingMedia;
    auto publishing = publishStored(*product, media, std::move(l10n), std::move(options));
    const PublishedProduct published = co_await publishing;
    co_return published.result;
}

QCoro::Task<PublishedProduct> PublishService::publishStored(LocalProduct product,
                                                            QList<LocalMedia> media, L10n l10n,
                                                            PublishOptions options) {
    QStringList targets = distinctStores(options.storeIds);
    // The product's own store is a fallback for an empty choice, never an addition to the chosen
    // ones.
    if (targets.isEmpty() && product.storeConnectionId && !product.storeConnectionId->isEmpty()) {
        targets << *product.storeConnectionId;
    }
    const auto progress = [&](double fraction, const QString& text) {
        if (options.onProgress) {
            options.onProgress(std::clamp(fraction, 0.0, 1.0), text);
        }
    };
    progress(0.10, l10n.t(QStringLiteral("publish.progress.prepare")));
    if (targets.isEmpty()) {
        co_return PublishedProduct{
            .result = {.success = false, .error = QStringLiteral("no_store_selected")},
            .product = product,
            .media = media};
    }
    auto readingStores = _db.listStores();
    // Read once, before the first send, so the loop relies on a store standing in `targets` once:
    // a second turn would start from the id and addresses of before the first.
    auto readingListings = _db.listListings(product.id);
    const QList<StoreConnection> known = co_await readingStores;
    const QList<Listing> before = co_await readingListings;
    QList<StorePublish> stores;
    const auto count = static_cast<double>(targets.size());
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const QString& storeId = targets[i];
        const auto store = std::find_if(known.begin(), known.end(),
                                        [&](const StoreConnection& s) { return s.id == storeId; });
        // An unknown store doesn't stop the others and nothing is recorded for it. It is not
        // marked as refused, so it counts as an earlier failure for the stores after it.
        if (store == known.end()) {
            stores.append(
                {.storeId = storeId,
                 .storeLabel = storeId,
                 .result = {.success = false, .error = QStringLiteral("store_not_found")}});
            continue;
        }
        const auto listed = std::find_if(before.begin(), before.end(), [&](const Listing& l) {
            return l.storeConnectionId == storeId;
        });
        // With several stores each has its share of the bar and names itself.
        const QString prefix = targets.size() > 1 ? store->label + QStringLiteral(": ") : QString();
        // Judged on the product as the last turn left it: once a queued publish has given a
        // product without a store its first one, the next store is no longer its own.
        const bool ownStore = !product.storeConnectionId || product.storeConnectionId->isEmpty() ||
                              *product.storeConnectionId == storeId;
        const bool primary = options.queued ? ownStore : i == 0;
        // A refusal by the rule is not an earlier failure, so it doesn't turn the product's status
        // to failed when another store takes it. A queued job for store B of a product that
        // belongs to A gets both `primary` and `statusFollows` false, leaving the product's own
        // columns alone.
        const Turn turn{.primary = primary,
                        .earlierFailed = std::any_of(
                            stores.begin(), stores.end(),
                            [](const StorePublish& s) { return !s.result.success && !s.refused; }),
                        .statusFollows = primary || !options.queued};
        auto sending = _publishOne(
            product, media, *store, listed != before.end() ? std::optional(*listed) : std::nullopt,
            options.includeVideo, turn, [&](double fraction, const char* key) {
                // Maps a store's fraction onto its share of the bar: with two stores, 0.25 of the
                // first shows as 0.125 and 0.90 of the second as 0.95.
                progress((static_cast<double>(i) + fraction) / count,
                         prefix + l10n.t(QString::fromLatin1(key)));
            });
        SentToStore sent = co_await sending;
        // The next store starts from what this one wrote, so its record doesn't bring back the
        // older status, error or media addresses.
        product = std::move(sent.product);
        media = std::move(sent.media);
        stores.append(std::move(sent.part));
    }
    // Read again because the turns above have recorded listings since `before` was taken.
    auto readingAfter = _db.listListings(product.id);
    QList<Listing> after = co_await readingAfter;
    // `stores` holds a part for each target and there is at least one target here, so this is
    // never true merely because the list is empty.
    const bool allRefused =
        std::all_of(stores.begin(), stores.end(), [](const StorePublish& s) { return s.refused; });
    const PublishResult all = aggregate(stores);
    progress(1.0, l10n.t(all.success ? QStringLiteral("publish.progress.done")
                                     : QStringLiteral("publish.progress.failed")));
    co_return PublishedProduct{.result = all,
                               .product = product,
                               .media = media,
                               .refused = allRefused,
                               .stores = stores,
                               .listings = std::move(after)};
}

// The order is fixed: the rule comes before any report or write, the send before the merge of
// addresses, and the single record last. The parameters are copies, so the changes reach the
// caller through the returned SentToStore.
QCoro::Task<PublishService::SentToStore>
PublishService::_publishOne(LocalProduct product, QList<LocalMedia> media, StoreConnection store,
                            std::optional<Listing> listing, bool includeVideo, Turn turn,
                            std::function<void(double, const char*)> report) {
    // The rule asks what the target store takes.
    if (const auto problem = publishProblem(product, media, store.platform)) {
        co_return SentToStore{.part = {.storeId = store.id,
                                       .storeLabel = store.label,
                                       .result = {.success = false, .error = *problem},
                                       .refused = true},
                              .product = product,
                              .media = media};
    }
    // The store's own addresses of the media it has; a store without a listing has none.
    const QString knownRemoteId = listing ? listing->remoteId : QString();
    const QMap<QString, QString> addresses =
        listing ? listing->mediaUrls : QMap<QString, QString>();
    QList<LocalMedia> chosen;
    for (LocalMedia item : std::as_const(media)) {
        if (includeVideo || !item.isVideo()) {
            // Replaces the address from the media row, which may be another store's. Media this
            // store has no address for gets an empty one.
            item.remoteUrl = addresses.value(item.id);
            chosen.append(item);
        }
    }
    report(0.25, std::any_of(chosen.begin(), chosen.end(), std::mem_fn(&LocalMedia::isVideo))
                     ? "publish.progress.upload_media"
                     : "publish.progress.upload_images");

    // sendOnce borrows the connector by reference, so it has to live until that task has been
    // awaited.
    const std::unique_ptr<StoreConnector> connector = _connectors(store);
    LocalProduct toSend = product;
    // The product's own column may hold another store's id. Without this line a first publish to a
    // second store would go out as an update with the wrong id.
    toSend.remoteId = knownRemoteId;
    qCDebug(lcPublish) << (knownRemoteId.isEmpty() ? "creating" : "updating") << product.id
                       << "on store" << store.id << "with" << chosen.size() << "media";
    auto sending = sendOnce(*connector, toSend, chosen);
    const Sent sent = co_await sending;
    const PublishResult& result = sent.result;
    if (_onWarning) {
        for (const QString& warning : result.warnings) {
            _onWarning(store.label + QStringLiteral(": ") + warning);
        }
    }

    // The listing keeps the addresses of media still there, with the new ones over them.
    const QList<LocalMedia> sentMedia = result.media.value_or(QList<LocalMedia>());
    QMap<QString, QString> kept;
    if (!sent.listingReplaced) {
        // Goes over the full media, not `chosen`, so a video left out this time keeps its address.
        // With addresses for a, b and c, c since removed from the product and a new answer for b,
        // the result is a's old and b's new address.
        for (const LocalMedia& item : std::as_const(media)) {
            if (addresses.contains(item.id)) {
                kept.insert(item.id, addresses.value(item.id));
            }
        }
    }
    for (const LocalMedia& item : sentMedia) {
        kept.insert(item.id, item.remoteUrl);
    }
    // The media rows keep the newest address, for readers of the product alone.
    for (LocalMedia& item : media) {
        const auto answered = std::find_if(sentMedia.begin(), sentMedia.end(),
                                           [&](const LocalMedia& s) { return s.id == item.id; });
        if (answered != sentMedia.end()) {
            item.remoteUrl = answered->remoteUrl;
        }
    }
    if (!sentMedia.isEmpty()) {
        report(0.85, "publish.progress.media_synced");
    }
    report(0.90, "publish.progress.write_store");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A failure that names no id keeps the known one, so the next attempt updates the same
    // product. For a product adopted by SKU that known id is empty, and the next attempt finds it
    // by SKU again.
    const QString remoteId =
        result.remoteId.value_or(sent.listingReplaced ? QString() : knownRemoteId);
    const Listing written{.productId = product.id,
                          .storeConnectionId = store.id,
                          .remoteId = remoteId,
                          .status = result.success ? ListingStatus::listed : ListingStatus::failed,
                          .lastError = result.error.value_or(QString()),
                          .updatedAt = now,
                          .mediaUrls = kept};
    // The product's own columns follow the first store and say whether every store so far
    // took it.
    LocalProduct mirrored = product;
    if (turn.primary) {
        mirrored.storeConnectionId = store.id;
        mirrored.remoteId = remoteId;
    }
    if (turn.statusFollows) {
        // A failure sticks for the rest of the publish: when A fails and B takes the product, the
        // status stays failed with A's error. When A takes it and B fails, the error is B's.
        mirrored.status = turn.earlierFailed || !result.success ? ProductStatus::failed
                                                                : ProductStatus::published;
        if (!turn.earlierFailed) {
            mirrored.lastError = result.error.value_or(QString());
        }
    }
    mirrored.updatedAt = now;
    // Recorded for a failed send too, so the error and the id in use survive. The message is the
    // error text when there is one, else "ok".
    auto recording = _db.recordPublish({.product = mirrored,
                                        .listing = written,
                                        .sentMedia = sentMedia,
                                        .success = result.success,
                                        .message = result.error.value_or(QStringLiteral("ok")),
                                        .ownColumns = turn.primary || turn.statusFollows});
    co_await recording;
    co_return SentToStore{
        .part = {.storeId = store.id, .storeLabel = store.label, .result = result},
        .product = mirrored,
        .media = media};
}

// Each product is read when its turn comes, not up front. Two products report (0, 2), (1, 2) and
// (2, 2); an empty list reports (0, 0) alone.
QCoro::Task<BatchPublishResult>
PublishService::publishMany(QStringList productIds, bool includeVideo, L10n l10n,
                            std::function<void(int, int, const QString&)> onProgress,
                            QStringList storeIds) {
    BatchPublishResult batch;
    const int total = static_cast<int>(productIds.size());
    const auto progress = [&](int index, const QString& label) {
        if (onProgress) {
            onProgress(index, total, label);
        }
    };
    for (int i = 0; i < total; ++i) {
        const QString& id = productIds.at(i);
        auto reading = _db.getProduct(id);
        const std::optional<LocalProduct> product = co_await reading;
        const QString label = product && !product->title.trimmed().isEmpty() ? product->title : id;
        progress(i, label);
        if (!product) {
            batch.items.append({.label = id,
                                .success = false,
                                .skipped = true,
                                .message = QStringLiteral("product_not_found")});
            continue;
        }
        auto readingMedia = _db.listMedia(id);
        const QList<LocalMedia> media = co_await readingMedia;
        // Without `queued`, the first chosen store becomes the product's own. No `onProgress` is
        // passed on, so progress inside a product isn't reported.
        auto publishing = publishStored(*product, media, l10n,
                                        {.storeIds = storeIds, .includeVideo = includeVideo});
        const PublishedProduct published = co_await publishing;
        batch.items.append({.label = label,
                            .success = published.result.success,
                            .skipped = published.refused,
                            .message = published.result.error,
                            .stores = published.stores});
    }
    progress(total, QString());
    co_return batch;
}

// A missing store isn't an error yet: it matters only if the listing has a remote id. The early
// returns write nothing to the catalogue.
QCoro::Task<StorePublish> PublishService::endListing(QString productId, QString storeId) {
    auto readingStore = _db.getStore(storeId);
    const std::optional<StoreConnection> store = co_await readingStore;
    StorePublish part{
        .storeId = storeId, .storeLabel = store ? store->label : storeId, .result = {}};
    const auto failed = [&](const QString& code) {
        part.result = {.success = false, .error = code};
        return part;
    };
    auto reading = _db.getProduct(productId);
    const std::optional<LocalProduct> product = co_await reading;
    auto readingListings = _db.listListings(productId, storeId);
    const QList<Listing> listings = co_await readingListings;
    if (!product || listings.isEmpty()) {
        co_return failed(product ? QStringLiteral("listing_not_found")
                                 : QStringLiteral("product_not_found"));
    }
    Listing listing = listings.first();
    // Answers without asking the store or writing, so ending twice does no more work and a sold
    // listing isn't turned into an ended one.
    if (listing.status == ListingStatus::ended || listing.status == ListingStatus::sold) {
        part.result = {.success = true, .remoteId = listing.remoteId};
        co_return part;
    }
    // Stands as the outcome when there is no remote id: the listing is then recorded as ended
    // without a call, even if its store is gone.
    PublishResult result{.success = true, .remoteId = listing.remoteId};
    // A listing the store never made has nothing to take down there.
    if (!listing.remoteId.isEmpty()) {
        if (!store) {
            co_return failed(QStringLiteral("store_not_found"));
        }
        const std::unique_ptr<StoreConnector> connector = _connectors(*store);
        LocalProduct ending = *product;
        // The connector gets the id from this store's listing, as the product's own column may
        // mirror another store.
        ending.remoteId = listing.remoteId;
        auto asking = connector->endListing(ending);
        result = co_await asking;
        // Gone from the store is as ended as it gets.
        if (result.remoteMissing) {
            result = {.success = true, .remoteId = listing.remoteId};
        }
    }
    if (result.success) {
        listing.status = ListingStatus::ended;
        listing.lastError.clear();
    } else {
        // The status stays as it was, so a later call passes the check for ended listings and asks
        // the store again.
        listing.lastError = result.error.value_or(QString());
    }
    listing.updatedAt = QDateTime::currentMSecsSinceEpoch();
    auto recording = _db.recordListing(
        listing, result.success,
        result.success ? QStringLiteral("ended") : result.error.value_or(QStringLiteral("failed")));
    co_await recording;
    part.result = result;
    co_return part;
}

} // namespace tessivane
