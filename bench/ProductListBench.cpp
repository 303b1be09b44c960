// The product list at 100 000 products, each listed on a store: a reload through
// ProductListController (count, the ids of all filtered, one page, its thumbnails and
// listings), selecting everything filtered with the redraw's
// selection state, and the start of a batch publish (stores read, the selection put in list
// order) up to the moment the operator is asked for the store.
#include "BenchTiming.h"
#include "CatalogueFill.h"
#include "controllers/products/ProductListController.h"
#include "core/BlockingWait.h"
#include "core/platform/FileKeyStore.h"
#include "data/AppDatabase.h"
#include "providers/DatabaseProviders.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

using namespace tessivane;

namespace {

// Builds one filled catalogue on first use and times three operations of the product list on it.
// The benchmarks reach it through a function-local static, so the database, the registry and the
// controller are shared, and a selection or dialog set by one benchmark is still there for the
// next. Members are destroyed in reverse order: the controller goes before the registry it was
// built on, the registry before the database it hands out, and the directory last.
struct Shop {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    Registry registry;
    std::unique_ptr<ProductListController> list;

    Shop() {
        const QString path = dir.filePath("tessivane.db");
        // Has to come before the fill, whose statements insert into tables and do not create them.
        db = blockingWait(
            AppDatabase::create(path, std::make_shared<FileKeyStore>(dir.filePath("key"))));
        sqlite3* raw = nullptr;
        sqlite3_open(path.toUtf8().constData(), &raw);
        // One transaction covers the whole fill, so SQLite commits once and not per row. Row i = 7
        // becomes product p7 with SKU-7, timestamps 1700000000007 and listing r-p7.
        const std::string fill = std::string(R"(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO products (id, sku, location_code, title, description, price, msrp, weight,
  weight_unit, category, brand, size, color, stock, status, remote_id, last_error, created_at,
  updated_at)
SELECT 'p' || i, 'SKU-' || i, 'A001', 'Product ' || i, '', 19.5, 29.0, 1.25, 'lb', 'Bags', '',
  '', '', 1, 'ready', '', '', 1700000000000 + i, 1700000000000 + i FROM n;
)") + bench::kFillMedia + R"(
INSERT INTO store_connections (id, platform, label, base_url, credentials_json, created_at)
  VALUES ('s1', 'marvu', 'Market', 'https://market.example', '{}', 1);
INSERT INTO listings (product_id, store_connection_id, remote_id, status, last_error, updated_at)
SELECT id, 's1', 'r-' || id, 'listed', '', updated_at FROM products;
COMMIT;)";
        sqlite3_exec(raw, fill.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        AppDatabase* catalogue = db.get();
        // The provider yields a plain pointer; ownership stays with db.
        registry.overrideWith(databaseProvider, [catalogue](Ref&) -> QCoro::Task<AppDatabase*> {
            co_return catalogue;
        });
        registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
        list = std::make_unique<ProductListController>(registry);
        // Loads the list once, so the selection benchmarks have rows even when a filter leaves the
        // reload benchmark out.
        blockingWait(list->reload());
    }
};

Shop& shop() {
    static Shop s;
    return s;
}

void Tessivane_ListReload(benchmark::State& state) {
    Shop& s = shop();
    for (auto _ : state) {
        blockingWait(s.list->reload());
    }
    state.counters["products"] = double(s.list->total());
}

void Tessivane_SelectAllFiltered(benchmark::State& state) {
    Shop& s = shop();
    for (auto _ : state) {
        // Without this, every pass after the first would select what is already selected.
        s.list->clearSelection();
        s.list->selectAllFiltered();
        benchmark::DoNotOptimize(s.list->selectionState());
    }
}

void Tessivane_BatchPublishStart(benchmark::State& state) {
    Shop& s = shop();
    s.list->selectAllFiltered();
    int asked = 0;
    s.list->setDialogs({.choosePublish = [&asked](int, QList<StoreConnection>)
                            -> QCoro::Task<std::optional<BatchPublishChoice>> {
                            ++asked;
                            // Answering at once with no choice keeps an operator's waiting time
                            // out of the measurement.
                            co_return std::nullopt;
                        },
                        .showPublishResult = {},
                        .showEndResult = {},
                        .confirmDelete = {},
                        .chooseEnd = {}});
    for (auto _ : state) {
        // Makes each pass read the stores again instead of reusing the value the registry holds.
        s.registry.invalidate(storesProvider);
        blockingWait(s.list->batchPublish());
        benchmark::DoNotOptimize(s.list->selectedInListOrder());
    }
    // A plain counter is not divided by iterations: 40 passes that each reach the dialog show 40.
    state.counters["asked"] = asked;
}

} // namespace

// Wall time counts here, since CPU time would leave out what blockingWait spends waiting.
BENCHMARK(Tessivane_ListReload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Tessivane_SelectAllFiltered)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Tessivane_BatchPublishStart)->Unit(benchmark::kMillisecond)->UseRealTime();
