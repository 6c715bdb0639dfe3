#include "usage/refresh_loop.h"

#include <QTimer>

namespace quillnest {

RefreshLoop::RefreshLoop(std::chrono::milliseconds period, std::chrono::milliseconds checkInterval,
                         ContinuousClock clock, QObject* parent)
    : QObject(parent)
    , m_period(period)
    , m_clock(std::move(clock))
    , m_timer(new QTimer(this)) {
    m_timer->setInterval(checkInterval);
    connect(m_timer, &QTimer::timeout, this, &RefreshLoop::check);
}

void RefreshLoop::waitFromNow() {
    m_since = m_clock();
    m_timer->start();
}

void RefreshLoop::check() {
    if (!isWaiting() || m_clock() - m_since < m_period)
        return;
    m_timer->stop();
    emit due();
}

bool RefreshLoop::isWaiting() const {
    return m_timer->isActive();
}

} // namespace quillnest
