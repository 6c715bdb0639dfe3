#include "ui/session_appearance.h"

#include "ui/theme_color.h"

#include <QPainter>
#include <cstdint>
#include <functional>

namespace quillnest {
namespace {

constexpr int emptyNameHue = 341;
constexpr int hueCount = 360;

std::uint64_t djb2(const QByteArray& bytes) {
    std::uint64_t hash = 5381;
    for (const char byte : bytes)
        hash = hash * 33 + static_cast<unsigned char>(byte);
    return hash;
}

QString statusText(SessionActivity activity, const QString& working, const QString& open) {
    switch (activity) {
    case SessionActivity::working:
        return working;
    case SessionActivity::open:
        return open;
    case SessionActivity::closed:
        break;
    }
    return {};
}

// A square pixmap on which draw paints with `fill` and no outline.
QPixmap filledShape(int side, qreal devicePixelRatio, const QColor& fill,
                    const std::function<void(QPainter&, const QRectF&)>& draw) {
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    draw(painter, QRectF(0, 0, side, side));
    return pixmap;
}

} // namespace

QString SessionAppearance::projectName(const std::optional<std::string>& workingDirectory) {
    QString directory = workingDirectory ? QString::fromStdString(*workingDirectory) : QString();
    while (directory.size() > 1 && directory.endsWith(QLatin1Char('/')))
        directory.chop(1);
    const QString last = directory == QLatin1String("/") ? directory : directory.section(QLatin1Char('/'), -1);
    return last.isEmpty() ? QStringLiteral("Unbekannt") : last;
}

QString SessionAppearance::initials(const QString& projectName) {
    QList<uint> kept;
    for (const uint codePoint : projectName.toUcs4()) {
        if (kept.size() == 2)
            break;
        if (QChar::isLetterOrNumber(codePoint))
            kept.append(codePoint);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size()).toUpper();
}

QColor SessionAppearance::projectColor(const QString& projectName) {
    const int hue = projectName.isEmpty() ? emptyNameHue : static_cast<int>(djb2(projectName.toUtf8()) % hueCount);
    return QColor::fromHsvF(static_cast<float>(hue) / hueCount, 0.5f, 0.88f, 1.0f);
}

QDateTime SessionAppearance::lastActivity(const ScannedSession& session) {
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(session.lastActivity.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(sinceEpoch.count(), Qt::UTC);
}

SessionActivity SessionAppearance::activity(const ScannedSession& session, const QDateTime& now) {
    if (!session.isOpen)
        return SessionActivity::closed;
    const qint64 idle = lastActivity(session).msecsTo(now);
    return idle < std::chrono::milliseconds(workingWindow).count() ? SessionActivity::working : SessionActivity::open;
}

QString SessionAppearance::shortStatus(SessionActivity activity) {
    return statusText(activity, QStringLiteral("arbeitet"), QStringLiteral("offen"));
}

QString SessionAppearance::longStatus(SessionActivity activity) {
    return statusText(activity, QStringLiteral("arbeitet gerade"), QStringLiteral("Terminal offen"));
}

QColor SessionAppearance::dotColor(SessionActivity activity) {
    return withOpacity(themeColor(ThemeColor::green), activity == SessionActivity::working ? 1.0 : 0.45);
}

QPixmap SessionAppearance::avatar(const QString& projectName, int side, qreal devicePixelRatio) {
    return filledShape(side, devicePixelRatio, projectColor(projectName), [&](QPainter& painter, const QRectF& area) {
        painter.drawRoundedRect(area, side * 0.28, side * 0.28);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(side * 2 / 5);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(area, Qt::AlignCenter, initials(projectName));
    });
}

QPixmap SessionAppearance::dot(SessionActivity activity, int side, qreal devicePixelRatio) {
    return filledShape(side, devicePixelRatio, dotColor(activity),
                       [](QPainter& painter, const QRectF& area) { painter.drawEllipse(area); });
}

} // namespace quillnest
