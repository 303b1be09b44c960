/*
 * Runs startTask on a task that fails on demand and checks whether the failure becomes a log
 * entry. A signal object holds the task suspended until the test emits, one pass of the event loop
 * lets the continuation act, and the log of the same registry is then read. This happens twice,
 * with the context object alive and with it already deleted.
 */
#include "providers/StartTask.h"

#include "core/AppError.h"
#include "core/SettledSignal.h"
#include "providers/L10nProvider.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QCoroSignal>

#include <gtest/gtest.h>

using namespace tessivane;

namespace {

// Fails with `code` once `gate` settles.
QCoro::Task<> failWhen(SettledSignal* gate, QString code) {
    auto opening = qCoro(gate, &SettledSignal::settled);
    co_await opening;
    throw AppError(code);
}

} // namespace

TEST(StartTask, AFailureReachesTheLogWhileItsContextLives) {
    Registry registry;
    registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
    const auto log = registry.read(appLogProvider);

    QObject screen;
    SettledSignal first;
    startTask(&screen, registry, failWhen(&first, "store_not_found"));
    // Still empty: startTask has returned while the task waits on its gate.
    EXPECT_TRUE(log->entries().isEmpty());
    emit first.settled();
    QCoreApplication::processEvents();
    ASSERT_EQ(log->entries().size(), 1);
    EXPECT_EQ(log->entries().front().level, AppLogLevel::error);
    EXPECT_EQ(log->entries().front().message, "Store not found");

    // Work abandoned with its screen fails without a word to the operator.
    auto* closing = new QObject();
    SettledSignal second;
    startTask(closing, registry, failWhen(&second, "store_not_found"));
    delete closing;
    emit second.settled();
    QCoreApplication::processEvents();
    // The count stays at the one entry from the first half.
    EXPECT_EQ(log->entries().size(), 1);
}
