#include "tool_summary_view.h"

#include "elided_text_label.h"
#include "event_type_badge.h"
#include "icon_catalog.h"
#include "risk_badge.h"
#include "theme_color.h"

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
    , toolName_(toolName)
    , icon_(new QLabel(this))
    , eventBadge_(new EventTypeBadge(eventType, this))
    , label_(new QLabel(label(toolName), this))
    , riskBadge_(new RiskBadge(riskLevel, this))
    , summary_(new ElidedTextLabel(this)) {
    setObjectName(QStringLiteral("toolSummaryView"));
    icon_->setObjectName(QStringLiteral("toolIcon"));
    label_->setObjectName(QStringLiteral("toolLabel"));
    summary_->setObjectName(QStringLiteral("toolSummary"));

    const QColor secondary = themeColor(ThemeColor::secondary);
    const int side = fontMetrics().height();
    icon_->setPixmap(tintedPixmap(icon(toolName), secondary, QSize(side, side), devicePixelRatioF()));
    icon_->setAccessibleName(label(toolName));
    label_->setFont(scaled(font(), 0.85, true));
    label_->setAccessibleName(label(toolName));
    setTextColour(label_, secondary);

    const bool isShellCommand = toolName == QLatin1String("Bash");
    QFont summaryFont = isShellCommand ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : font();
    summary_->setFont(scaled(summaryFont, 0.85, false));
    summary_->setTextColour(secondary);
    summary_->setMaximumLines(2);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(icon_);
    row->addWidget(eventBadge_);
    row->addWidget(label_);
    row->addWidget(riskBadge_);
    row->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(row);
    column->addWidget(summary_);
    setSummary(summary);
}

QString ToolSummaryView::summary() const {
    return summary_->text();
}

void ToolSummaryView::setSummary(const QString& summary) {
    summary_->setText(summary);
    summary_->setVisible(!summary.isEmpty());
    setAccessibleName(summary.isEmpty() ? label(toolName_) : label(toolName_) + QStringLiteral(": ") + summary);
}

QString ToolSummaryView::icon(const QString& toolName) {
    return lookUp(toolIcons, toolName, QStringLiteral("wrench"));
}

QString ToolSummaryView::label(const QString& toolName) {
    return lookUp(toolLabels, toolName, toolName);
}

} // namespace quillnest
