#include "counting_agent_credentials.h"
#include "in_memory_secret_store.h"
#include "local_http_server.h"
#include "temporary_home.h"
#include "usage/usage_request.h"
#include "usage/usage_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <ostream>

namespace quillnest {

// Failure messages name the status instead of dumping its bytes.
void PrintTo(const UsageStatus& status, std::ostream* out) {
    *out << "status " << int(status.kind) << " \"" << status.message.toStdString() << '"';
}

} // namespace quillnest

namespace {

using namespace Qt::StringLiterals;
using quillnest::PersistedUsage;
using quillnest::UsageLimit;
using quillnest::UsageService;
using quillnest::UsageStatus;
using Severity = quillnest::UsageLimit::Severity;
using testing_support::LocalHttpServer;

const QDateTime startTime(QDate(2025, 1, 1), QTime(12, 0), QTimeZone::utc());

const QByteArray threeLimits = R"({"limits": [
    {"kind": "weekly_all", "percent": 35, "severity": "normal", "resets_at": "2025-01-06T00:00:00Z"},
    {"kind": "session", "percent": 81, "severity": "warning", "resets_at": "2025-01-01T14:00:00.500Z"},
    {"kind": "weekly_scoped", "percent": 12}
]})";

const QList<UsageLimit> threeLimitsParsed{
    {u"weekly_all"_s, 35, Severity::normal, QDateTime(QDate(2025, 1, 6), QTime(0, 0), QTimeZone::utc())},
    {u"session"_s, 81, Severity::warning, QDateTime(QDate(2025, 1, 1), QTime(14, 0, 0, 500), QTimeZone::utc())},
    {u"weekly_scoped"_s, 12, Severity::normal, std::nullopt},
};

const QList<UsageLimit> cachedLimits{{u"session"_s, 5, Severity::normal, std::nullopt}};

QByteArray authorizationOf(const LocalHttpServer::Request& request) {
    return request.headers.value("authorization");
}

class UsageServiceTest : public testing::Test {
protected:
    std::unique_ptr<UsageService> makeService(QUrl baseUrl = {}) {
        UsageService::Dependencies dependencies;
        dependencies.settings = std::make_unique<QSettings>(settingsFile(), QSettings::IniFormat);
        dependencies.credentials = credentials;
        dependencies.secretStore = store;
        dependencies.baseUrl = baseUrl.isEmpty() ? server.baseUrl() : baseUrl;
        dependencies.clock = [this] {
            return now;
        };
        dependencies.continuousClock = [this] {
            return continuousNow;
        };
        dependencies.requestTimeout = requestTimeout;
        dependencies.loopCheckInterval = loopCheckInterval;
        return std::make_unique<UsageService>(std::move(dependencies));
    }

    // A service whose first refresh, run right after start-up, has ended.
    std::unique_ptr<UsageService> startedService(QUrl baseUrl = {}) {
        auto service = makeService(baseUrl);
        waitForRefresh(*service, [] {});
        return service;
    }

    static void waitForRefresh(UsageService& service, const std::function<void()>& start) {
        QSignalSpy finished(&service, &UsageService::refreshFinished);
        start();
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(10000)) << "refresh did not end";
        }
    }

    void writeAgentLogin(const std::string& token) {
        testing_support::writeTextFile(credentialsPath(),
                                       R"({"claudeAiOauth": {"accessToken": ")" + token + R"(", "expiresAt": 1}})");
    }

    void writeCache(const QList<UsageLimit>& limits, const QDateTime& updated) {
        QSettings(settingsFile(), QSettings::IniFormat)
            .setValue(u"usageLimitsCache"_s, PersistedUsage{limits, updated}.toJson());
    }

    QString settingsFile() const {
        return QString::fromStdString((home.path() / ".config/Quillnest/Quillnest.conf").string());
    }
    std::filesystem::path credentialsPath() const { return home.path() / ".claude/.credentials.json"; }
    QString credentialsFile() const { return QString::fromStdString(credentialsPath().string()); }

    testing_support::TemporaryHome home;
    LocalHttpServer server;
    std::shared_ptr<testing_support::InMemorySecretStore> store =
        std::make_shared<testing_support::InMemorySecretStore>();
    std::shared_ptr<testing_support::CountingAgentCredentials> credentials =
        std::make_shared<testing_support::CountingAgentCredentials>(credentialsFile());
    QDateTime now = startTime;
    std::chrono::nanoseconds continuousNow{};
    std::optional<std::chrono::milliseconds> requestTimeout;
    std::optional<std::chrono::milliseconds> loopCheckInterval;
};

