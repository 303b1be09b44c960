#pragma once

#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessivane::test {

// The orders of a fake store, which each fake answers in its platform's form. Times are whole
// seconds since the epoch (UTC), as the stores keep them; the handlers run on the server's own
// threads, so nothing here uses Qt.
class FakeOrders {
public:
    struct Order {
        long long id = 0;
        std::string number;
        // "processing" (paid), "cancelled" or "refunded", or "pending" (awaiting payment).
        std::string status = "processing";
        std::vector<std::pair<std::string, long long>> lines;
        long long updated = 0;
    };

    // A new paid order of these SKUs and quantities; gives its id.
    long long place(std::vector<std::pair<std::string, long long>> lines,
                    const std::string& status = "processing");
    // The order's status changes now ("cancelled", "refunded", "processing").
    void setStatus(long long id, const std::string& status);
    // The order's time of change, for a test that needs an older or newer one.
    void setUpdated(long long id, long long updated);
    // Called with each page number as a page is asked for (1 first), before it is made.
    void onPage(std::function<void(int)> hook);

    // The orders changed at or after `since`, by id, from the `offset`-th, at most `limit`; and
    // how many there are in all.
    std::pair<std::vector<Order>, size_t> changedSince(long long since, size_t offset,
                                                       size_t limit) const;
    void pageAsked(int page) const;

    // "2026-12-31T05:00:00" of a time, shifted by `offsetMinutes` (the stores' local times).
    static std::string isoTime(long long at, int offsetMinutes = 0);
    // Seconds of "YYYY-MM-DDTHH:MM:SS" read as UTC (a trailing "Z" or "+00:00" allowed); none
    // for anything else.
    static std::optional<long long> parseUtc(const std::string& text);

private:
    mutable std::mutex _mutex;
    std::vector<Order> _orders;
    long long _nextId = 7001;
    std::function<void(int)> _onPage;
};

} // namespace tessivane::test
