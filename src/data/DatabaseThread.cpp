/*
 * Callers append jobs to a queue and one thread takes them from its front. The mutex guards both
 * the queue and the stop flag, and the condition variable wakes the thread after either changes.
 */
#include "data/DatabaseThread.h"

namespace tessivane {

DatabaseThread::DatabaseThread()
    : _worker(QThread::create([this] { loop(); })) {
    _worker->setObjectName(QStringLiteral("tessivane-database"));
    _worker->start();
}

DatabaseThread::~DatabaseThread() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    _worker->wait();
}

void DatabaseThread::post(std::function<void()> job) {
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
}

void DatabaseThread::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            // The wait lets an empty queue through only when stopping, so jobs already queued
            // still run.
            if (_jobs.empty()) {
                return;
            }
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        // Runs without the lock, so other threads, and the job itself, can post meanwhile.
        job();
    }
}

} // namespace tessivane
