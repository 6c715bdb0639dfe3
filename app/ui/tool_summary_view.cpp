#include "ui/tool_summary_view.h"

#include "ui/elided_text_label.h"
#include "ui/event_type_badge.h"
#include "ui/icon_catalog.h"
#include "ui/request_presentation.h"
#include "ui/risk_badge.h"
#include "ui/theme_color.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <array>
#include <utility>

namespace quillnest {
namespace {

using Row = std::pair<const char*, const char*>;

constexpr std::array<Row, 11> toolIcons{{
    {"Read", "doc.text"},
    {"Edit", "pencil"},
    {"Write", "doc.badge.plus"},
    {"Bash", "terminal"},
    {"Glob", "magnifyingglass"},
    {"Grep", "text.magnifyingglass"},
    {"Agent", "person.2"},
    {"WebFetch", "globe"},
    {"WebSearch", "globe.magnifyingglass"},
    {"Stop", "stop.circle"},
    {"Elicitation", "questionmark.bubble"},
}};

constexpr std::array<Row, 11> toolLabels{{
    {"ExitPlanMode", "Plan genehmigen"},
    {"EnterPlanMode", "Planungsmodus"},
    {"Bash", "Shell-Befehl"},
    {"Edit", "Datei bearbeiten"},
    {"Write", "Datei schreiben"},
    {"Read", "Datei lesen"},
    {"Glob", "Dateisuche"},
    {"Grep", "Textsuche"},
    {"Agent", "Sub-Agent"},
    {"WebFetch", "Web-Abruf"},
    {"WebSearch", "Web-Suche"},
}};

template <std::size_t N>
QString lookUp(const std::array<Row, N>& rows, const QString& toolName, const QString& fallback) {
    for (const auto& [name, value] : rows)
        if (toolName == QLatin1String(name))
            return QString::fromUtf8(value);
    return fallback;
}

QFont scaled(const QFont& base, qreal factor, bool bold) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

ToolSummaryView::ToolSummaryView(const QString& toolName, const QString& summary, tandrel::RiskLevel riskLevel,
                                 const QString& eventType, QWidget* parent)
    : QWidget(parent)
    , m_toolName(toolName)
    , m_label(requestLabel(eventType, toolName))
    , m_icon(new QLabel(this))
    , m_eventBadge(new EventTypeBadge(eventType, this))
    , m_labelText(new QLabel(this))
    , m_riskBadge(new RiskBadge(riskLevel, this))
    , m_summary(new ElidedTextLabel(this)) {
    setObjectName(QStringLiteral("toolSummaryView"));
    m_icon->setObjectName(QStringLiteral("toolIcon"));
    m_labelText->setObjectName(QStringLiteral("toolLabel"));
    m_summary->setObjectName(QStringLiteral("toolSummary"));

    const QColor secondary = themeColor(ThemeColor::secondary);
    const int side = fontMetrics().height();
    const QString iconName = requestIcon(eventType, toolName);
    m_icon->setPixmap(tintedPixmap(iconName, secondary, QSize(side, side), devicePixelRatioF()));
    m_icon->setProperty("iconName", iconName);
    m_icon->setAccessibleName(m_label);
    // Tool and server names come from the agent: never markup.
    m_labelText->setTextFormat(Qt::PlainText);
    m_labelText->setText(m_label);
    m_labelText->setFont(scaled(font(), 0.85, true));
    m_labelText->setAccessibleName(m_label);
    setTextColour(m_labelText, secondary);

    const bool isShellCommand = toolName == QLatin1String("Bash");
    QFont summaryFont = isShellCommand ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : font();
    m_summary->setFont(scaled(summaryFont, 0.85, false));
    m_summary->setTextColour(secondary);
    m_summary->setMaximumLines(2);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(m_icon);
    row->addWidget(m_eventBadge);
    row->addWidget(m_labelText);
    row->addWidget(m_riskBadge);
    row->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(row);
    column->addWidget(m_summary);
    setSummary(summary);
}

QString ToolSummaryView::summary() const {
    return m_summary->text();
}

void ToolSummaryView::setSummary(const QString& summary) {
    m_summary->setText(summary);
    m_summary->setVisible(!summary.isEmpty());
    setAccessibleName(summary.isEmpty() ? m_label : m_label + QStringLiteral(": ") + summary);
}

QString ToolSummaryView::icon(const QString& toolName) {
    return lookUp(toolIcons, toolName, QStringLiteral("wrench"));
}

QString ToolSummaryView::label(const QString& toolName) {
    return lookUp(toolLabels, toolName, toolName);
}

} // namespace quillnest
