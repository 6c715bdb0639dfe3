#include "cloud_test_support.h"
#include "web_service_fixture.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace {

using nlohmann::json;
using web_testing::toolRequest;
using web_testing::WebServiceTest;

// The API as the page calls it, over HTTP on loopback.
class WebApiTest : public WebServiceTest {
protected:
    httplib::Result get(const std::string& path, const QString& token) { return client().Get(path, headers(token)); }
    httplib::Result post(const std::string& path, const QString& token, const std::string& body = {}) {
        return client().Post(path, headers(token), body, "application/json");
    }
    json listAs(const QString& token) {
        const auto result = get("/api/requests", token);
        EXPECT_TRUE(result && result->status == 200);
        return result ? json::parse(result->body, nullptr, false) : json();
    }
    static std::string decisionPath(const tandrel::ToolApprovalRequest& request, const char* verb) {
        return "/api/requests/" + request.id.toString() + "/" + verb;
    }

private:
    httplib::Client& client() {
        if (!m_client) {
            m_client = std::make_unique<httplib::Client>("127.0.0.1", port());
        }
        return *m_client;
    }
    static httplib::Headers headers(const QString& token) {
        if (token.isNull()) {
            return {};
        }
        return {{"Authorization", "Bearer " + token.toStdString()}};
    }

    std::unique_ptr<httplib::Client> m_client;
};

TEST_F(WebApiTest, ListShowsPendingRequestsNewestFirstWithWhatThePageNeeds) {
    const QString token = pair(QStringLiteral("Annas iPhone"));
    auto older = toolRequest("Bash", "make deploy", tandrel::RiskLevel::critical);
    older.createdAt -= std::chrono::minutes(5);
    const auto newer = toolRequest("Write", "ignored");
    upload(older);
    upload(newer);

    const json board = listAs(token);

    EXPECT_EQ(board["device"], "Annas iPhone");
    ASSERT_EQ(board["pending"].size(), 2U);
    EXPECT_EQ(board["pending"][0]["id"], newer.id.toString());
    const json& first = board["pending"][1];
    EXPECT_EQ(first["toolName"], "Bash");
    EXPECT_EQ(first["summary"], "make deploy");
    EXPECT_EQ(first["riskLevel"], "critical");
    EXPECT_EQ(first["project"], "quillnest");
    EXPECT_EQ(first["deviceName"], "werkbank");
    EXPECT_EQ(first["createdAt"], tandrel::formatIsoTimestamp(older.createdAt));
    EXPECT_TRUE(board["recent"].empty());
}

TEST_F(WebApiTest, ApprovalIsWrittenInTheNameOfThePairedDevice) {
    const QString token = pair(QStringLiteral("Annas iPhone"));
    const auto request = toolRequest("Bash", "make deploy");
    upload(request);

    const auto result = post(decisionPath(request, "approve"), token);

    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(json::parse(result->body)["status"], "approved");
    EXPECT_EQ(decisionOf(request.id), (Rows{{"approved", "Annas iPhone", std::nullopt, "t"}}));
    const json board = listAs(token);
    EXPECT_TRUE(board["pending"].empty());
    ASSERT_EQ(board["recent"].size(), 1U);
    EXPECT_EQ(board["recent"][0]["respondedBy"], "Annas iPhone");
}

TEST_F(WebApiTest, DenialCarriesTheReasonAndAnEmptyReasonCountsAsNone) {
    const QString token = pair(QStringLiteral("Tablet"));
    const auto withReason = toolRequest("Bash", "rm -rf build");
    const auto withoutReason = toolRequest("Bash", "make");
    upload(withReason);
    upload(withoutReason);

    const auto first = post(decisionPath(withReason, "deny"), token, R"({"reason": "  Erst die Tests, bitte  "})");
    const auto second = post(decisionPath(withoutReason, "deny"), token, R"({"reason": ""})");

    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(second->status, 200);
    EXPECT_EQ(decisionOf(withReason.id), (Rows{{"denied", "Tablet", "Erst die Tests, bitte", "t"}}));
    EXPECT_EQ(decisionOf(withoutReason.id), (Rows{{"denied", "Tablet", std::nullopt, "t"}}));
}

TEST_F(WebApiTest, SecondDecisionGetsAConflictAndTheFirstStays) {
    const QString phone = pair(QStringLiteral("Telefon"));
    const QString tablet = pair(QStringLiteral("Tablet"));
    const auto request = toolRequest("Bash", "make deploy");
    upload(request);
    ASSERT_EQ(post(decisionPath(request, "deny"), phone, R"({"reason": "nein"})")->status, 200);

    const auto second = post(decisionPath(request, "approve"), tablet);

    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 409);
    const json answer = json::parse(second->body);
    EXPECT_EQ(answer["error"], "Diese Anfrage wurde inzwischen anderswo entschieden: abgelehnt von Telefon");
    EXPECT_EQ(answer["request"]["status"], "denied");
    EXPECT_EQ(decisionOf(request.id), (Rows{{"denied", "Telefon", "nein", "t"}}));
}