TEST_F(UsageServiceTest, FirstStartWithoutCacheIsLoadingUntilTheFirstRefreshEnds) {
    writeAgentLogin("agent-token");
    server.script({{200, threeLimits}});

    auto service = makeService();
    EXPECT_EQ(service->status(), UsageStatus{});
    EXPECT_TRUE(service->limits().isEmpty());
    EXPECT_EQ(service->lastUpdated(), std::nullopt);
    QSignalSpy statusChanges(service.get(), &UsageService::statusChanged);

    waitForRefresh(*service, [] {});

    EXPECT_EQ(service->status().kind, UsageStatus::Kind::ok);
    EXPECT_EQ(statusChanges.count(), 1);
    EXPECT_EQ(service->lastAttempt(), startTime);
}

TEST_F(UsageServiceTest, SuccessfulFetchKeepsTheServerOrderAndSendsTheAgentsToken) {
    writeAgentLogin("agent-token");
    server.script({{200, threeLimits}});

    auto service = startedService();

    EXPECT_EQ(service->limits(), threeLimitsParsed);
    EXPECT_EQ(service->lastUpdated(), startTime);
    ASSERT_EQ(server.requests().size(), 1);
    const LocalHttpServer::Request& request = server.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/api/oauth/usage");
    EXPECT_EQ(authorizationOf(request), "Bearer agent-token");
    EXPECT_EQ(request.headers.value("anthropic-beta"), "oauth-2025-04-20");
    // The token moved into memory and into the application's own item.
    EXPECT_EQ(service->cachedToken(), u"agent-token"_s);
    EXPECT_EQ(store->secret, u"agent-token"_s);
    EXPECT_EQ(service->highestPercent(), 81);
}

TEST_F(UsageServiceTest, OwnStoredTokenIsUsedWithoutReadingTheAgentsLogin) {
    store->secret = u"stored-token"_s;
    server.script({{200, threeLimits}});

    auto service = startedService();

    EXPECT_EQ(credentials->reads(), 0);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(authorizationOf(server.requests()[0]), "Bearer stored-token");
}

TEST_F(UsageServiceTest, RejectedTokenIsReplacedByTheAgentsNewerLoginWithinTheSameRefresh) {
    store->secret = u"old-token"_s;
    writeAgentLogin("new-token");
    server.script({{401, R"({"error": "invalid_token"})"}, {200, threeLimits}});

    auto service = startedService();

    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(authorizationOf(server.requests()[0]), "Bearer old-token");
    EXPECT_EQ(authorizationOf(server.requests()[1]), "Bearer new-token");
    EXPECT_EQ(credentials->reads(), 1);
    EXPECT_EQ(service->status().kind, UsageStatus::Kind::ok);
    EXPECT_EQ(service->limits(), threeLimitsParsed);
    EXPECT_EQ(store->secret, u"new-token"_s);
}

