#include "usage/usage_limit.h"

#include <array>
#include <utility>

namespace quillnest {

namespace {

struct KindLabels {
    const char16_t* kind;
    const char16_t* shortLabel;
    const char16_t* longLabel;
};

constexpr std::array<KindLabels, 3> knownKinds = {{
    {u"session", u"5 h", u"Session (5 h)"},
    {u"weekly_all", u"Woche", u"Woche gesamt"},
    {u"weekly_scoped", u"Zarar", u"Zarar (Woche)"},
}};

const KindLabels* labelsOf(const QString& kind) {
    for (const KindLabels& labels : knownKinds)
        if (kind == QStringView(labels.kind))
            return &labels;
    return nullptr;
}

constexpr std::array<std::pair<UsageLimit::Severity, const char16_t*>, 4> severityNames = {{
    {UsageLimit::Severity::normal, u"normal"},
    {UsageLimit::Severity::warning, u"warning"},
    {UsageLimit::Severity::critical, u"critical"},
    {UsageLimit::Severity::exceeded, u"exceeded"},
}};

} // namespace

QString UsageLimit::shortLabel() const {
    const KindLabels* labels = labelsOf(kind);
    return labels ? QString::fromUtf16(labels->shortLabel) : kind;
}

QString UsageLimit::longLabel() const {
    const KindLabels* labels = labelsOf(kind);
    return labels ? QString::fromUtf16(labels->longLabel) : kind;
}

QString severityRawValue(UsageLimit::Severity severity) {
    for (const auto& [value, name] : severityNames)
        if (value == severity)
            return QString::fromUtf16(name);
    return QString();
}

std::optional<UsageLimit::Severity> severityFromRawValue(const QString& rawValue) {
    for (const auto& [value, name] : severityNames)
        if (rawValue == QStringView(name))
            return value;
    return std::nullopt;
}

} // namespace quillnest