TEST_F(WebApiTest, RequestExpiredByTheComputerIsNotDecided) {
    const QString token = pair(QStringLiteral("Telefon"));
    const auto request = toolRequest("Bash", "make deploy");
    upload(request);
    cloud_testing::Captured<quillnest::CloudStatus> expired;
    computer->markExpired(request.id, expired.callback());
    ASSERT_TRUE(expired.wait().ok());

    const auto result = post(decisionPath(request, "approve"), token);

    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 409);
    EXPECT_EQ(decisionOf(request.id)[0][0], "expired");
}

TEST_F(WebApiTest, UnknownOrMalformedIdsAreNotFound) {
    const QString token = pair(QStringLiteral("Telefon"));
    for (const std::string id : {"A1A1A1A1-0000-4000-8000-000000000001", "kein-uuid", "%27%3B%20DROP%20TABLE"}) {
        const auto result = post("/api/requests/" + id + "/approve", token);
        ASSERT_TRUE(result) << id;
        EXPECT_EQ(result->status, 404) << id;
    }
    EXPECT_EQ(sql("SELECT count(*) FROM cloud_records"), (Rows{{"0"}}));
}

TEST_F(WebApiTest, LowerCaseIdsNameTheSameRequest) {
    const QString token = pair(QStringLiteral("Telefon"));
    const auto request = toolRequest("Bash", "make deploy");
    upload(request);

    const auto result = post(
        "/api/requests/" + QString::fromStdString(request.id.toString()).toLower().toStdString() + "/approve", token);

    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(decisionOf(request.id)[0][0], "approved");
}

TEST_F(WebApiTest, DecisionsOlderThanAnHourLeaveTheRecentList) {
    const QString token = pair(QStringLiteral("Telefon"));
    const auto request = toolRequest("Bash", "make deploy");
    upload(request);
    ASSERT_EQ(post(decisionPath(request, "approve"), token)->status, 200);
    ASSERT_EQ(listAs(token)["recent"].size(), 1U);

    advanceClock(std::chrono::minutes(61));

    EXPECT_TRUE(listAs(token)["recent"].empty());
}

// Bodies a deny must refuse with 400 and without writing anything.
struct MalformedBody {
    const char* name;
    std::string body;
};

class WebApiMalformedBodyTest : public WebApiTest, public testing::WithParamInterface<MalformedBody> {};

