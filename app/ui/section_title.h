#pragma once

#include <QWidget>
#include <optional>

class QLabel;

namespace quillnest {

// The heading of a dashboard section: an icon, the title and, when given, a
// count in white on an orange capsule.
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    SectionTitle(const QString& title, const QString& systemImage, QWidget* parent = nullptr);

    void setBadge(std::optional<qint64> badge);
    QString title() const { return m_title; }
    // Empty while there is no badge.
    QString badgeText() const;

private:
    QString m_title;
    QLabel* m_badge;
};

} // namespace quillnest
