// Requests arrive, are decided, withdrawn and looked at while the tray panel
// is open and the accessibility bridge reports every change to a screen
// reader:
//
//     panel_accessibility_loop [rounds]
//
// Run it on a real display with the accessibility bus on (see
// panel_accessibility_loop.sh). The list's scroll bar comes and goes as cards
// arrive, expand and leave, and the screen reader asks for parts that may be
// gone by then; a part answered from beyond the end of a list, or a widget the
// bridge still reaches after it was deleted, ends the run with a crash, under
// AddressSanitizer with a report. The program itself fails when the bridge is
// off or the panel stops following the requests.
#include "core/store.h"
#include "fixed_usage_source.h"
#include "state/app_state.h"
#include "tandrel/file_ipc.h"
#include "tandrel/risk_level.h"
#include "ui/approval_card_view.h"
#include "ui/approval_source.h"
#include "ui/menu_bar_view.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using namespace quillnest;

constexpr int defaultRounds = 40;

bool processEventsUntil(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(std::chrono::seconds(20));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Three requests of one session, the way three hooks write them: each new
// one changes the session the earlier cards show.
std::vector<tandrel::ToolApprovalRequest> arrivals(int round) {
    const auto now = tandrel::currentTime();
    tandrel::ToolApprovalRequest bash;
    bash.id = tandrel::Uuid::generate();
    bash.sessionId = "loop-session";
    bash.toolName = "Bash";
    bash.toolInput = {{"command", "make step" + std::to_string(round)}};
    bash.workingDirectory = "/work/loop";
    bash.riskLevel = tandrel::RiskLevel::medium;
    bash.createdAt = now;

    auto stop = bash;
    stop.id = tandrel::Uuid::generate();
    stop.eventType = tandrel::HookEventType::stop;
    stop.toolName = "Stop";
    stop.toolInput = {};
    stop.lastAssistantMessage = "Runde " + std::to_string(round) + " erledigt.\nWeiter?";

    auto question = stop;
    question.id = tandrel::Uuid::generate();
    question.eventType = tandrel::HookEventType::elicitation;
    question.toolName = "Elicitation: loop";
    question.lastAssistantMessage.reset();
    question.elicitationMessage = "Welche Farbe?";
    return {bash, stop, question};
}

ApprovalCardView* cardOf(MenuBarView& panel, const tandrel::Uuid& requestId) {
    for (ApprovalCardView* card : panel.cards())
        if (card->request().requestId == requestId)
            return card;
    return nullptr;
}

class Loop {
public:
    Loop(AppState& state, MenuBarView& panel, const tandrel::FileIPC& ipc)
        : m_state(state)
        , m_panel(panel)
        , m_ipc(ipc) {}

    // One round: three arrivals one after the other, then a card expanded, one
    // approved and one denied by their buttons, one withdrawn by its hook.
    bool runRound(int round) {
        const auto requests = arrivals(round);
        for (std::size_t shown = 0; shown < requests.size(); ++shown) {
            m_ipc.writePendingRequest(requests[shown]);
            if (!processEventsUntil([&] { return m_panel.cards().size() == static_cast<qsizetype>(shown + 1); }))
                return fail(round, "an arriving request got no card");
        }
        QTest::mouseClick(cardOf(m_panel, requests[0].id)->header(), Qt::LeftButton);
        QTest::mouseClick(cardOf(m_panel, requests[0].id)->greenButton(), Qt::LeftButton);
        QTest::mouseClick(cardOf(m_panel, requests[1].id)->greenButton(), Qt::LeftButton);
        std::filesystem::remove(m_ipc.pendingFile(requests[2].id));
        if (!processEventsUntil([&] { return m_panel.cards().isEmpty() && m_state.pendingRequests().empty(); }))
            return fail(round, "a decided or withdrawn request kept its card");
        return true;
    }

private:
    static bool fail(int round, const char* what) {
        std::fprintf(stderr, "round %d: %s\n", round, what);
        return false;
    }

    AppState& m_state;
    MenuBarView& m_panel;
    const tandrel::FileIPC& m_ipc;
};

} // namespace

int main(int argc, char** argv) {
    const QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillnest"));
    const int rounds = argc > 1 ? std::atoi(argv[1]) : defaultRounds;

    const tandrel::FileIPC ipc(home.path().toStdString() + "/.claude-tandrel");
    auto store = Store::openInMemory();
    AppState::Dependencies dependencies;
    dependencies.ipc = ipc;
    dependencies.modelContext = store.get();
    // No cloud database: remote approval is off.
    dependencies.hostName = "werkbank";
    // The poll refreshes the list as well; often, so that it meets the arrivals.
    dependencies.pollInterval = std::chrono::milliseconds(20);
    AppState state(std::move(dependencies));
    AppStateApprovalSource approvals(state);
    view_testing::FixedUsageSource usage;
    MenuBarView panel(approvals, usage);
    panel.showBeside(QRect());
    if (!QTest::qWaitForWindowExposed(&panel)) {
        std::fprintf(stderr, "the panel was never shown\n");
        return 1;
    }
    if (!QAccessible::isActive()) {
        std::fprintf(stderr, "the accessibility bridge is off: run on a display with the accessibility bus\n");
        return 1;
    }

    Loop loop(state, panel, ipc);
    for (int round = 0; round < rounds; ++round) {
        if (!loop.runRound(round))
            return 1;
    }
    std::printf("%d rounds with the accessibility bridge on\n", rounds);
    return 0;
}
