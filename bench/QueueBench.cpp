// The publish queue on loopback. Saving a form's product and queueing it for three stores beside
// saving it alone (`ratio`, at most 1.2); the worker sending queued products of three photos to a
// MARVU marketplace beside the bare requests of the same publishes through QNetworkAccessManager
// (`ratio`, at most 1.2) and beside the same products published at once (`ratio_direct`); and
// how much the process grows over 1 000 and 10 000 jobs of one photo each after a warm-up
// (`rss_growth_mb`, which must not grow with the number of jobs).
#include "LoopbackShop.h"
#include "core/BlockingWait.h"
#include "core/Scheduler.h"
#include "services/CatalogService.h"
#include "services/PublishQueue.h"
#include "services/PublishService.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

using namespace tessivane;
using bench::shop;

namespace {

ProductDraft formDraft(int i) {
    ProductDraft d = ProductDraft::blank("20.00");
    d.setText(FormField::sku, "Q-" + d.id.left(8));
    d.setText(FormField::title, "Jacket " + QString::number(i));
    d.setText(FormField::category, "Jackets");
    d.storeIds = {"S", "S2", "S3"};
    for (int m = 0; m < bench::kPhotos; ++m) {
        d.appendMedium("photo", shop().photoPath());
    }
    return d;
}

// Form drafts written one after another, every other one queued for three stores, so that both
// see the same catalogue and the same machine.
void Catalog_SaveAndQueueBesideSave(benchmark::State& state) {
    CatalogService catalog(*shop().db);
    const int count = static_cast<int>(state.range(0));
    std::chrono::duration<double> saving{0};
    std::chrono::duration<double> queueing{0};
    for (auto _ : state) {
        state.PauseTiming();
        QList<ProductDraft> drafts;
        for (int i = 0; i < 2 * count; ++i) {
            drafts << formDraft(i);
        }
        state.ResumeTiming();
        for (int i = 0; i < drafts.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            if (i % 2 == 0) {
                blockingWait(catalog.save(drafts[i], SavePolicy::replaceWithDraft));
                saving += std::chrono::steady_clock::now() - start;
            } else {
                blockingWait(catalog.saveAndQueue(drafts[i], SavePolicy::replaceWithDraft));
                queueing += std::chrono::steady_clock::now() - start;
            }
        }
    }
    // The queued jobs are not for sending.
    QList<qint64> jobs;
    for (const PublishJob& job : blockingWait(shop().db->listJobs())) {
        jobs << job.id;
    }
    blockingWait(shop().db->cancelJobs(jobs));
    const double products = static_cast<double>(state.iterations()) * count;
    state.counters["save_ms"] = saving.count() / products * 1000;
    state.counters["save_queue_ms"] = queueing.count() / products * 1000;
    state.counters["ratio"] = queueing.count() / saving.count();
}

struct Drained {
    double seconds = 0;
    double grownMegabytes = 0;
};

// Queues `count` fresh products of `photos` photos for the first marketplace and lets one worker
// send them all.
Drained drain(int count, int photos) {
    const QStringList ids = shop().products(count, photos);
    CatalogService catalog(*shop().db);
    PublishQueue queue(*shop().db, std::make_shared<TimerScheduler>(), L10n("en"));
    int listed = 0;
    QObject::connect(&queue, &PublishQueue::jobEvent, [&](const QueueEvent& e) {
        listed += e.kind == QueueEvent::Kind::listed && ids.contains(e.productId) ? 1 : 0;
    });
    const double before = bench::residentMegabytes();
    const auto start = std::chrono::steady_clock::now();
    blockingWait(catalog.queueMany(ids, false, {"S"}));
    queue.start();
    blockingWait(queue.untilEmpty());
    const Drained drained{
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
        bench::residentMegabytes() - before};
    if (listed != count) {
        throw std::runtime_error("a job was not listed");
    }
    return drained;
}

// Rounds of the bare requests of `state.range(0)` publishes, the same publishes sent at once
// (publishMany, the connectors without the queue), then the worker sending as many.
void Queue_SendBesideBareRequests(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::chrono::duration<double> bare{0};
    std::chrono::duration<double> direct{0};
    double sent = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bench::bareQnamPublishes(count);
        bare += std::chrono::steady_clock::now() - start;
        const QStringList ids = shop().products(count);
        start = std::chrono::steady_clock::now();
        PublishService publisher(*shop().db);
        const BatchPublishResult batch =
            blockingWait(publisher.publishMany(ids, false, L10n("en"), {}, {"S"}));
        direct += std::chrono::steady_clock::now() - start;
        if (batch.successCount() != count) {
            state.SkipWithError("a publish failed");
        }
        sent += drain(count, bench::kPhotos).seconds;
    }
    const double jobs = static_cast<double>(state.iterations()) * count;
    state.counters["bare_ms"] = bare.count() / jobs * 1000;
    state.counters["direct_ms"] = direct.count() / jobs * 1000;
    state.counters["job_ms"] = sent / jobs * 1000;
    state.counters["ratio"] = sent / bare.count();
    state.counters["ratio_direct"] = sent / direct.count();
}

void Queue_Memory(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // What is made once (connections, the database's cache of what it reads) is made first.
    static const Drained warmUp = drain(100, 1);
    benchmark::DoNotOptimize(warmUp);
    double grown = 0;
    for (auto _ : state) {
        grown = std::max(grown, drain(count, 1).grownMegabytes);
    }
    state.counters["rss_growth_mb"] = grown;
}

} // namespace

BENCHMARK(Catalog_SaveAndQueueBesideSave)
    ->Arg(200)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Queue_SendBesideBareRequests)
    ->Arg(25)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Queue_Memory)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Queue_Memory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
