#include "agent_process.h"
#include "cloud_test_support.h"
#include "fixed_usage_source.h"
#include "hook_process.h"
#include "platform/linux_terminal_launcher.h"
#include "platform/workspace.h"
#include "state/app_state.h"
#include "temporary_home.h"
#include "ui/approval_card_view.h"
#include "ui/approval_source.h"
#include "ui/dashboard_controller.h"
#include "ui/deny_reason_prompt.h"
#include "ui/menu_bar_view.h"
#include "ui/session_detail_overlay.h"
#include "ui/session_row.h"

#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quillnest {
namespace {

using cloud_testing::processEventsUntil;
using testing_support::readTextFile;
using testing_support::writeTextFile;

const std::string sessionId = "0F3C2A19-7B4E-4C1D-9A8B-123456789ABC";

// What the dashboard asked of the desktop.
class RecordingWorkspace final : public Workspace {
public:
    void openUrl(const QUrl& url) override { openedUrls << url; }
    void revealFile(const std::filesystem::path& file) override { revealedFiles.push_back(file); }
    void copyText(const QString& text) override { copiedTexts << text; }

    QList<QUrl> openedUrls;
    std::vector<std::filesystem::path> revealedFiles;
    QStringList copiedTexts;
};

void writeExecutable(const std::filesystem::path& file, const std::string& text) {
    writeTextFile(file, text);
    std::filesystem::permissions(file, std::filesystem::perms(0755));
}

// The dashboard on the real application state, store, hook, scanner and
// terminal launcher, in a HOME of its own; the desktop is recorded.
class DashboardControllerTest : public testing::Test {
protected:
    DashboardControllerTest() {
        writeExecutable(terminal, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/terminal-call.tmp\"\n"
                                  "mv \"$HOME/terminal-call.tmp\" \"$HOME/terminal-call\"\n");
        qputenv("TERMINAL", QByteArray::fromStdString(terminal.string()));
        tandrel::TandrelConfig config;
        config.pollIntervalMs = 20;
        config.save(ipc.configFile());
    }
    ~DashboardControllerTest() override { qunsetenv("TERMINAL"); }

    AppState::Dependencies dependencies() {
        AppState::Dependencies dependencies;
        dependencies.ipc = ipc;
        dependencies.modelContext = store.get();
        dependencies.terminalLauncher = std::make_shared<LinuxTerminalLauncher>();
        dependencies.hostName = "werkbank";
        return dependencies;
    }

    // A transcript of the session whose agent works in directory.
    std::filesystem::path writeTranscript(const std::filesystem::path& directory) {
        const auto file = home.path() / ".claude/projects/-work-app" / (sessionId + ".jsonl");
        nlohmann::json line = {{"type", "user"},
                               {"cwd", directory.string()},
                               {"message", {{"role", "user"}, {"content", "Tests reparieren"}}}};
        std::string text;
        // Ten messages: more than the chat shows, and above the scanner's lower size limit.
        for (int index = 0; index < 10; ++index)
            text += line.dump() + "\n";
        writeTextFile(file, text);
        return file;
    }

    SessionRow* waitForRow() {
        EXPECT_TRUE(processEventsUntil([this] { return view.sessionRows().size() == 1; }));
        return view.sessionRows().empty() ? nullptr : view.sessionRows().front();
    }

    void trigger(SessionRow& row, const QString& text) {
        QMenu* menu = row.buildContextMenu();
        for (QAction* action : menu->actions())
            if (action->text() == text) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no menu entry " << text.toStdString();
    }

    std::string terminalCall() const {
        const auto file = home.path() / "terminal-call";
        EXPECT_TRUE(processEventsUntil([&file] { return std::filesystem::exists(file); }));
        return readTextFile(file);
    }

    testing_support::TemporaryHome home;
    const std::filesystem::path terminal = home.path() / "bin/fake-terminal";
    tandrel::FileIPC ipc;
    std::unique_ptr<Store> store = Store::openInMemory();
    AppState state{dependencies()};
    view_testing::FixedUsageSource usage;
    RecordingWorkspace workspace;
    DashboardView view{usage};
    DashboardController controller{view, state, usage, workspace};
};

TEST_F(DashboardControllerTest, ScansWhileShownAndRefreshesUsageEachTimeItAppears) {
    writeTranscript("/work/app");
    EXPECT_FALSE(controller.isScanLoopRunning());
    EXPECT_EQ(usage.staleRefreshCount, 0);

    view.show();
    EXPECT_TRUE(controller.isScanLoopRunning());
    EXPECT_EQ(usage.staleRefreshCount, 1);
    ASSERT_NE(waitForRow(), nullptr);

    view.hide();
    EXPECT_FALSE(controller.isScanLoopRunning());
    view.show();
    EXPECT_TRUE(controller.isScanLoopRunning());
    EXPECT_EQ(usage.staleRefreshCount, 2);
}

TEST_F(DashboardControllerTest, MenuActionsReachTheApplicationStateTheTerminalAndTheDesktop) {
    const auto transcript = writeTranscript("/work/app");
    view.show();
    SessionRow* row = waitForRow();
    ASSERT_NE(row, nullptr);

    trigger(*row, QStringLiteral("Stumm"));
    EXPECT_EQ(state.sessionOverrides(), (std::map<std::string, bool>{{sessionId, false}}));
    EXPECT_EQ(tandrel::TandrelConfig::load(ipc.configFile()).sessionOverrides.at(sessionId), false);
    ASSERT_TRUE(processEventsUntil(
        [this] { return !view.sessionRows().empty() && view.sessionRows().front()->listing().hookOverride == false; }));

    trigger(*view.sessionRows().front(), QStringLiteral("Session-ID kopieren"));
    trigger(*view.sessionRows().front(), QStringLiteral("Transcript im Finder zeigen"));
    trigger(*view.sessionRows().front(), QStringLiteral("Im Terminal fortsetzen"));
    EXPECT_EQ(workspace.copiedTexts, QStringList{QString::fromStdString(sessionId)});
    EXPECT_EQ(workspace.revealedFiles, std::vector<std::filesystem::path>{transcript});
    const auto script = ipc.baseDirectory() / "resume" / "resume-app-0F3C2A19.command";
    EXPECT_EQ(terminalCall(), "-e\n" + script.string() + "\n");
    EXPECT_NE(readTextFile(script).find("claude --resume '" + sessionId + "'"), std::string::npos);

    trigger(*view.sessionRows().front(), QStringLiteral("Automatisch (globaler Schalter)"));
    EXPECT_TRUE(state.sessionOverrides().empty());
}

TEST_F(DashboardControllerTest, ARunningAgentWhoseTerminalCannotBeFoundIsSaidInTheWindow) {
    const auto directory = home.path() / "work/app";
    std::filesystem::create_directories(directory);
    writeTranscript(directory);
    const testing_support::AgentProcess agent(home.path() / "bin", "claude", directory,
                                              testing_support::AgentProcess::Terminal::pseudoTerminal);
    view.show();
    SessionRow* row = waitForRow();
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->terminalButton(), nullptr);

