#include "platform/office/OfficeEnd_p.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace quor::office {

namespace {

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void EndWatch::watch(int statusFd, quint64 generation)
{
    if (statusFd < 0 || generation == 0 || !onMainThread() || (m_notifier && m_watched == generation))
        return;
    stop();
    m_watched = generation;
    m_notifier = std::make_unique<QSocketNotifier>(qintptr(statusFd), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this, generation] {
        // The pipe stays readable until the office is reaped: one look is enough.
        m_notifier->setEnabled(false);
        ended(generation);
    });
}

void EndWatch::stop()
{
    if (m_notifier && onMainThread()) {
        m_notifier->setEnabled(false);
        m_notifier.reset();
    } else if (m_notifier && QCoreApplication::instance()) {
        // Not ours to end on this thread: the main thread ends it.
        m_notifier.release()->deleteLater();
    } else {
        // After the application: no event loop will look at it again.
        (void)m_notifier.release();
    }
    m_watched = 0;
}

void EndWatch::ended(quint64 generation)
{
    quint64 told = m_told.load();
    do {
        if (generation == 0 || told >= generation)
            return;
    } while (!m_told.compare_exchange_weak(told, generation));
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [this] { tell(); }, Qt::QueuedConnection);
}

void EndWatch::quitting(quint64 generation)
{
    quint64 told = m_told.load();
    while (told < generation && !m_told.compare_exchange_weak(told, generation)) {}
}

void EndWatch::listen(QObject* receiver, std::function<void()> fn)
{
    m_listeners.emplace_back(receiver, std::move(fn));
}

bool EndWatch::listened() const
{
    return std::any_of(m_listeners.begin(), m_listeners.end(), [](const auto& l) { return !l.first.isNull(); });
}

void EndWatch::tell()
{
    std::erase_if(m_listeners, [](const auto& l) { return l.first.isNull(); });
    if (m_before)
        m_before();
    // A listener may add listeners or show a box that runs the event loop: it works on a copy.
    const auto listeners = m_listeners;
    for (const auto& [receiver, fn] : listeners) {
        if (receiver)
            fn();
    }
}

} // namespace quor::office
