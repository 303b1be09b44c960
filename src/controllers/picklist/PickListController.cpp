/*
 * Fills the pick list's rows, taken-back items and open questions from the database, and turns
 * each operator action into a database, sales or file task that ends in a notice. reload() is the
 * one writer of the three lists and announces them with changed(). It runs on a catalogue change,
 * after a scan and after an answer that failed. The tasks are coroutines that can outlive the
 * popup, so each holds a QPointer to the controller and tests it after waiting, before it touches
 * a member or emits. Failures derived from std::exception become error notices in the same way.
 */
#include "controllers/picklist/PickListController.h"

#include "core/Background.h"
#include "core/ExportDirectory.h"
#include "core/FileBytes.h"
#include "core/FormatApiError.h"
#include "providers/CatalogProviders.h"
#include "providers/DatabaseProviders.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/SalesProviders.h"
#include "providers/StartTask.h"
#include "services/SalesSync.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>

namespace tessivane {

namespace {

// Each store's label by its id.
QHash<QString, QString> labelsOf(const QList<StoreConnection>& stores) {
    QHash<QString, QString> labels;
    for (const StoreConnection& store : stores) {
        labels.insert(store.id, store.label);
    }
    return labels;
}

} // namespace

PickListController::PickListController(Registry& registry, QObject* parent)
    : QObject(parent)
    , _registry(registry) {
    // The ids of the changed products are ignored: any catalogue change reads the whole list
    // again.
    startTask(this, _registry, followCatalog(this, _registry, [this](const QStringList&) {
                  startTask(this, _registry, reload());
              }));
}

QCoro::Task<> PickListController::reload() {
    const QPointer<PickListController> self(this);
    Registry& registry = _registry;
    try {
        auto opening = registry.future(databaseProvider);
        AppDatabase* db = co_await opening;
        // Both reads are asked for before the first answer is awaited.
        auto reading = db->pickList();
        auto readingTakenBack = db->takenBack();
        auto readingQuestions = db->saleQuestions();
        auto listingStores = db->listStores();
        const QList<PickItem> items = co_await reading;
        const QList<PickItem> takenBack = co_await readingTakenBack;
        const QList<SaleQuestion> questions = co_await readingQuestions;
        const QList<StoreConnection> stores = co_await listingStores;
        // The popup may have closed during the waits above; the lists below are members, so
        // nothing may be written once it is gone.
        if (!self) {
            co_return;
        }
        const QHash<QString, QString> labels = labelsOf(stores);
        const L10n l10n = registry.read(l10nProvider);
        const auto lineOf = [&](const PickItem& item) {
            // When the sale's store is not among the stored connections, its id stands in for the
            // label.
            return pickLineOf(
                item, labels.value(item.sale.storeConnectionId, item.sale.storeConnectionId), l10n);
        };
        // No wait lies between here and changed(), so the three lists change together. Each is
        // emptied right before it is filled, so two reloads that overlap replace each other's rows
        // rather than adding them twice.
        _lines.clear();
        for (const PickItem& item : items) {
            _lines.append(lineOf(item));
        }
        _questions.clear();
        for (const SaleQuestion& question : questions) {
            PickQuestion asked{
                .id = question.id,
                .text = l10n.t(QStringLiteral("picklist.question"),
                               {{QStringLiteral("store"), labels.value(question.storeConnectionId,
                                                                       question.storeConnectionId)},
                                {QStringLiteral("order"), question.orderNumber},
                                {QStringLiteral("sku"), question.sku},
                                {QStringLiteral("quantity"), QString::number(question.quantity)}})};
            // Each choice pairs the product's id, which is what answer() takes, with the text
            // shown for it. A product without a location shows a dash for the shelf.
            for (const LocalProduct& product : question.candidates) {
                asked.choices.append(
                    {product.id,
                     l10n.t(QStringLiteral("picklist.candidate"),
                            {{QStringLiteral("shelf"), product.locationCode.isEmpty()
                                                           ? QStringLiteral("—")
                                                           : product.locationCode},
                             {QStringLiteral("title"), product.title},
                             {QStringLiteral("stock"), QString::number(product.stock)}})});
            }
            _questions.append(asked);
        }
        _takenBack.clear();
        for (const PickItem& item : takenBack) {
            // Only the entry added last is compared, so the rows of one product must arrive next
            // to each other to be merged. Rows A, A, B give two entries, with the first A row
            // kept; A, B, A would give three.
            if (_takenBack.isEmpty() || _takenBack.back().first != item.product.id) {
                _takenBack.append({item.product.id, lineOf(item)});
            }
        }
        emit changed();
    } catch (const std::exception& error) {
        if (self) {
            emit notice(formatApiError(error, registry.read(l10nProvider)), true);
        }
    }
}

QCoro::Task<> PickListController::scanned(QString value) {
    const QPointer<PickListController> self(this);
    Registry& registry = _registry;
    // Only this test trims. A value of nothing but spaces ends here without a notice, while any
    // other goes to pick() exactly as it came.
    if (value.trimmed().isEmpty()) {
        co_return;
    }
    try {
        auto opening = registry.future(databaseProvider);
        AppDatabase* db = co_await opening;
        auto picking = db->pick(value);
        const PickOutcome outcome = co_await picking;
        if (!self) {
            co_return;
        }
        const L10n l10n = registry.read(l10nProvider);
        // The first two cases read items.front(), so they rely on pick() returning at least one
        // item with those kinds. The last case does not look at the items.
        switch (outcome.kind) {
        case PickOutcome::Kind::picked:
            emit notice(
                l10n.t(QStringLiteral("picklist.picked"),
                       {{QStringLiteral("sku"), outcome.items.front().product.sku},
                        {QStringLiteral("shelf"), outcome.items.front().product.locationCode}}),
                false);
            break;
        case PickOutcome::Kind::several:
            emit notice(
                l10n.t(QStringLiteral("picklist.several"),
                       {{QStringLiteral("n"), QString::number(outcome.items.size())},
                        {QStringLiteral("shelf"), outcome.items.front().product.locationCode}}),
                true);
            break;
        case PickOutcome::Kind::none:
            emit notice(l10n.t(QStringLiteral("picklist.not_found")), true);
            break;
        }
        // Runs after all three outcomes, so even a scan that found nothing brings the list up to
        // date. reload() reports its own std::exception failures, so a failed read is not
        // announced a second time by the catch below.
        auto reloading = reload();
        co_await reloading;
    } catch (const std::exception& error) {
        if (self) {
            emit notice(formatApiError(error, registry.read(l10nProvider)), true);
        }
    }
}

QCoro::Task<> PickListController::relist(QString productId) {
    const QPointer<PickListController> self(this);
    Registry& registry = _registry;
    const L10n l10n = registry.read(l10nProvider);
    try {
        auto relisting = relistProduct(registry, productId);
        // An empty result is not an exception: it means nothing was listed, and it is worded from
        // an error code and flagged as an error through the last argument.
        const std::optional<Relisted> relisted = co_await relisting;
        if (self) {
            emit notice(relisted ? l10n.t(QStringLiteral("relist.listed"),
                                          {{QStringLiteral("sku"), relisted->product.sku}})
                                 : formatApiError(QStringLiteral("nothing_to_relist"), l10n),
                        !relisted);
        }
    } catch (const std::exception& error) {
        if (self) {
            emit notice(formatApiError(error, l10n), true);
        }
    }
}

QCoro::Task<> PickListController::answer(qint64 questionId, QString productId) {
    const QPointer<PickListController> self(this);
    Registry& registry = _registry;
    const L10n l10n = registry.read(l10nProvider);
    try {
        auto opening = registry.future(databaseProvider);
        AppDatabase* db = co_await opening;
        // QCoro tasks start when they are called, so the labels are being read while the answer is
        // worked out.
        auto listingStores = db->listStores();
        auto answering = answerSaleQuestion(registry, questionId, productId);
        const QList<StoreConnection> stores = co_await listingStores;
        const std::optional<OrderEffect::Sold> sold = co_await answering;
        // An empty result emits no notice. A success starts no reload here; only the failure path
        // below asks for one itself.
        if (self && sold) {
            const QString& store = sold->sale.storeConnectionId;
            emit notice(saleNotice(*sold, labelsOf(stores).value(store, store), l10n), false);
        }
    } catch (const std::exception& error) {
        if (self) {
            emit notice(formatApiError(error, l10n), true);
            // The question went or changed meanwhile: the list shows it as it stands.
            startTask(this, registry, reload());
        }
    }
}

QCoro::Task<> PickListController::print() {
    const QPointer<PickListController> self(this);
    const L10n l10n = _registry.read(l10nProvider);
    // A copy, so a reload() during the writing cannot change the rows being printed, and the count
    // in the title matches the rows in the PDF.
    const QList<PickLine> lines = _lines;
    const QString title = l10n.t(QStringLiteral("picklist.title"),
                                 {{QStringLiteral("n"), QString::number(lines.size())}});
    // The local time down to the second goes into the name: a print at 14:07:09 ends in
    // "-140709.pdf".
    const QString name =
        QStringLiteral("picklist-%1.pdf")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    try {
        // The lambda runs on a worker thread and captures copies only, never the controller, so
        // closing the popup does not disturb the writing. The folder is looked up there too, and a
        // failure in any of its steps comes back through the co_await below.
        auto writing = runInBackground([title, lines, name] {
            const QString path = QDir(resolveExportDirectory()).absoluteFilePath(name);
            writeWholeFile(path, buildPickListPdf(title, lines));
            // The worker calls the lambda as const: its path is returned as a copy.
            return path; // NOLINT(performance-no-automatic-move)
        });
        const QString path = co_await writing;
        if (self) {
            emit notice(
                l10n.t(QStringLiteral("picklist.printed"), {{QStringLiteral("path"), path}}),
                false);
        }
    } catch (const std::exception& error) {
        if (self) {
            emit notice(formatApiError(error, l10n), true);
        }
    }
}

} // namespace tessivane
