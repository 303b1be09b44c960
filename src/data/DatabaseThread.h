#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <variant>

namespace tessivane {

// One worker thread that runs posted jobs one at a time, in the order they were posted.
// Destruction runs the jobs still queued, then joins the thread. The thread is a QThread: its
// jobs post to Qt's event loops, and Qt sets up and tears down the thread data of its own
// threads in order (a plain std::thread gets an adopted one, cleaned up late at its exit).
class DatabaseThread {
public:
    DatabaseThread();
    ~DatabaseThread();
    DatabaseThread(const DatabaseThread&) = delete;
    DatabaseThread& operator=(const DatabaseThread&) = delete;

    void post(std::function<void()> job);

    // Awaitable that runs `job` on this thread and resumes the awaiting coroutine on the
    // awaiting thread's event loop with the job's result or exception.
    template <typename R> class Call {
    public:
        Call(DatabaseThread& thread, std::function<R()> job)
            : _thread(thread)
            , _job(std::move(job)) {}

        bool await_ready() const noexcept { return false; }

        void await_suspend(std::coroutine_handle<> handle) {
            auto* receiver = new QObject();
            _thread.post([this, handle, receiver] {
                try {
                    if constexpr (std::is_void_v<R>) {
                        _job();
                    } else {
                        _result.emplace(_job());
                    }
                } catch (...) {
                    _error = std::current_exception();
                }
                QMetaObject::invokeMethod(
                    receiver,
                    [handle, receiver] {
                        receiver->deleteLater();
                        handle.resume();
                    },
                    Qt::QueuedConnection);
            });
        }

        R await_resume() {
            if (_error) {
                std::rethrow_exception(_error);
            }
            if constexpr (!std::is_void_v<R>) {
                return std::move(*_result);
            }
        }

    private:
        using Stored = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
        DatabaseThread& _thread;
        std::function<R()> _job;
        std::optional<Stored> _result;
        std::exception_ptr _error;
    };

    template <typename F> auto run(F job) {
        using R = std::invoke_result_t<F>;
        return Call<R>(*this, std::function<R()>(std::move(job)));
    }

private:
    void loop();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    bool _stopping = false;
    std::unique_ptr<QThread> _worker;
};

} // namespace tessivane