    row->terminalButton()->click();

    EXPECT_TRUE(processEventsUntil([this] { return !view.noticeText().isEmpty(); }));
    EXPECT_EQ(view.noticeText(), QStringLiteral("Terminal-Tab nicht gefunden"));
}

TEST_F(DashboardControllerTest, TheDetailShowsTheSessionsStoredRequestsAndChat) {
    writeTranscript("/work/app");
    CDSession stored;
    stored.sessionId = sessionId;
    stored.deviceName = "werkbank";
    store->insert(stored);
    for (int index = 0; index < 3; ++index) {
        CDApprovalRequest request;
        request.requestId = tandrel::Uuid::generate();
        request.session = stored.persistentId;
        request.eventType = "PreToolUse";
        request.toolName = "Bash";
        request.summaryText = "echo " + std::to_string(index);
        request.status = "approved";
        request.createdAt = tandrel::currentTime();
        store->insert(request);
    }
    view.setReduceMotion(true);
    view.show();
    SessionRow* row = waitForRow();
    ASSERT_NE(row, nullptr);

    view.openSession(row->listing().session);
    SessionDetailOverlay* detail = view.detail();
    ASSERT_NE(detail, nullptr);

    ASSERT_EQ(detail->historyCards().size(), 3);
    EXPECT_EQ(detail->historyCards().front()->request().summaryText, "echo 2");
    EXPECT_TRUE(
        processEventsUntil([detail] { return !detail->findChildren<QWidget*>(QStringLiteral("chatBubble")).empty(); }));
    EXPECT_EQ(detail->findChildren<QWidget*>(QStringLiteral("chatBubble")).size(),
              static_cast<qsizetype>(DashboardController::chatMessageCount));
}

TEST_F(DashboardControllerTest, CleanupRemovesOnlySessionsWithoutOpenRequests) {
    CDSession done;
    done.sessionId = "done";
    done.deviceName = "werkbank";
    store->insert(done);
    view.show();

    view.confirmCleanup();
    view.cleanupDialog()->findChild<QPushButton*>(QStringLiteral("cleanupConfirmButton"))->click();

    EXPECT_FALSE(store->fetchSession("done"));
}

std::string bashEvent(const std::string& command) {
    return R"({"session_id": "session-1", "hook_event_name": "PreToolUse", "cwd": "/work/demo",
               "tool_name": "Bash", "tool_input": {"command": ")" +
           command + R"("}})";
}

// Where a card with actions is shown: the dashboard and the tray panel.
enum class Host { dashboard, panel };

class DenyWithReasonTest : public DashboardControllerTest, public testing::WithParamInterface<Host> {
protected:
    QList<ApprovalCardView*> cards() const {
        return GetParam() == Host::dashboard ? view.pendingCards() : panel.cards();
    }

    AppStateApprovalSource approvals{state};
    MenuBarView panel{approvals, usage};
};

TEST_P(DenyWithReasonTest, TheHookTellsTheAgentTheUsersReason) {
    view.show();
    hook_testing::HookProcess hook(bashEvent("make deploy"), home.path());
    ASSERT_TRUE(processEventsUntil([this] { return cards().size() == 1; }));
    QToolButton* ask = cards().front()->denyWithReasonButton();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->accessibleName(), QStringLiteral("Ablehnen mit Begründung …"));

    ask->click();
    auto* prompt = cards().front()->findChild<DenyReasonPrompt*>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(prompt->denyButton()->isEnabled());
    prompt->reasonField()->setText(QStringLiteral("  Bitte zuerst die Tests laufen lassen  "));
    prompt->denyButton()->click();
    const auto result = hook.wait();

    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.standardError, "Bitte zuerst die Tests laufen lassen\n");
    EXPECT_TRUE(state.pendingRequests().empty());
}

INSTANTIATE_TEST_SUITE_P(Hosts, DenyWithReasonTest, testing::Values(Host::dashboard, Host::panel),
                         [](const auto& info) { return info.param == Host::dashboard ? "dashboard" : "panel"; });

} // namespace
} // namespace quillnest
