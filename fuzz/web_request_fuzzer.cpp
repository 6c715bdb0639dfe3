// Arbitrary bytes through what quillnest-web reads from outside: the body of
// a decision sent by a phone, and record texts another database client
// wrote, as the page's JSON. Neither may throw or crash; a reason that is
// accepted stays within its length.
#include "core/cloud_approval_record.h"
#include "web/approval_json.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto reason = quillnest::approval_json::denyReason(bytes);
    if (const auto* accepted = std::get_if<std::optional<QString>>(&reason);
        accepted && accepted->has_value() && (*accepted)->size() > quillnest::approval_json::maxReasonLength) {
        std::abort();
    }

    // The bytes as the record's name, which is skipped unless it is a UUID,
    // and as the texts of a record with a proper name.
    for (const QString& name : {QString::fromUtf8(bytes), QStringLiteral("6F1C2B7A-3D4E-4F50-8A9B-0C1D2E3F4A5B")}) {
        quillnest::CloudRecord record{QStringLiteral("ApprovalRequest"), name, {}, {}};
        for (const char* field :
             {"summaryText", "toolName", "riskLevel", "workingDirectory", "respondedBy", "denyReason"}) {
            record.fields[QLatin1String(field)] = QString::fromUtf8(bytes);
        }
        if (const auto approval = quillnest::CloudApprovalRecord::fromCloudRecord(record, {})) {
            const auto page = quillnest::approval_json::record(*approval);
            (void)page.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
    }
    return 0;
}
