/*
 * Answers requests in place of a fake store's own handlers, either before a handler acts or after
 * it. A handler passes its request to `faulted`, which records it and looks up the endpoint's
 * canned answer: true means the response is already filled, false means the handler goes on. An
 * answer due after handling is parked in `_lost` under the response's address, and the
 * post-routing hook swaps it in later. One mutex guards the record, the faults and the flags,
 * because the server's handlers and the test use them concurrently.
 */
#include "support/FakeStore.h"

#include <QDir>

#include <chrono>
#include <thread>

namespace tessivane::test {

std::string FakeStore::Request::header(const std::string& name) const {
    // Names are stored in lower case, so "content-type" finds the header and "Content-Type" yields
    // an empty string.
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

std::string FakeStore::Request::param(const std::string& name) const {
    const auto it = query.find(name);
    return it == query.end() ? std::string() : it->second;
}

// `port` counts only without a certificate folder.
FakeStore::FakeStore(const QString& certFolder, int port)
    : _server(certFolder.isEmpty()
                  ? std::make_unique<TestHttpServer>(port)
                  : std::make_unique<TestHttpServer>(QDir(certFolder).filePath("cert.pem"),
                                                     QDir(certFolder).filePath("key.pem"))) {
    server().set_post_routing_handler([this](const httplib::Request&, httplib::Response& res) {
        Fault lost;
        {
            std::unique_lock lock(_mutex);
            const auto it = _lost.find(&res);
            if (it == _lost.end()) {
                return;
            }
            lost = it->second;
            _lost.erase(it);
            if (lost.held) {
                // Waiting gives up the mutex, so other requests and `release` can still get
                // through.
                _releasedChanged.wait(lock, [this] { return _released; });
            }
            if (lost.ownAnswer) {
                return;
            }
        }
        res.status = lost.status;
        // The handler's headers go first, since `set_header` adds to those present instead of
        // replacing them.
        res.headers.clear();
        for (const auto& [name, value] : lost.headers) {
            res.set_header(name, value);
        }
        res.set_content(lost.body, lost.contentType);
    });
}

FakeStore::~FakeStore() {
    // A held handler would keep the server from stopping.
    release();
}

void FakeStore::release() {
    {
        std::lock_guard lock(_mutex);
        // The flag is never reset, so a fault held after this point goes out at once.
        _released = true;
    }
    _releasedChanged.notify_all();
}

void FakeStore::fault(const std::string& endpoint, Fault fault) {
    std::lock_guard lock(_mutex);
    _faults[endpoint] = std::move(fault);
}

void FakeStore::setLean(bool lean) {
    std::lock_guard lock(_mutex);
    _lean = lean;
}

bool FakeStore::lean() const {
    std::lock_guard lock(_mutex);
    return _lean;
}

std::vector<FakeStore::Request> FakeStore::requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

std::vector<FakeStore::Request> FakeStore::requestsTo(const std::string& method,
                                                      const std::string& path) const {
    std::vector<Request> found;
    // `requests` takes the lock itself and returns a copy; locking here as well would deadlock.
    for (const Request& r : requests()) {
        if (r.method == method && r.path.rfind(path, 0) == 0) {
            found.push_back(r);
        }
    }
    return found;
}

void FakeStore::answer(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

bool FakeStore::faulted(const std::string& endpoint, const httplib::Request& req,
                        httplib::Response& res) {
    Request r{req.method, req.path, {}, {}, req.body};
    for (const auto& [name, value] : req.params) {
        r.query.emplace(name, value);
    }
    for (const auto& [name, value] : req.headers) {
        r.headers[QString::fromStdString(name).toLower().toStdString()] = value;
    }
    Fault fault;
    {
        std::lock_guard lock(_mutex);
        if (!_lean) {
            _requests.push_back(std::move(r));
        }
        const auto it = _faults.find(endpoint);
        if (it == _faults.end()) {
            return false;
        }
        fault = it->second;
        // With `times` 2, the first match leaves 1 and the second reaches 0 and erases the entry,
        // while the copy above still serves that request. A `times` of 0 keeps the fault until it
        // is replaced.
        if (it->second.times > 0 && --it->second.times == 0) {
            _faults.erase(it);
        }
        if (fault.afterHandling) {
            _lost[&res] = fault;
            return false;
        }
    }
    if (fault.held) {
        std::unique_lock lock(_mutex);
        _releasedChanged.wait(lock, [this] { return _released; });
    }
    if (fault.delayMs > 0) {
        // The sleep runs without the mutex, so a slow answer doesn't delay the others.
        std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
    }
    res.status = fault.status;
    for (const auto& [name, value] : fault.headers) {
        res.set_header(name, value);
    }
    res.set_content(fault.body, fault.contentType);
    return true;
}

} // namespace tessivane::test
