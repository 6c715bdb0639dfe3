#pragma once

#include <QDateTime>
#include <QLabel>
#include <QString>
#include <functional>

class QTimer;

namespace quillnest {

// German relative text of `date` seen from `now`: "gerade eben", "vor 5 Minuten",
// "in 2 Stunden", "morgen", … and, a week or more back, the day and month.
QString relativeTimeText(const QDateTime& date, const QDateTime& now);

// A label showing prefix + the relative time of a date, re-rendered every 10 seconds.
class RelativeTimeText : public QLabel {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static constexpr int refreshIntervalMs = 10'000;

    explicit RelativeTimeText(const QDateTime& date, const QString& prefix = {}, QWidget* parent = nullptr);

    QDateTime date() const { return m_date; }
    void setDate(const QDateTime& date);
    QString prefix() const { return m_prefix; }
    void setPrefix(const QString& prefix);

    // Replaces the source of "now" (the system clock by default) and re-renders.
    void setClock(Clock clock);

    // Renders again from the clock's current time; the timer calls this.
    void refresh();

private:
    QDateTime m_date;
    QString m_prefix;
    Clock m_clock;
    QTimer* m_timer;
};

} // namespace quillnest
