#include "web/approval_json.h"

#include "tandrel/timestamp.h"

namespace quillnest::approval_json {

namespace {

using nlohmann::json;

std::string text(const QString& value) {
    return value.toStdString();
}

std::string knownRiskLevel(const std::string& riskLevel) {
    for (const char* known : {"low", "medium", "high", "critical"}) {
        if (riskLevel == known) {
            return riskLevel;
        }
    }
    return "medium";
}

// The last folder of the working directory names the project.
std::string projectOf(const std::optional<std::string>& workingDirectory) {
    if (!workingDirectory) {
        return {};
    }
    std::string path = *workingDirectory;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void putOptional(json& object, const char* key, const std::optional<std::string>& value) {
    if (value) {
        object[key] = *value;
    }
}

json records(const std::vector<CloudApprovalRecord>& list) {
    json array = json::array();
    for (const CloudApprovalRecord& entry : list) {
        array.push_back(record(entry));
    }
    return array;
}

} // namespace

json record(const CloudApprovalRecord& record) {
    json object{
        {"id", record.requestId.toString()},
        {"eventType", record.eventType},
        {"toolName", record.toolName},
        {"summary", record.summaryText},
        {"riskLevel", knownRiskLevel(record.riskLevel)},
        {"status", record.status},
        {"project", projectOf(record.workingDirectory)},
        {"deviceName", record.deviceName.value_or("")},
        {"createdAt", tandrel::formatIsoTimestamp(record.createdAt)},
    };
    if (record.respondedAt) {
        object["respondedAt"] = tandrel::formatIsoTimestamp(*record.respondedAt);
    }
    putOptional(object, "respondedBy", record.respondedBy);
    putOptional(object, "denyReason", record.denyReason);
    putOptional(object, "lastAssistantMessage", record.lastAssistantMessage);
    putOptional(object, "elicitationMessage", record.elicitationMessage);
    return object;
}

json board(const BoardSnapshot& snapshot, const QString& deviceName) {
    return {{"device", text(deviceName)},
            {"now", text(snapshot.now.toUTC().toString(Qt::ISODate))},
            {"pending", records(snapshot.pending)},
            {"recent", records(snapshot.recentlyDecided)}};
}

std::variant<std::optional<QString>, QString> denyReason(const std::string& body) {
    if (body.empty()) {
        return std::optional<QString>{};
    }
    const json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return QStringLiteral("Der Inhalt ist kein JSON-Objekt.");
    }
    for (const auto& [key, value] : parsed.items()) {
        if (key != "reason") {
            return QStringLiteral("Unbekanntes Feld: ") + QString::fromStdString(key);
        }
    }
    if (!parsed.contains("reason") || parsed["reason"].is_null()) {
        return std::optional<QString>{};
    }
    if (!parsed["reason"].is_string()) {
        return QStringLiteral("Die Begründung muss ein Text sein.");
    }
    const QString reason = QString::fromStdString(parsed["reason"].get<std::string>()).trimmed();
    if (reason.size() > maxReasonLength) {
        return QStringLiteral("Die Begründung ist zu lang.");
    }
    return reason.isEmpty() ? std::optional<QString>{} : std::optional<QString>{reason};
}

} // namespace quillnest::approval_json
