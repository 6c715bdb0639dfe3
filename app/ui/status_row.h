#pragma once

#include <QWidget>

class QLabel;

namespace quillnest {

// One line of a checklist: a title, an optional detail and an icon that says
// whether the thing is fine. What counts as fine and the icons differ by screen.
class StatusRow : public QWidget {
    Q_OBJECT
public:
    struct Icons {
        QString fine;
        QString notFine;
    };

    StatusRow(const QString& title, Icons icons, QWidget* parent = nullptr);

    void setStatus(bool fine, const QString& detail = {});
    bool isFine() const { return m_fine; }
    QString detail() const;

private:
    QString m_title;
    Icons m_icons;
    QLabel* m_icon;
    QLabel* m_detail;
    bool m_fine = false;
};

} // namespace quillnest
