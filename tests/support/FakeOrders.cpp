/*
 * Keeps a fake store's orders in one list that a test changes while server threads read pages from
 * it. A handler calls pageAsked() and then changedSince(), so a hook can alter the orders between
 * two pages or just before one is made. Two helpers turn epoch seconds into text and back.
 */
#include "support/FakeOrders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace tessivane::test {

long long FakeOrders::place(std::vector<std::pair<std::string, long long>> lines,
                            const std::string& status) {
    std::lock_guard lock(_mutex);
    Order order{.id = _nextId++, .number = {}, .status = status, .lines = std::move(lines)};
    // The first order has id 7001 and number "1001", so mixing up the two shows.
    order.number = std::to_string(1000 + order.id - 7000);
    order.updated = std::time(nullptr);
    _orders.push_back(order);
    return order.id;
}

void FakeOrders::setStatus(long long id, const std::string& status) {
    std::lock_guard lock(_mutex);
    for (Order& order : _orders) {
        if (order.id == id) {
            order.status = status;
            // Moves at least one second on. An order placed and cancelled at second 100 gets 101,
            // so a reader asking for changes since 101 still sees it.
            order.updated = std::max<long long>(std::time(nullptr), order.updated + 1);
        }
    }
}

void FakeOrders::setUpdated(long long id, long long updated) {
    std::lock_guard lock(_mutex);
    for (Order& order : _orders) {
        if (order.id == id) {
            order.updated = updated;
        }
    }
}

void FakeOrders::onPage(std::function<void(int)> hook) {
    std::lock_guard lock(_mutex);
    _onPage = std::move(hook);
}

void FakeOrders::pageAsked(int page) const {
    std::function<void(int)> hook;
    {
        // The hook is copied under the lock and called after it is released, because it may call
        // place() or setStatus(), which lock the same mutex.
        std::lock_guard lock(_mutex);
        hook = _onPage;
    }
    if (hook) {
        hook(page);
    }
}

std::pair<std::vector<FakeOrders::Order>, size_t>
FakeOrders::changedSince(long long since, size_t offset, size_t limit) const {
    std::lock_guard lock(_mutex);
    std::vector<Order> page;
    size_t total = 0;
    for (const Order& order : _orders) {
        if (order.updated < since) {
            continue;
        }
        // `total` is also the index of the current match: with offset 2 and limit 2, five matches
        // give the third and fourth, and a total of 5.
        if (total >= offset && page.size() < limit) {
            page.push_back(order);
        }
        ++total;
    }
    return {page, total};
}

std::string FakeOrders::isoTime(long long at, int offsetMinutes) {
    using namespace std::chrono;
    // With -300 minutes, 05:00 becomes 00:00. The text names no zone, so the caller adds it.
    const sys_seconds shifted{seconds(at + offsetMinutes * 60LL)};
    const sys_days day = floor<days>(shifted);
    const year_month_day date{day};
    const hh_mm_ss time{shifted - day};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), long(time.hours().count()),
                  long(time.minutes().count()), long(time.seconds().count()));
    return text;
}

std::optional<long long> FakeOrders::parseUtc(const std::string& text) {
    int y = 0;
    unsigned mo = 0;
    unsigned d = 0;
    int h = 0;
    int mi = 0;
    int se = 0;
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2u-%2uT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &se,
                    &consumed) != 6) {
        return std::nullopt;
    }
    // %n stores where the seconds ended and does not count towards the 6. What follows decides:
    // "Z" passes, "-05:00" or a fraction does not.
    const std::string rest = text.substr(static_cast<size_t>(consumed));
    if (!rest.empty() && rest != "Z" && rest != "+00:00") {
        return std::nullopt;
    }
    using namespace std::chrono;
    const year_month_day date{year(y), month(mo), day(d)};
    // Refuses dates the calendar lacks, such as 30 February.
    if (!date.ok()) {
        return std::nullopt;
    }
    return duration_cast<seconds>(sys_days(date).time_since_epoch()).count() + h * 3600LL +
           mi * 60LL + se;
}

} // namespace tessivane::test
