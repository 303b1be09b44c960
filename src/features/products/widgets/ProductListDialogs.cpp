/*
 * Turns the product list's three questions and messages into confirm popups that the caller can
 * await. `productListDialogs` packs them as callbacks into one struct, each bound to a guarded
 * pointer to the context widget and its own copy of the texts. A call starts a coroutine that
 * first checks whether the widget still exists, then shows the popup and suspends until it is
 * answered. When the widget is gone nothing is shown, and the answer is the same as for a cancel:
 * no choice, or false.
 */
#include "features/products/widgets/ProductListDialogs.h"

#include "theme/ConfirmDialog.h"
#include "theme/WorkstationTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace tessivane {

namespace {

// The parameters are taken by value because the coroutine suspends while the popup is open: its
// frame must own the store list and texts, as references could outlive what they point to.
QCoro::Task<std::optional<BatchPublishChoice>>
askBatchPublish(QPointer<QWidget> context, L10n l10n, int count, QList<StoreConnection> stores) {
    // The check for an empty list also protects `stores.first()` below, which needs at least one
    // entry.
    if (!context || stores.isEmpty()) {
        co_return std::nullopt;
    }
    // The fields write their values here as they change; the popup is gone once answered.
    auto choice = std::make_shared<BatchPublishChoice>(
        BatchPublishChoice{.storeId = stores.first().id, .includeVideo = false});
    auto* fields = new QWidget();
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* label = new QLabel(l10n.t(QStringLiteral("products.publish_store")));
    label->setProperty("role", "fieldLabel");
    column->addWidget(label);
    auto* store = new QComboBox();
    store->setObjectName(QStringLiteral("batchPublishStore"));
    for (const StoreConnection& connection : stores) {
        store->addItem(connection.choiceLabel(), connection.id);
    }
    // Connected only after the entries are in. Adding the first entry to an empty combo box
    // selects it, and that choice is already covered by the preset `storeId`, so the handler is
    // needed just for later changes.
    QObject::connect(store, &QComboBox::currentIndexChanged, fields,
                     [store, choice](int) { choice->storeId = store->currentData().toString(); });
    column->addWidget(store);
    auto* video = new QCheckBox(l10n.t(QStringLiteral("products.publish_include_video")));
    video->setObjectName(QStringLiteral("batchPublishVideo"));
    QObject::connect(video, &QCheckBox::toggled, fields,
                     [choice](bool on) { choice->includeVideo = on; });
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
    // Reads the shared `choice` and not the widgets, which may no longer exist here. A cancel
    // gives `nullopt`, just as an empty store list does, so the caller cannot tell the two apart.
    co_return confirmed ? std::optional(*choice) : std::nullopt;
}

// Gives no cancel label, as there is nothing to decide, and drops the popup's answer; the caller
// only learns that it has closed.
QCoro::Task<> showBatchResult(QPointer<QWidget> context, L10n l10n, QString body) {
    if (!context) {
        co_return;
    }
    auto showing =
        showConfirmDialog(context, {.icon = QStringLiteral("done_all"),
                                    .iconColour = colors::primary,
                                    .title = l10n.t(QStringLiteral("products.publish_done_title")),
                                    .message = body,
                                    .ok = l10n.t(QStringLiteral("ws.validation_ok"))});
    co_await showing;
}

// Resolves to true only on a confirmed popup. Nothing is deleted here; that is left to whoever
// awaits the answer.
QCoro::Task<bool> confirmDelete(QPointer<QWidget> context, L10n l10n, QString name) {
    if (!context) {
        co_return false;
    }
    auto asking =
        showConfirmDialog(context, {.icon = QStringLiteral("delete"),
                                    .iconColour = colors::error,
                                    .title = l10n.t(QStringLiteral("products.delete_title")),
                                    .message = l10n.t(QStringLiteral("products.delete_body"),
                                                      {{QStringLiteral("name"), name}}),
                                    .cancel = l10n.t(QStringLiteral("ws.warn_cancel")),
                                    .ok = l10n.t(QStringLiteral("products.delete"))});
    co_return co_await asking;
}

} // namespace

ProductListDialogs productListDialogs(QWidget* context, const L10n& l10n) {
    // The callbacks can be called long after this function returns. The `QPointer` turns null when
    // the widget is destroyed, and `l10n` is captured by copy because the reference is only good
    // for this call.
    const QPointer<QWidget> guard(context);
    return {
        .choosePublish =
            [guard, l10n](int count, QList<StoreConnection> stores) {
                return askBatchPublish(guard, l10n, count, std::move(stores));
            },
        .showPublishResult =
            [guard, l10n](QString body) { return showBatchResult(guard, l10n, std::move(body)); },
        .confirmDelete =
            [guard, l10n](QString name) { return confirmDelete(guard, l10n, std::move(name)); }};
}

} // namespace tessivane