TEST_P(WebApiMalformedBodyTest, IsRefusedAndNothingIsWritten) {
    const QString token = pair(QStringLiteral("Telefon"));
    const auto request = toolRequest("Bash", "make deploy");
    upload(request);

    const auto result = post(decisionPath(request, "deny"), token, GetParam().body);

    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
    EXPECT_TRUE(json::parse(result->body)["error"].is_string());
    EXPECT_EQ(decisionOf(request.id), (Rows{{"pending", std::nullopt, std::nullopt, "f"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, WebApiMalformedBodyTest,
    testing::Values(MalformedBody{"NotJson", "Ablehnen!"}, MalformedBody{"Array", R"(["nein"])"},
                    MalformedBody{"ReasonNotText", R"({"reason": 42})"},
                    MalformedBody{"ResponderFromTheClient", R"({"reason": "x", "respondedBy": "Chef"})"},
                    MalformedBody{"ReasonTooLong", R"({"reason": ")" + std::string(2001, 'x') + R"("})"},
                    MalformedBody{"TruncatedUtf8", "{\"reason\": \"\xC3\"}"}),
    [](const testing::TestParamInfo<MalformedBody>& info) { return std::string(info.param.name); });

TEST_F(WebApiTest, OversizedBodyIsRefusedBeforeItIsRead) {
    const QString token = pair(QStringLiteral("Telefon"));
    const auto request = toolRequest("Bash", "make deploy");
    upload(request);

    const auto result = post(decisionPath(request, "deny"), token,
                             R"({"reason": ")" + std::string(quillnest::WebServer::maxBodyBytes, 'x') + R"("})");

    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 413);
    EXPECT_EQ(decisionOf(request.id)[0][0], "pending");
}

// Credentials that must get 401 with an empty body, on the list and on a decision.
struct BadCredential {
    const char* name;
    std::function<QString(WebServiceTest&)> token;
};

class WebApiBadCredentialTest : public WebApiTest, public testing::WithParamInterface<BadCredential> {
protected:
    QString badToken() { return GetParam().token(*this); }
};

TEST_P(WebApiBadCredentialTest, GetsUnauthorizedAndNothingElse) {
    pair(QStringLiteral("Telefon"));
    const auto request = toolRequest("Bash", "make deploy");
    upload(request);
    const QString token = badToken();

    const auto list = get("/api/requests", token);
    const auto decision = post(decisionPath(request, "approve"), token);

    ASSERT_TRUE(list && decision);
    EXPECT_EQ(list->status, 401);
    EXPECT_EQ(list->body, "");
    EXPECT_EQ(decision->status, 401);
    EXPECT_EQ(decision->body, "");
    EXPECT_EQ(decisionOf(request.id)[0][0], "pending");
}

INSTANTIATE_TEST_SUITE_P(Credentials, WebApiBadCredentialTest,
                         testing::Values(BadCredential{"Missing",
                                                       [](WebServiceTest&) {
                                                           return QString();
                                                       }},
                                         BadCredential{"Unknown",
                                                       [](WebServiceTest&) {
                                                           return QStringLiteral("bW9pbg");
                                                       }},
                                         BadCredential{"Empty",
                                                       [](WebServiceTest&) {
                                                           return QStringLiteral("");
                                                       }},
                                         BadCredential{"Revoked",
                                                       [](WebServiceTest& test) {
                                                           const QString token =
                                                               test.pair(QStringLiteral("Altes Telefon"));
                                                           test.revoke(QStringLiteral("Altes Telefon"));
                                                           return token;
                                                       }}),
                         [](const testing::TestParamInfo<BadCredential>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(WebApiTest, RepeatedFailuresBlockTheAddressUntilTheWindowPasses) {
    const QString token = pair(QStringLiteral("Telefon"));
    for (int attempt = 0; attempt < quillnest::FailedAttemptLimiter::maxFailures; ++attempt) {
        ASSERT_EQ(get("/api/requests", QStringLiteral("geraten%1").arg(attempt))->status, 401);
    }

    EXPECT_EQ(get("/api/requests", token)->status, 429) << "even the right token waits";
    advanceClock(std::chrono::seconds(quillnest::FailedAttemptLimiter::windowSeconds));
    EXPECT_EQ(get("/api/requests", token)->status, 200);
}

TEST_F(WebApiTest, PageAndApiCarryTheProtectiveHeaders) {
    const QString token = pair(QStringLiteral("Telefon"));

    const auto page = get("/", QString());
    const auto api = get("/api/requests", token);

    ASSERT_TRUE(page && api);
    EXPECT_EQ(page->status, 200);
    for (const auto* response : {&*page, &*api}) {
        const std::string policy = response->get_header_value("Content-Security-Policy");
        EXPECT_NE(policy.find("script-src 'self'"), std::string::npos) << policy;
        EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos) << policy;
        EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
        EXPECT_EQ(response->get_header_value("X-Frame-Options"), "DENY");
    }
    EXPECT_EQ(api->get_header_value("Cache-Control"), "no-store");
    EXPECT_NE(page->body.find(R"(<script src="app.js" defer></script>)"), std::string::npos);
    EXPECT_EQ(page->body.find("<script>"), std::string::npos) << "no inline script";
}

} // namespace

namespace {

// The service with its own certificate, as it must run on any address but loopback.
class WebTlsTest : public cloud_testing::PostgresTest {
protected:
    static std::string dataFile(const char* name) { return std::string(QUILLNEST_TEST_DATA_DIR "/web/") + name; }
};

TEST_F(WebTlsTest, ServesThePageOverTlsAndRefusesToStartWithoutItsKey) {
    quillnest::WebServerOptions options;
    options.port = 0;
    options.tlsCertificate = dataFile("test-cert.pem");
    options.tlsKey = dataFile("missing-key.pem");
    EXPECT_FALSE(quillnest::WebServer(url(), options, &QDateTime::currentDateTimeUtc).bind());

    options.tlsKey = dataFile("test-key.pem");
    quillnest::WebServer server(url(), options, &QDateTime::currentDateTimeUtc);
    ASSERT_TRUE(server.bind());
    std::thread serving([&server] { server.serve(); });
    httplib::SSLClient client("127.0.0.1", server.port());
    client.set_ca_cert_path(dataFile("test-cert.pem").c_str());
    client.enable_server_certificate_verification(true);
    const auto page = client.Get("/");
    server.stop();
    serving.join();

    ASSERT_TRUE(page) << httplib::to_string(page.error());
    EXPECT_EQ(page->status, 200);
}

} // namespace
