#include "ui/request_presentation.h"

#include "core/qt_convert.h"
#include "ui/tool_summary_view.h"

#include <tandrel/unicode_text.h>

namespace quillnest {
namespace {

const auto elicitation = QStringLiteral("Elicitation");
const auto elicitationToolPrefix = QStringLiteral("Elicitation: ");
// Enough for a screen reader to tell two cards apart without reading a page.
constexpr std::size_t spokenMessageLength = 80;

QString storedText(const std::optional<std::string>& text, const std::string& fallback) {
    return toQString(text && !text->empty() ? *text : fallback);
}

QString openingOf(const QString& message) {
    const QString firstLine = message.section(QLatin1Char('\n'), 0, 0).trimmed();
    return toQString(tandrel::truncatedWithEllipsis(firstLine.toStdString(), spokenMessageLength));
}

} // namespace

QString requestIcon(const QString& eventType, const QString& toolName) {
    return ToolSummaryView::icon(eventType == elicitation ? elicitation : toolName);
}

QString requestLabel(const QString& eventType, const QString& toolName) {
    if (eventType == elicitation && toolName.startsWith(elicitationToolPrefix))
        return toolName.mid(elicitationToolPrefix.size());
    return ToolSummaryView::label(toolName);
}

QString requestMessage(const CDApprovalRequest& request) {
    if (request.eventType == "Stop")
        return storedText(request.lastAssistantMessage, request.summaryText);
    if (request.eventType == "Elicitation")
        return storedText(request.elicitationMessage, request.summaryText);
    return toQString(request.summaryText);
}

QString accessibleRequestName(const CDApprovalRequest& request) {
    const QString label = requestLabel(toQString(request.eventType), toQString(request.toolName));
    const QString opening = openingOf(requestMessage(request));
    if (opening.isEmpty() || opening == label || opening == toQString(request.toolName))
        return label;
    return label + QStringLiteral(": ") + opening;
}

} // namespace quillnest
