#pragma once
// Private to platform/office: noticing that the office ended by itself (a crash, a kill, the second line
// ending it), not by our quit, and telling the windows that showed its documents, once per office.
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace quor::office {

class EndWatch {
public:
    // On the main thread, once the office of this generation runs: its status pipe reads (its exit
    // status, or end-of-file) as soon as it ended. Other threads leave it to the next main-thread call.
    void watch(int statusFd, quint64 generation);
    // Before the status pipe closes.
    void stop();
    // The office of this generation is gone and was not quit: the listeners hear it once, from the event
    // loop of the main thread (never inside the call that found it). Any thread.
    void ended(quint64 generation);
    // Our own quit of this generation: nothing to tell.
    void quitting(quint64 generation);
    void listen(QObject* receiver, std::function<void()> fn);
    // fn runs at each end before any listener hears of it.
    void before(std::function<void()> fn) { m_before = std::move(fn); }
    // True while a listener is there to tell of an end (main thread).
    bool listened() const;

private:
    void tell();

    std::unique_ptr<QSocketNotifier> m_notifier;
    quint64 m_watched = 0;
    std::atomic<quint64> m_told{0};
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_listeners;
    std::function<void()> m_before;
};

// The running program's EndWatch::before: what the windows say of an end comes before any of them acts on it.
void beforeEndsTold(std::function<void()> fn);

} // namespace quor::office
