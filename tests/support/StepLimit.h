#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

// A limit on each step of a long test (one damaged file read): a step that
// has not returned within it ends the test program as failed, naming the
// step, instead of leaving the run hanging. The limit is generous; the steps
// it watches take milliseconds. Header only, so that the sanitizer builds of
// the readers, which link no test support library, use it too.
class StepLimit {
public:
    explicit StepLimit(std::chrono::seconds limit = std::chrono::seconds(60))
        : limit_(limit), watcher_([this] { Watch(); }) {}
    ~StepLimit() {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
        watcher_.join();
    }
    StepLimit(const StepLimit&) = delete;
    StepLimit& operator=(const StepLimit&) = delete;

    // Runs one step, named for the failure, under the limit.
    template <typename Step>
    decltype(auto) Run(const QString& name, Step&& step) {
        Begin(name);
        struct End {
            StepLimit* limit;
            ~End() { limit->Finish(); }
        } end{this};
        return step();
    }

private:
    void Begin(const QString& name) {
        {
            std::lock_guard lock(mutex_);
            name_ = name.toUtf8();
            deadline_ = std::chrono::steady_clock::now() + limit_;
            ++step_;
            running_ = true;
        }
        changed_.notify_all();
    }
    void Finish() {
        {
            std::lock_guard lock(mutex_);
            running_ = false;
        }
        changed_.notify_all();
    }
    void Watch() {
        std::unique_lock lock(mutex_);
        while (!ended_) {
            if (!running_) {
                changed_.wait(lock);
                continue;
            }
            const quint64 step = step_;
            if (changed_.wait_until(lock, deadline_, [&] { return ended_ || !running_ || step_ != step; })) continue;
            qFatal("%s did not return within %lld s: the reader hangs on it", name_.constData(),
                   static_cast<long long>(limit_.count()));
        }
    }

    const std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    QByteArray name_;
    std::chrono::steady_clock::time_point deadline_;
    quint64 step_ = 0;
    bool running_ = false;
    bool ended_ = false;
    std::thread watcher_;  // last: it starts once the rest is made
};

}  // namespace testsupport
