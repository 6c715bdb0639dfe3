#pragma once

#include "platform/continuous_clock.h"

#include <QObject>
#include <chrono>

class QTimer;

namespace quillnest {

// Announces that a period has passed since the loop last began to wait,
// counted on the continuous clock. A QTimer stands still while the machine
// sleeps, so a plain five-minute timer would fire up to five minutes late
// after a wake-up; the loop instead looks at the continuous clock every
// `checkInterval` and announces a period that passed during sleep at once.
class RefreshLoop : public QObject {
    Q_OBJECT
public:
    RefreshLoop(std::chrono::milliseconds period, std::chrono::milliseconds checkInterval, ContinuousClock clock,
                QObject* parent = nullptr);

    // Begins a full period from now.
    void waitFromNow();
    // Announces due() and stops waiting when the period has passed; the
    // timer calls it while the loop waits.
    void check();
    bool isWaiting() const;

signals:
    // Once per waitFromNow(): the period has passed.
    void due();

private:
    std::chrono::milliseconds m_period;
    ContinuousClock m_clock;
    QTimer* m_timer;
    std::chrono::nanoseconds m_since{};
};

} // namespace quillnest