TEST_F(UsageServiceTest, TokenRejectedTwiceBlocksAutomaticReadsUntilTheUserRefreshes) {
    writeAgentLogin("expired-token");
    server.script({{403, {}}, {403, {}}});

    auto service = startedService();

    EXPECT_EQ(server.requests().size(), 2) << "exactly one retry";
    EXPECT_EQ(service->status().kind, UsageStatus::Kind::tokenExpired);
    EXPECT_TRUE(service->keychainBlocked());
    EXPECT_EQ(service->cachedToken(), std::nullopt);
    EXPECT_EQ(store->secret, std::nullopt);
    EXPECT_EQ(credentials->reads(), 2);

    now = now.addSecs(61);
    QSignalSpy statusChanges(service.get(), &UsageService::statusChanged);
    waitForRefresh(*service, [&service] { service->refreshIfStale(); });
    EXPECT_EQ(credentials->reads(), 2) << "an automatic refresh must not read the agent's login again";
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(statusChanges.count(), 0);

    writeAgentLogin("fresh-token");
    server.script({{200, threeLimits}});
    now = now.addSecs(1);
    waitForRefresh(*service, [&service] { service->refreshNow(); });
    EXPECT_EQ(credentials->reads(), 3);
    EXPECT_EQ(authorizationOf(server.requests().last()), "Bearer fresh-token");
    EXPECT_EQ(service->status().kind, UsageStatus::Kind::ok);
    EXPECT_FALSE(service->keychainBlocked());
    EXPECT_EQ(service->lastAttempt(), now);
}

TEST_F(UsageServiceTest, BlockedAutomaticRefreshStillUsesATokenAlreadyStored) {
    writeAgentLogin("expired-token");
    server.script({{403, {}}});
    auto service = startedService();
    ASSERT_TRUE(service->keychainBlocked());

    store->secret = u"stored-later"_s;
    server.script({{200, threeLimits}});
    now = now.addSecs(60);
    waitForRefresh(*service, [&service] { service->refreshIfStale(); });

    EXPECT_EQ(authorizationOf(server.requests().last()), "Bearer stored-later");
    EXPECT_EQ(service->status().kind, UsageStatus::Kind::ok);
    EXPECT_TRUE(service->keychainBlocked()) << "only the user's refresh clears the block";
}

struct MissingLoginCase {
    const char* name;
    bool directoryInPlaceOfFile;
    UsageStatus::Kind expected;
};

class UsageServiceWithoutLogin : public UsageServiceTest, public testing::WithParamInterface<MissingLoginCase> {};

TEST_P(UsageServiceWithoutLogin, SetsTheStatusOnceAndNeverAsksAgainAutomatically) {
    if (GetParam().directoryInPlaceOfFile)
        std::filesystem::create_directories(credentialsPath());
    writeCache(cachedLimits, startTime.addDays(-1));

    auto service = startedService();

    EXPECT_EQ(service->status().kind, GetParam().expected);
    EXPECT_TRUE(service->keychainBlocked());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(service->limits(), cachedLimits) << "cached values stay visible";

    now = now.addSecs(120);
    waitForRefresh(*service, [&service] { service->refreshIfStale(); });
    EXPECT_EQ(credentials->reads(), 1);
}

