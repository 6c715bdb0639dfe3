#include "platform/pam_owner_authenticator.h"

#include "platform/secret_memory.h"

#include <QFile>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdlib>
#include <future>
#include <mutex>
#include <pwd.h>
#include <security/pam_appl.h>
#include <unistd.h>
#include <vector>

namespace quillnest {
namespace {

// One secret asked of the main thread. Dropping it unanswered (its context
// went away, or the prompt let go of the answer) answers "cancelled", so the
// waiting worker never waits forever.
class PendingAnswer {
public:
    PendingAnswer() = default;
    PendingAnswer(const PendingAnswer&) = delete;
    PendingAnswer& operator=(const PendingAnswer&) = delete;
    ~PendingAnswer() { fulfil(std::nullopt); }

    std::future<std::optional<QString>> future() { return m_promise.get_future(); }

    void fulfil(std::optional<QString> secret) {
        std::call_once(m_answered, [this, &secret] { m_promise.set_value(std::move(secret)); });
    }

private:
    std::promise<std::optional<QString>> m_promise;
    std::once_flag m_answered;
};

// Lives on the main thread for one authentication and carries the PAM
// stack's questions from the worker to the prompt.
class PromptRelay : public QObject {
public:
    PromptRelay(QString reason, QObject* context, std::shared_ptr<PasswordPrompt> prompt)
        : m_reason(std::move(reason))
        , m_context(context)
        , m_prompt(std::move(prompt)) {}

    // Worker thread: blocks until the user answered on the main thread.
    std::optional<QString> askPassword(const QString& message) {
        auto pending = std::make_shared<PendingAnswer>();
        auto answer = pending->future();
        QMetaObject::invokeMethod(
            this, [this, message, pending] { show(message, pending); }, Qt::QueuedConnection);
        pending.reset();
        return answer.get();
    }

private:
    void show(const QString& message, const std::shared_ptr<PendingAnswer>& pending) {
        if (!m_context)
            return;
        m_prompt->askPassword(m_reason, message,
                              [pending](std::optional<QString> secret) { pending->fulfil(std::move(secret)); });
    }

    QString m_reason;
    QPointer<QObject> m_context;
    std::shared_ptr<PasswordPrompt> m_prompt;
};

// Deleted on its own thread once the worker is done with it.
using SharedRelay = std::shared_ptr<PromptRelay>;

SharedRelay makeRelay(const QString& reason, QObject* context, std::shared_ptr<PasswordPrompt> prompt) {
    return SharedRelay(new PromptRelay(reason, context, std::move(prompt)),
                       [](PromptRelay* relay) { relay->deleteLater(); });
}

void releaseReplies(pam_response* replies, int count) {
    for (int i = 0; i < count; ++i) {
        wipeSecret(replies[i].resp);
        std::free(replies[i].resp);
    }
    std::free(replies);
}

// Hands the secret to PAM in memory PAM frees; every other copy is wiped.
char* replyFor(QString& secret) {
    QByteArray bytes = secret.toUtf8();
    wipeSecret(secret);
    char* reply = strdup(bytes.constData());
    wipeSecret(bytes);
    return reply;
}

// Hidden questions (passwords) go to the prompt; a visible question has no
// place in the dialog and ends the conversation. Information and error texts
// are acknowledged with an empty reply.
int converse(int count, const pam_message** messages, pam_response** responses, void* data) {
    if (count <= 0)
        return PAM_CONV_ERR;
    auto* relay = static_cast<PromptRelay*>(data);
    auto* replies = static_cast<pam_response*>(std::calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
    if (!replies)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        const int style = messages[i]->msg_style;
        if (style == PAM_TEXT_INFO || style == PAM_ERROR_MSG)
            continue;
        std::optional<QString> secret;
        if (style == PAM_PROMPT_ECHO_OFF)
            secret = relay->askPassword(PamOwnerAuthenticator::displayedPrompt(QString::fromUtf8(messages[i]->msg)));
        if (!secret) {
            releaseReplies(replies, count);
            return PAM_CONV_ERR;
        }
        replies[i].resp = replyFor(*secret);
        if (!replies[i].resp) {
            releaseReplies(replies, count);
            return PAM_BUF_ERR;
        }
    }
    *responses = replies;
    return PAM_SUCCESS;
}

std::optional<QByteArray> currentUserName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return QByteArray(found->pw_name);
}

// Worker thread. libpam itself falls back to the "other" service when the
// configuration has no file for ours.
bool runPamAuthentication(PromptRelay* relay, const std::optional<QByteArray>& configurationDirectory) {
    const auto user = currentUserName();
    if (!user)
        return false;
    const pam_conv conversation{&converse, relay};
    pam_handle_t* handle = nullptr;
    const char* directory = configurationDirectory ? configurationDirectory->constData() : nullptr;
    if (pam_start_confdir(PamOwnerAuthenticator::serviceName, user->constData(), &conversation, directory, &handle) !=
        PAM_SUCCESS)
        return false;
    const int status = pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
    pam_end(handle, status);
    return status == PAM_SUCCESS;
}

} // namespace

// The modules ask in the language of the process's locale, mostly English:
// the usual question is shown in German, any other as it comes.
QString PamOwnerAuthenticator::displayedPrompt(const QString& pamPrompt) {
    const QString prompt = pamPrompt.trimmed();
    if (prompt.compare(QStringLiteral("Password:"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Passwort:");
    return prompt;
}

PamOwnerAuthenticator::PamOwnerAuthenticator(std::shared_ptr<PasswordPrompt> prompt,
                                             std::optional<QString> configurationDirectory)
    : m_prompt(std::move(prompt))
    , m_configurationDirectory(std::move(configurationDirectory)) {}

void PamOwnerAuthenticator::authenticate(const QString& reason, QObject* context, Callback done) {
    std::optional<QByteArray> directory;
    if (m_configurationDirectory)
        directory = QFile::encodeName(*m_configurationDirectory);
    auto relay = makeRelay(reason, context, m_prompt);
    auto* watcher = new QFutureWatcher<bool>(context);
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([relay = std::move(relay), directory = std::move(directory)] {
        return runPamAuthentication(relay.get(), directory);
    }));
}

} // namespace quillnest
