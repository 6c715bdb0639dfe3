#include "ui/relative_time_text.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>

namespace quillnest {
namespace {

constexpr qint64 minute = 60;
constexpr qint64 hour = 3600;
constexpr qint64 day = 86400;
constexpr qint64 week = 7 * day;

QString countText(const char* before, qint64 count, const char* singular, const char* plural) {
    return QLatin1String(before) + QString::number(count) + QLatin1Char(' ') +
           QString::fromUtf8(count == 1 ? singular : plural);
}

// Day number and full month name in the user's locale ("3. März", "March 3"):
// the locale's long date format without its weekday and year.
QString dayAndMonth(const QDateTime& date) {
    QLocale locale;
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
    format.remove(QRegularExpression(QStringLiteral("[,.]?\\s*y+\\s*[年년]?")));
    format = format.trimmed();
    if (!format.contains(QLatin1String("MMMM")) || !format.contains(QLatin1Char('d')))
        format = QStringLiteral("d MMMM");
    return locale.toString(date.toLocalTime().date(), format);
}

QString pastText(double seconds, const QDateTime& date) {
    const auto s = static_cast<qint64>(seconds);
    if (seconds < 10)
        return QStringLiteral("gerade eben");
    if (s < minute)
        return countText("vor ", s, "Sek.", "Sek.");
    if (s < hour)
        return countText("vor ", s / minute, "Minute", "Minuten");
    if (s < day)
        return countText("vor ", s / hour, "Stunde", "Stunden");
    if (s < week)
        return s / day == 1 ? QStringLiteral("gestern") : countText("vor ", s / day, "Tag", "Tagen");
    return dayAndMonth(date);
}

qint64 roundedUp(double seconds, qint64 unit) {
    return static_cast<qint64>(std::ceil(seconds / unit));
}

QString futureText(double seconds) {
    if (seconds < minute)
        return QStringLiteral("in unter 1 Minute");
    if (seconds < hour)
        return countText("in ", roundedUp(seconds, minute), "Minute", "Minuten");
    if (seconds < day)
        return countText("in ", roundedUp(seconds, hour), "Stunde", "Stunden");
    const qint64 days = roundedUp(seconds, day);
    return days == 1 ? QStringLiteral("morgen") : countText("in ", days, "Tag", "Tagen");
}

} // namespace

QString relativeTimeText(const QDateTime& date, const QDateTime& now) {
    const double elapsed = static_cast<double>(date.msecsTo(now)) / 1000.0;
    return elapsed >= 0 ? pastText(elapsed, date) : futureText(-elapsed);
}

RelativeTimeText::RelativeTimeText(const QDateTime& date, const QString& prefix, QWidget* parent)
    : QLabel(parent)
    , m_date(date)
    , m_prefix(prefix)
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("relativeTimeText"));
    setTextFormat(Qt::PlainText);
    m_timer->setObjectName(QStringLiteral("relativeTimeRefreshTimer"));
    m_timer->setInterval(refreshIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &RelativeTimeText::refresh);
    m_timer->start();
    refresh();
}

void RelativeTimeText::setDate(const QDateTime& date) {
    m_date = date;
    refresh();
}

void RelativeTimeText::setPrefix(const QString& prefix) {
    m_prefix = prefix;
    refresh();
}

void RelativeTimeText::setClock(Clock clock) {
    m_clock = std::move(clock);
    refresh();
}

void RelativeTimeText::refresh() {
    const QString text = m_prefix + relativeTimeText(m_date, m_clock());
    setText(text);
    setAccessibleName(text);
}

} // namespace quillnest
