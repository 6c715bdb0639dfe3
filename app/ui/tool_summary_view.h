#pragma once

#include <QString>
#include <QWidget>
#include <tandrel/risk_level.h>

class QLabel;

namespace quillnest {

class ElidedTextLabel;
class EventTypeBadge;
class RiskBadge;

// The head of an approval card: tool icon, event badge, tool label and risk
// badge in one row, the request's short summary (at most two lines) below.
// An elicitation shows the icon of its kind and its server's name.
class ToolSummaryView : public QWidget {
    Q_OBJECT
public:
    ToolSummaryView(const QString& toolName, const QString& summary, tandrel::RiskLevel riskLevel,
                    const QString& eventType, QWidget* parent = nullptr);

    QString toolName() const { return m_toolName; }
    QString summary() const;
    // An empty summary hides the second line (the card does so while expanded).
    void setSummary(const QString& summary);

    // Icon name and German label of a tool, by exact tool name.
    static QString icon(const QString& toolName);
    static QString label(const QString& toolName);

private:
    QString m_toolName;
    QString m_label;
    QLabel* m_icon;
    EventTypeBadge* m_eventBadge;
    QLabel* m_labelText;
    RiskBadge* m_riskBadge;
    ElidedTextLabel* m_summary;
};

} // namespace quillnest
