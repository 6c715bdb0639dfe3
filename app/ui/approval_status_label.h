#pragma once

#include "ui/theme_color.h"

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

namespace quillnest {

// A decided request's outcome: icon and text in the status colour, then
// "· <responder>" for approved, denied and expired requests that name one.
class ApprovalStatusLabel : public QWidget {
    Q_OBJECT
public:
    struct Presentation {
        QString iconName;
        QString text;
        ThemeColor colour;
        bool isKnownStatus;
    };

    ApprovalStatusLabel(const QString& status, const std::optional<QString>& respondedBy, QWidget* parent = nullptr);

    void setStatus(const QString& status, const std::optional<QString>& respondedBy);
    QString status() const { return m_status; }

    // Everything the label shows, as one line ("Genehmigt · mac-mini").
    QString displayText() const;

    static Presentation presentation(const QString& status);

private:
    QString m_status;
    std::optional<QString> m_respondedBy;
    QLabel* m_icon;
    QLabel* m_text;
    QLabel* m_responder;
};

} // namespace quillnest