INSTANTIATE_TEST_SUITE_P(Logins, UsageServiceWithoutLogin,
                         testing::Values(MissingLoginCase{"noFile", false, UsageStatus::Kind::noCredentials},
                                         MissingLoginCase{"unreadable", true, UsageStatus::Kind::accessDenied}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnexpectedStatusCase {
    const char* name;
    int status;
};

class UsageServiceUnexpectedStatus : public UsageServiceTest,
                                     public testing::WithParamInterface<UnexpectedStatusCase> {};

TEST_P(UsageServiceUnexpectedStatus, KeepsTheLastGoodValuesAndNamesTheStatus) {
    writeAgentLogin("agent-token");
    server.script({{200, threeLimits}, {GetParam().status, "oops"}});
    auto service = startedService();

    now = now.addSecs(300);
    QSignalSpy limitChanges(service.get(), &UsageService::limitsChanged);
    QSignalSpy updateChanges(service.get(), &UsageService::lastUpdatedChanged);
    waitForRefresh(*service, [&service] { service->refreshNow(); });

    EXPECT_EQ(service->status(), UsageStatus::error(u"HTTP %1"_s.arg(GetParam().status)));
    EXPECT_EQ(service->limits(), threeLimitsParsed);
    EXPECT_EQ(service->lastUpdated(), startTime);
    EXPECT_EQ(limitChanges.count() + updateChanges.count(), 0);
    EXPECT_EQ(service->cachedToken(), u"agent-token"_s) << "only a rejection drops the token";
}

INSTANTIATE_TEST_SUITE_P(Statuses, UsageServiceUnexpectedStatus,
                         testing::Values(UnexpectedStatusCase{"serverError", 500},
                                         UnexpectedStatusCase{"proxyAuthenticationRequired", 407},
                                         UnexpectedStatusCase{"tooManyRequests", 429},
                                         UnexpectedStatusCase{"badRequest", 400},
                                         UnexpectedStatusCase{"notFound", 404}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Endpoint { refusedPort, silentServer, plainServerForTls, bodyCutShort };

struct FailedExchangeCase {
    const char* name;
    Endpoint endpoint;
    QString text;
};

class UsageServiceFailedExchange : public UsageServiceTest, public testing::WithParamInterface<FailedExchangeCase> {
protected:
    QUrl endpointFor(Endpoint endpoint) {
        switch (endpoint) {
        case Endpoint::refusedPort: {
            QTcpServer closed;
            EXPECT_TRUE(closed.listen(QHostAddress::LocalHost));
            return QUrl(u"http://127.0.0.1:%1"_s.arg(closed.serverPort()));
        }
        case Endpoint::silentServer:
            EXPECT_TRUE(silent.listen(QHostAddress::LocalHost));
            return QUrl(u"http://127.0.0.1:%1"_s.arg(silent.serverPort()));
        case Endpoint::plainServerForTls:
            // Plain HTTP where a TLS client waits for the server's hello.
            EXPECT_TRUE(plain.listen(QHostAddress::LocalHost));
            QObject::connect(&plain, &QTcpServer::newConnection, &plain, [this] {
                while (QTcpSocket* socket = plain.nextPendingConnection())
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
            });
            return QUrl(u"https://127.0.0.1:%1"_s.arg(plain.serverPort()));
        case Endpoint::bodyCutShort:
            server.script({{200, R"({"limits": [{"kind": "session", "percent": 9)", true}});
            return server.baseUrl();
        }
        return {};
    }

    QTcpServer silent; // accepts connections and never answers
    QTcpServer plain;
};

TEST_P(UsageServiceFailedExchange, ShowsAShortGermanTextAndKeepsTheCachedValues) {
    writeAgentLogin("secret-agent-token");
    writeCache(cachedLimits, startTime.addDays(-1));
    requestTimeout = std::chrono::milliseconds(500);
    const QUrl endpoint = endpointFor(GetParam().endpoint);

    QStringList messages;
    static QStringList* captured = nullptr;
    captured = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { captured->append(message); });
    auto service = startedService(endpoint);
    qInstallMessageHandler(previous);

    EXPECT_EQ(service->status(), UsageStatus::error(GetParam().text));
    EXPECT_EQ(service->limits(), cachedLimits);
    EXPECT_EQ(service->lastUpdated(), startTime.addDays(-1));
    for (const QString& text : messages)
        EXPECT_FALSE(text.contains(u"secret-agent-token"_s)) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Exchanges, UsageServiceFailedExchange,
    testing::Values(FailedExchangeCase{"refusedPort", Endpoint::refusedPort, u"Verbindung abgelehnt"_s},
                    FailedExchangeCase{"serverNeverAnswers", Endpoint::silentServer, u"Zeitüberschreitung"_s},
                    FailedExchangeCase{"tlsToAPlainServer", Endpoint::plainServerForTls, u"TLS-Fehler"_s},
                    FailedExchangeCase{"bodyCutShort", Endpoint::bodyCutShort, u"Netzwerkfehler"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UsageServiceTest, RedirectElsewhereIsNotFollowedWithTheToken) {
    LocalHttpServer elsewhere;
    elsewhere.script({{200, threeLimits}});
    writeAgentLogin("agent-token");
    server.script({{302, {}, false, "Location: " + elsewhere.baseUrl().toEncoded() + "/api/oauth/usage\r\n"}});

    auto service = startedService();

    EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the token went to another origin";
    EXPECT_EQ(service->status(), UsageStatus::error(u"HTTP 302"_s));
    EXPECT_EQ(service->cachedToken(), u"agent-token"_s) << "a redirect is no rejection of the token";
}

struct MalformedCase {
    const char* name;
    QByteArray body;
};

class UsageServiceMalformedBody : public UsageServiceTest, public testing::WithParamInterface<MalformedCase> {};

TEST_P(UsageServiceMalformedBody, EmptiesTheLimitsAndCountsAsSuccess) {
    writeAgentLogin("agent-token");
    writeCache(cachedLimits, startTime.addDays(-1));
    server.script({{200, GetParam().body}});

    auto service = startedService();

    EXPECT_EQ(service->status().kind, UsageStatus::Kind::ok);
    EXPECT_TRUE(service->limits().isEmpty());
    EXPECT_EQ(service->lastUpdated(), startTime);
    EXPECT_EQ(service->menuBarPercent(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Bodies, UsageServiceMalformedBody,
                         testing::Values(MalformedCase{"html", "<html>busy</html>"}, MalformedCase{"empty", ""},
                                         MalformedCase{"noLimitsNorWindows",
                                                       R"({"five_hour": null, "extra_usage": {"utilization": 20}})"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UsageServiceTest, RefreshIfStaleFetchesAtMostOncePerMinute) {
    writeAgentLogin("agent-token");
    server.script({{200, threeLimits}});
    auto service = startedService();
    ASSERT_EQ(server.requests().size(), 1);

    now = startTime.addSecs(30);
    service->refreshIfStale(); // the start-up refresh was 30 s ago
    EXPECT_EQ(service->lastAttempt(), startTime);

    now = startTime.addSecs(61);
    waitForRefresh(*service, [&service] { service->refreshIfStale(); });
    now = startTime.addSecs(90);
    service->refreshIfStale();
    EXPECT_EQ(service->lastAttempt(), startTime.addSecs(61));
    EXPECT_EQ(server.requests().size(), 2);

    now = startTime.addSecs(121);
    waitForRefresh(*service, [&service] { service->refreshIfStale(); });
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(UsageServiceTest, ClockSetBackDoesNotHoldRefreshesOff) {
    writeAgentLogin("agent-token");
    server.script({{200, threeLimits}});
    auto service = startedService();

    now = startTime.addSecs(-3600);
    waitForRefresh(*service, [&service] { service->refreshIfStale(); });

    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(service->lastAttempt(), now);
}

TEST_F(UsageServiceTest, CacheSurvivesARestartInItsStoredForm) {
    writeAgentLogin("agent-token");
    server.script({{200, threeLimits}});
    startedService().reset();

    const QByteArray stored =
        QSettings(settingsFile(), QSettings::IniFormat).value(u"usageLimitsCache"_s).toByteArray();
    const QJsonObject json = QJsonDocument::fromJson(stored).object();
    EXPECT_DOUBLE_EQ(json[u"updated"].toDouble(), 757425600.0); // 2025-01-01T12:00:00Z
    EXPECT_DOUBLE_EQ(json[u"limits"][1][u"resetsAt"].toDouble(), 757432800.5);
    EXPECT_EQ(json[u"limits"][1][u"severity"].toString(), u"warning"_s);
    EXPECT_FALSE(json[u"limits"][2].toObject().contains(u"resetsAt"));

    server.script({{500, {}}});
    now = startTime.addSecs(3600);
    auto restarted = makeService();
    EXPECT_EQ(restarted->limits(), threeLimitsParsed);
    EXPECT_EQ(restarted->lastUpdated(), startTime);
    EXPECT_EQ(restarted->status(), UsageStatus{}) << "loading until its own first refresh ends";
}

TEST_F(UsageServiceTest, UndecodableCacheIsIgnored) {
    QSettings(settingsFile(), QSettings::IniFormat)
        .setValue(u"usageLimitsCache"_s, QByteArray(R"({"limits": [{"kind": "session"}], "updated": 1})"));

    auto service = makeService();

    EXPECT_TRUE(service->limits().isEmpty());
    EXPECT_EQ(service->lastUpdated(), std::nullopt);
}

TEST_F(UsageServiceTest, MenuBarShowsThePinnedKindOrElseTheHighest) {
    writeCache({{u"session"_s, 30, Severity::normal, std::nullopt},
                {u"weekly_scoped"_s, 80, Severity::warning, std::nullopt},
                {u"session"_s, 99, Severity::exceeded, std::nullopt}},
               startTime);
    auto service = makeService();
    EXPECT_EQ(service->menuBarPercent(), 99);

    service->setPreferredMenuBarKind(u"weekly_all"_s);
    EXPECT_EQ(service->menuBarPercent(), 99) << "a pinned kind the server did not send falls back to the highest";

    service->setPreferredMenuBarKind(u"session"_s);
    EXPECT_EQ(service->menuBarPercent(), 30) << "the first limit of the pinned kind";

    service->setPreferredMenuBarKind(std::nullopt);
    EXPECT_EQ(service->menuBarPercent(), 99);
}

TEST_F(UsageServiceTest, NoLimitsMeansNoPercent) {
    auto service = makeService();
    service->setPreferredMenuBarKind(u"session"_s);

    EXPECT_EQ(service->menuBarPercent(), std::nullopt);
    EXPECT_EQ(service->highestPercent(), std::nullopt);
}

TEST_F(UsageServiceTest, PinnedKindIsStoredAndRemovedWhenAutomatic) {
    {
        auto service = makeService();
        QSignalSpy pinChanges(service.get(), &UsageService::preferredMenuBarKindChanged);
        service->togglePreferredMenuBarKind(u"weekly_all"_s);
        service->setPreferredMenuBarKind(u"weekly_all"_s);
        EXPECT_EQ(pinChanges.count(), 1) << "setting the same kind again announces nothing";
        EXPECT_EQ(QSettings(settingsFile(), QSettings::IniFormat).value(u"menuBarUsageKind"_s), u"weekly_all"_s);
    }
    auto restarted = makeService();
    EXPECT_EQ(restarted->preferredMenuBarKind(), u"weekly_all"_s);

    restarted->togglePreferredMenuBarKind(u"weekly_all"_s);
    EXPECT_EQ(restarted->preferredMenuBarKind(), std::nullopt);
    EXPECT_FALSE(QSettings(settingsFile(), QSettings::IniFormat).contains(u"menuBarUsageKind"_s));
}

TEST_F(UsageServiceTest, UnchangedValuesAnnounceNothing) {
    writeAgentLogin("agent-token");
    server.script({{200, threeLimits}});
    auto service = startedService();

    QSignalSpy limitChanges(service.get(), &UsageService::limitsChanged);
    QSignalSpy statusChanges(service.get(), &UsageService::statusChanged);
    QSignalSpy percentChanges(service.get(), &UsageService::menuBarPercentChanged);
    QSignalSpy updateChanges(service.get(), &UsageService::lastUpdatedChanged);
    QSignalSpy tokenChanges(service.get(), &UsageService::cachedTokenChanged);
    waitForRefresh(*service, [&service] { service->refresh(true); });

    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(limitChanges.count() + statusChanges.count() + percentChanges.count() + updateChanges.count() +
                  tokenChanges.count(),
              0);

    server.script({{200, R"({"limits": [{"kind": "session", "percent": 82}]})"}});
    waitForRefresh(*service, [&service] { service->refresh(true); });
    EXPECT_EQ(limitChanges.count(), 1);
    EXPECT_EQ(percentChanges.count(), 1);
}

struct AnswerShapeCase {
    const char* name;
    QByteArray body;
    QList<UsageLimit> expected;
};

QDateTime utcAt(int year, int month, int day, int hour, int minute, int second, int millisecond = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, millisecond), QTimeZone::utc());
}

UsageLimit limitOf(const char16_t* kind, qint64 percent, std::optional<QDateTime> resetsAt = std::nullopt,
                   Severity severity = Severity::normal) {
    return {QString::fromUtf16(kind), percent, severity, resetsAt};
}

// The body the endpoint answers Claude Code accounts with: one object per window.
const QByteArray windowsBody = R"({
    "five_hour": {"utilization": 61.0, "resets_at": "2026-01-28T07:59:59.571404+00:00"},
    "seven_day": {"utilization": 22.0, "resets_at": "2026-02-03T09:59:59.571468+00:00"},
    "seven_day_opus": null,
    "seven_day_sonnet": {"utilization": 1.0, "resets_at": "2026-01-08T14:59:59.600981+00:00"},
    "seven_day_oauth_apps": null,
    "extra_usage": {"is_enabled": false, "monthly_limit": null, "used_credits": null, "utilization": null}
})";

class UsageServiceAnswerShape : public UsageServiceTest, public testing::WithParamInterface<AnswerShapeCase> {};

TEST_P(UsageServiceAnswerShape, GivesTheLimitsInTheirOrder) {
    writeAgentLogin("agent-token");
    server.script({{200, GetParam().body}});

    auto service = startedService();

    EXPECT_EQ(service->status().kind, UsageStatus::Kind::ok);
    EXPECT_EQ(service->limits(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, UsageServiceAnswerShape,
    testing::Values(
        AnswerShapeCase{"limitsArray", threeLimits, threeLimitsParsed},
        AnswerShapeCase{"windows",
                        windowsBody,
                        {limitOf(u"session", 61, utcAt(2026, 1, 28, 7, 59, 59, 571)),
                         limitOf(u"weekly_all", 22, utcAt(2026, 2, 3, 9, 59, 59, 571)),
                         limitOf(u"weekly_scoped", 1, utcAt(2026, 1, 8, 14, 59, 59, 601))}},
        AnswerShapeCase{"onlyNullWindows",
                        R"({"five_hour": null, "seven_day": null, "seven_day_opus": null, "seven_day_sonnet": null})",
                        {}},
        AnswerShapeCase{"stringUtilizationSkipped",
                        R"({"five_hour": {"utilization": "61"}, "seven_day": {"utilization": 22}})",
                        {limitOf(u"weekly_all", 22)}},
        AnswerShapeCase{"utilizationRoundedToTheNearestPercent",
                        R"({"five_hour": {"utilization": 99.5}, "seven_day": {"utilization": 0.4}})",
                        {limitOf(u"session", 100), limitOf(u"weekly_all", 0)}},
        AnswerShapeCase{"resetWithMicrosecondsAndOffset",
                        R"({"five_hour": {"utilization": 5, "resets_at": "2026-01-28T09:59:59.571404+02:00"}})",
                        {limitOf(u"session", 5, utcAt(2026, 1, 28, 7, 59, 59, 571))}},
        AnswerShapeCase{"limitsArrayWinsOverWindows",
                        R"({"five_hour": {"utilization": 61}, "limits": [{"kind": "session", "percent": 7}]})",
                        {limitOf(u"session", 7)}},
        AnswerShapeCase{"secondScopedWindowKeepsItsKey",
                        R"({"seven_day_sonnet": {"utilization": 3}, "seven_day_opus": {"utilization": 9},
                            "seven_day": {"utilization": 22}})",
                        {limitOf(u"weekly_all", 22), limitOf(u"weekly_scoped", 3), limitOf(u"seven_day_opus", 9)}},
        AnswerShapeCase{"sessionAndWeekLeadOthersKeepBodyOrder",
                        R"({"seven_day_oauth_apps": {"utilization": 4}, "seven_day": {"utilization": 22},
                            "a_new_window": {"utilization": 8}, "five_hour": {"utilization": 61}})",
                        {limitOf(u"session", 61), limitOf(u"weekly_all", 22), limitOf(u"seven_day_oauth_apps", 4),
                         limitOf(u"a_new_window", 8)}},
        AnswerShapeCase{"windowSeverityWhenRecognised",
                        R"({"five_hour": {"utilization": 95, "severity": "critical"},
                            "seven_day": {"utilization": 80, "severity": "high"}})",
                        {limitOf(u"session", 95, std::nullopt, Severity::critical), limitOf(u"weekly_all", 80)}},
        AnswerShapeCase{"wrongTypesAndExtraUsageSkipped",
                        R"({"five_hour": 61, "seven_day": [22], "seven_day_opus": {"utilization": null},
                            "seven_day_sonnet": {"utilization": true}, "extra_usage": {"utilization": 50},
                            "huge": {"utilization": 1e300}, "note": "x", "count": 3,
                            "seven_day_cowork": {"utilization": 12}})",
                        {limitOf(u"seven_day_cowork", 12)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UsageServiceTest, LoopRefreshesAtOnceWhenItsPeriodPassedWhileTheMachineSlept) {
    loopCheckInterval = std::chrono::milliseconds(1);
    writeAgentLogin("agent-token");
    server.script({{200, threeLimits}});
    auto service = startedService();
    ASSERT_EQ(server.requests().size(), 1);

    // Two hours asleep: the continuous clock and the wall clock moved on, the
    // monotonic clock that timers count did not.
    continuousNow += std::chrono::hours(2);
    now = now.addSecs(2 * 3600);
    waitForRefresh(*service, [] {});

    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(service->lastAttempt(), now);
}

struct BaseUrlCase {
    const char* name;
    QByteArray environment; // empty: unset
    QString expectedUrl;
};

class UsageRequestUrl : public testing::TestWithParam<BaseUrlCase> {};

TEST_P(UsageRequestUrl, ComesFromTheEnvironmentOrTheVendorHost) {
    const QByteArray previous = qgetenv("QUILLNEST_USAGE_BASE_URL");
    if (GetParam().environment.isEmpty())
        qunsetenv("QUILLNEST_USAGE_BASE_URL");
    else
        qputenv("QUILLNEST_USAGE_BASE_URL", GetParam().environment);

    const QNetworkRequest request = quillnest::usageRequest(quillnest::defaultUsageBaseUrl(), u"t"_s);

    EXPECT_EQ(request.url().toString(), GetParam().expectedUrl);
    EXPECT_EQ(request.transferTimeout(), 60000);
    if (previous.isEmpty())
        qunsetenv("QUILLNEST_USAGE_BASE_URL");
    else
        qputenv("QUILLNEST_USAGE_BASE_URL", previous);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, UsageRequestUrl,
    testing::Values(BaseUrlCase{"vendorHost", {}, u"https://api.anthropic.com/api/oauth/usage"_s},
                    BaseUrlCase{"localServer", "http://127.0.0.1:8123", u"http://127.0.0.1:8123/api/oauth/usage"_s},
                    BaseUrlCase{"trailingSlash", "http://127.0.0.1:8123/", u"http://127.0.0.1:8123/api/oauth/usage"_s}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
