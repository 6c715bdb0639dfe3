#include "platform/pam_owner_authenticator.h"
#include "temporary_home.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace fs = std::filesystem;
using quillnest::PamOwnerAuthenticator;
using quillnest::PasswordPrompt;
using testing_support::writeTextFile;

namespace {

constexpr int waitLimitMs = 10'000;

// Runs the event loop until the condition holds or the wait limit passes.
template <typename Condition>
bool waitUntil(Condition condition) {
    const QDeadlineTimer deadline(waitLimitMs);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(5);
    return condition();
}

// Records every question; answers with the scripted secret, or holds the
// answer back for the test to give.
class FakePrompt : public PasswordPrompt {
public:
    struct Question {
        QString reason;
        QString message;
    };

    void askPassword(const QString& reason, const QString& message, Answer answer) override {
        questions.push_back({reason, message});
        if (holdAnswer)
            held = std::move(answer);
        else if (dropAnswer)
            return;
        else
            answer(secret);
    }

    std::optional<QString> secret;
    bool holdAnswer = false;
    bool dropAnswer = false;
    Answer held;
    std::vector<Question> questions;
};

// Emits finished(bool) when the authentication reports.
class Outcome : public QObject {
    Q_OBJECT
signals:
    void finished(bool authenticated);
};

class PamOwnerAuthenticatorTest : public testing::Test {
protected:
    // A service file in the test's own PAM configuration directory.
    void configure(const std::string& service, const std::string& lines) {
        writeTextFile(home.path() / "pam.d" / service, lines);
    }

    // A module that asks for the password and lets a script check it.
    void configurePasswordCheck(const std::string& service) {
        const auto script = home.path() / "check-password";
        writeTextFile(script, "#!/bin/sh\n[ \"$(tr -d '\\000')\" = geheim ]\n");
        fs::permissions(script, fs::perms::owner_all);
        configure(service, "auth required pam_exec.so expose_authtok quiet " + script.string() + "\n");
    }

    std::optional<bool> authenticate(const QString& reason = QStringLiteral("Critical-Risk Aktion genehmigen: Bash")) {
        Outcome outcome;
        QSignalSpy spy(&outcome, &Outcome::finished);
        authenticator.authenticate(reason, &outcome, [&outcome](bool ok) { emit outcome.finished(ok); });
        if (!spy.wait(waitLimitMs))
            return std::nullopt;
        return spy.at(0).at(0).toBool();
    }

    testing_support::TemporaryHome home;
    std::shared_ptr<FakePrompt> prompt = std::make_shared<FakePrompt>();
    PamOwnerAuthenticator authenticator{prompt, QString::fromStdString((home.path() / "pam.d").string())};
};

struct StackCase {
    const char* name;
    const char* service;
    const char* lines;
    bool authenticated;
};

class PamStacks : public PamOwnerAuthenticatorTest, public testing::WithParamInterface<StackCase> {};

TEST_P(PamStacks, DecideTheOutcome) {
    if (*GetParam().service)
        configure(GetParam().service, GetParam().lines);

    EXPECT_EQ(authenticate(), GetParam().authenticated);
    EXPECT_TRUE(prompt->questions.empty());
}

INSTANTIATE_TEST_SUITE_P(
    PamOwnerAuthenticator, PamStacks,
    testing::Values(StackCase{"OwnServicePermits", "quillnest", "auth required pam_permit.so\n", true},
                    StackCase{"OwnServiceDenies", "quillnest", "auth required pam_deny.so\n", false},
                    StackCase{"DefaultStackPermits", "other", "auth required pam_permit.so\n", true},
                    StackCase{"DefaultStackDenies", "other", "auth required pam_deny.so\n", false},
                    StackCase{"NoStackAtAll", "", "", false}),
    [](const testing::TestParamInfo<StackCase>& info) { return std::string(info.param.name); });

TEST_F(PamOwnerAuthenticatorTest, OwnServiceTakesPrecedenceOverTheDefaultStack) {
    configure("other", "auth required pam_permit.so\n");
    configure("quillnest", "auth required pam_deny.so\n");

    EXPECT_EQ(authenticate(), false);
}

TEST_F(PamOwnerAuthenticatorTest, PasswordIsAskedWithTheReason) {
    configurePasswordCheck("quillnest");
    prompt->secret = QStringLiteral("geheim");

    EXPECT_EQ(authenticate(QStringLiteral("3 Anfragen genehmigen (enthält Critical-Risk)")), true);
    ASSERT_EQ(prompt->questions.size(), 1u);
    EXPECT_EQ(prompt->questions[0].reason, QStringLiteral("3 Anfragen genehmigen (enthält Critical-Risk)"));
    EXPECT_EQ(prompt->questions[0].message, QStringLiteral("Passwort:"));
}

struct PromptCase {
    const char* name;
    const char* asked;
    const char* shown;
};

class PromptTexts : public testing::TestWithParam<PromptCase> {};

TEST_P(PromptTexts, TheUsualQuestionIsGermanAnyOtherAsItComes) {
    EXPECT_EQ(PamOwnerAuthenticator::displayedPrompt(QString::fromUtf8(GetParam().asked)),
              QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(PamOwnerAuthenticator, PromptTexts,
                         testing::Values(PromptCase{"Password", "Password: ", "Passwort:"},
                                         PromptCase{"LowerCase", "password:", "Passwort:"},
                                         PromptCase{"AlreadyGerman", "Passwort: ", "Passwort:"},
                                         PromptCase{"Fingerprint", "Place your finger on the reader",
                                                    "Place your finger on the reader"},
                                         PromptCase{"OneTimeCode", "Verification code: ", "Verification code:"}),
                         [](const testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

TEST_F(PamOwnerAuthenticatorTest, WrongCancelledOrDroppedAnswersFail) {
    configurePasswordCheck("quillnest");

    prompt->secret = QStringLiteral("falsch");
    EXPECT_EQ(authenticate(), false);
    prompt->secret = std::nullopt;
    EXPECT_EQ(authenticate(), false);
    prompt->dropAnswer = true;
    EXPECT_EQ(authenticate(), false);
    EXPECT_EQ(prompt->questions.size(), 3u);
}

TEST_F(PamOwnerAuthenticatorTest, PromptAnswersLaterOnTheMainThread) {
    configurePasswordCheck("quillnest");
    prompt->holdAnswer = true;
    Outcome outcome;
    QSignalSpy spy(&outcome, &Outcome::finished);
    authenticator.authenticate(QStringLiteral("Bash"), &outcome, [&outcome](bool ok) { emit outcome.finished(ok); });
    ASSERT_TRUE(waitUntil([this] { return prompt->held != nullptr; }));
    EXPECT_TRUE(spy.isEmpty());

    prompt->held(QStringLiteral("geheim"));

    ASSERT_TRUE(waitUntil([&spy] { return !spy.isEmpty(); }));
    EXPECT_EQ(spy.at(0).at(0).toBool(), true);
}

TEST_F(PamOwnerAuthenticatorTest, GoneContextGetsNoResultAndReleasesTheWorker) {
    configurePasswordCheck("quillnest");
    prompt->holdAnswer = true;
    bool reported = false;
    auto context = std::make_unique<QObject>();
    authenticator.authenticate(QStringLiteral("Bash"), context.get(), [&reported](bool) { reported = true; });
    ASSERT_TRUE(waitUntil([this] { return prompt->held != nullptr; }));

    context.reset();
    prompt->held(QStringLiteral("geheim"));

    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(waitLimitMs));
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
}

} // namespace

#include "pam_owner_authenticator_test.moc"
