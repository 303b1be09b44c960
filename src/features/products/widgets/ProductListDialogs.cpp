#include "features/products/widgets/ProductListDialogs.h"

#include "features/shared/StoreChecks.h"
#include "theme/ConfirmDialog.h"
#include "theme/WorkstationTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace tessivane {

namespace {

// The stores as tick boxes that write the choice as it changes (the popup is gone once
// answered).
StoreChecks* storeChoice(const QList<StoreConnection>& stores, const L10n& l10n,
                         const std::shared_ptr<QStringList>& chosen, const QString& objectName) {
    auto* checks = new StoreChecks();
    checks->setObjectName(objectName);
    const auto show = [checks, stores, l10n, chosen] {
        checks->setStores(stores, *chosen, l10n.t(QStringLiteral("ws.store_removed")),
                          l10n.t(QStringLiteral("ws.no_stores")));
    };
    show();
    QObject::connect(checks, &StoreChecks::chosenChanged, checks,
                     [chosen, show](const QStringList& ids) {
                         *chosen = ids;
                         show();
                     });
    return checks;
}

QLabel* fieldLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setProperty("role", "fieldLabel");
    return label;
}

QCoro::Task<std::optional<BatchPublishChoice>>
askBatchPublish(QPointer<QWidget> context, L10n l10n, int count, QList<StoreConnection> stores) {
    if (!context || stores.isEmpty()) {
        co_return std::nullopt;
    }
    auto chosen = std::make_shared<QStringList>(QStringList{stores.first().id});
    auto includeVideo = std::make_shared<bool>(false);
    auto* fields = new QWidget();
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(fieldLabel(l10n.t(QStringLiteral("products.publish_store"))));
    column->addWidget(storeChoice(stores, l10n, chosen, QStringLiteral("batchPublishStores")));
    auto* video = new QCheckBox(l10n.t(QStringLiteral("products.publish_include_video")));
    video->setObjectName(QStringLiteral("batchPublishVideo"));
    QObject::connect(video, &QCheckBox::toggled, fields,
                     [includeVideo](bool on) { *includeVideo = on; });
    column->addWidget(video);
    auto asking = showConfirmDialog(
        context, {.icon = QStringLiteral("cloud_upload"),
                  .iconColour = colors::primary,
                  .title = l10n.t(QStringLiteral("products.publish_title")),
                  .message = l10n.t(QStringLiteral("products.publish_body"),
                                    {{QStringLiteral("n"), QString::number(count)}}),
                  .extra = fields,
                  .cancel = l10n.t(QStringLiteral("ws.warn_cancel")),
                  .ok = l10n.t(QStringLiteral("products.publish_start")),
                  .maxWidth = 420 + 40});
    const bool confirmed = co_await asking;
    if (!confirmed || chosen->isEmpty()) {
        co_return std::nullopt;
    }
    co_return BatchPublishChoice{.storeIds = *chosen, .includeVideo = *includeVideo};
}

QCoro::Task<std::optional<QStringList>> askEndListings(QPointer<QWidget> context, L10n l10n,
                                                       int count, QList<StoreConnection> stores) {
    if (!context || stores.isEmpty()) {
        co_return std::nullopt;
    }
    auto chosen = std::make_shared<QStringList>();
    for (const StoreConnection& store : stores) {
        *chosen << store.id;
    }
    auto* fields = new QWidget();
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(fieldLabel(l10n.t(QStringLiteral("products.end_stores"))));
    column->addWidget(storeChoice(stores, l10n, chosen, QStringLiteral("endListingStores")));
    auto asking = showConfirmDialog(
        context, {.icon = QStringLiteral("link_off"),
                  .iconColour = colors::error,
                  .title = l10n.t(QStringLiteral("products.end_title")),
                  .message = l10n.t(QStringLiteral("products.end_body"),
                                    {{QStringLiteral("n"), QString::number(count)}}),
                  .extra = fields,
                  .cancel = l10n.t(QStringLiteral("ws.warn_cancel")),
                  .ok = l10n.t(QStringLiteral("listing.end")),
                  .maxWidth = 420 + 40});
    const bool confirmed = co_await asking;
    co_return confirmed && !chosen->isEmpty() ? std::optional(*chosen) : std::nullopt;
}

QCoro::Task<> showBatchResult(QPointer<QWidget> context, L10n l10n, QString titleKey,
                              QString body) {
    if (!context) {
        co_return;
    }
    auto showing = showConfirmDialog(context, {.icon = QStringLiteral("done_all"),
                                               .iconColour = colors::primary,
                                               .title = l10n.t(titleKey),
                                               .message = body,
                                               .ok = l10n.t(QStringLiteral("ws.validation_ok"))});
    co_await showing;
}

QCoro::Task<std::optional<DeleteChoice>> confirmDelete(QPointer<QWidget> context, L10n l10n,
                                                       QString name, QStringList listedOn) {
    if (!context) {
        co_return std::nullopt;
    }
    // A product on sale somewhere offers to end those listings first (ticked).
    auto endFirst = std::make_shared<bool>(!listedOn.isEmpty());
    QWidget* fields = nullptr;
    if (!listedOn.isEmpty()) {
        auto* box = new QCheckBox(
            l10n.t(QStringLiteral("products.delete_end_first"),
                   {{QStringLiteral("stores"), listedOn.join(QStringLiteral(", "))}}));
        box->setObjectName(QStringLiteral("deleteEndListings"));
        box->setChecked(true);
        QObject::connect(box, &QCheckBox::toggled, box, [endFirst](bool on) { *endFirst = on; });
        fields = box;
    }
    auto asking =
        showConfirmDialog(context, {.icon = QStringLiteral("delete"),
                                    .iconColour = colors::error,
                                    .title = l10n.t(QStringLiteral("products.delete_title")),
                                    .message = l10n.t(QStringLiteral("products.delete_body"),
                                                      {{QStringLiteral("name"), name}}),
                                    .extra = fields,
                                    .cancel = l10n.t(QStringLiteral("ws.warn_cancel")),
                                    .ok = l10n.t(QStringLiteral("products.delete"))});
    const bool confirmed = co_await asking;
    co_return confirmed ? std::optional(DeleteChoice{.endListings = *endFirst}) : std::nullopt;
}

} // namespace

ProductListDialogs productListDialogs(QWidget* context, const L10n& l10n) {
    const QPointer<QWidget> guard(context);
    return {.choosePublish =
                [guard, l10n](int count, QList<StoreConnection> stores) {
                    return askBatchPublish(guard, l10n, count, std::move(stores));
                },
            .showPublishResult =
                [guard, l10n](QString body) {
                    return showBatchResult(guard, l10n,
                                           QStringLiteral("products.publish_done_title"),
                                           std::move(body));
                },
            .showEndResult =
                [guard, l10n](QString body) {
                    return showBatchResult(guard, l10n, QStringLiteral("products.end_done_title"),
                                           std::move(body));
                },
            .confirmDelete =
                [guard, l10n](QString name, QStringList listedOn) {
                    return confirmDelete(guard, l10n, std::move(name), std::move(listedOn));
                },
            .chooseEnd =
                [guard, l10n](int count, QList<StoreConnection> stores) {
                    return askEndListings(guard, l10n, count, std::move(stores));
                }};
}

} // namespace tessivane
