// Arbitrary bytes as each JSON document of the usage limits: the usage
// endpoint's answer, the cache kept across restarts and the agent's stored
// login. None may crash; a cache record must survive its own encoding, so must
// the limits read from any answer, and a login yields a non-empty token or
// none at all.

#include "platform/agent_credentials.h"
#include "usage/persisted_usage.h"
#include "usage/usage_service.h"

#include <QByteArray>
#include <QTimeZone>
#include <cstdint>
#include <cstdlib>

namespace {

void requireCacheRoundTrip(const QByteArray& bytes) {
    const auto usage = quillnest::PersistedUsage::fromJson(bytes);
    if (usage && quillnest::PersistedUsage::fromJson(usage->toJson()) != usage)
        std::abort();
}

// Whatever the endpoint's answer yields is kept in the cache across restarts.
void requireLimitsSurviveTheCache(const QByteArray& bytes) {
    const quillnest::PersistedUsage usage{quillnest::UsageService::parseLimits(bytes),
                                          QDateTime(QDate(2025, 1, 1), QTime(12, 0), QTimeZone::utc())};
    if (quillnest::PersistedUsage::fromJson(usage.toJson()) != usage)
        std::abort();
}

void requireTokenOnlyWhenFound(const QByteArray& bytes) {
    const quillnest::KeychainResult result = quillnest::parseAgentCredentials(bytes);
    if (result.kind != quillnest::KeychainResult::Kind::token ? !result.token.isEmpty() : result.token.isEmpty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    requireLimitsSurviveTheCache(bytes);
    requireCacheRoundTrip(bytes);
    requireTokenOnlyWhenFound(bytes);
    return 0;
}
