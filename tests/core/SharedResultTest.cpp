// A shared result settled twice before its waiter ran (a build that ends at once, forgotten and
// built again within one turn of the event loop) wakes the waiter once, with the newest value.
#include "core/SharedResult.h"

#include "core/WallDelay.h"

#include <QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessivane;

namespace {

QCoro::Task<int> now(int value) {
    co_return value;
}

QCoro::Task<int> later(int value) {
    auto turning = wallDelay(std::chrono::milliseconds(0));
    co_await turning;
    co_return value;
}

QCoro::Task<> readInto(SharedResult<int>& result, int& into, int& wakes) {
    auto waiting = result.wait();
    into = co_await waiting;
    ++wakes;
}

} // namespace

TEST(SharedResult, TwoSettlesBeforeTheWaiterRunsWakeItOnce) {
    SharedResult<int> result;
    result.start([] { return later(1); });
    int read = 0;
    int wakes = 0;
    auto reading = readInto(result, read, wakes);
    result.reset();
    result.start([] { return now(2); });
    result.reset();
    result.start([] { return now(3); });
    QTest::qWait(20);
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(read, 3);
}
