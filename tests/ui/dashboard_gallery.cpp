#include "dashboard_gallery.h"

#include "core/qt_convert.h"
#include "fixed_usage_source.h"
#include "sample_request.h"
#include "ui/approval_card_view.h"
#include "ui/dashboard_view.h"
#include "ui/deny_reason_prompt.h"
#include "ui/main_window.h"
#include "ui/session_detail_overlay.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>
#include <nlohmann/json.hpp>

namespace view_testing {
namespace {

using namespace quillnest;
using namespace std::chrono_literals;

ScannedSession session(int number, const char* directory, const char* title, bool isOpen, std::chrono::seconds idle,
                       const QDateTime& now) {
    ScannedSession scanned;
    scanned.id = "0F3C2A19-7B4E-4C1D-9A8B-00000000000" + std::to_string(number);
    scanned.transcriptPath = "/home/anna/.claude/projects/p/" + scanned.id + ".jsonl";
    if (directory)
        scanned.workingDirectory = directory;
    scanned.title = title;
    scanned.lastActivity =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(now.toMSecsSinceEpoch())) - idle;
    scanned.isOpen = isOpen;
    return scanned;
}

std::vector<SessionListing> listings(const QDateTime& now) {
    std::vector<SessionListing> shown{
        {session(1, "/home/anna/dev/quillnest", "Dashboard-Fenster bauen", true, 20s, now), 2, std::nullopt,
         QUrl(QStringLiteral("http://localhost:8080/projects/quillnest"))},
        {session(2, "/home/anna/dev/web-shop", "Checkout-Tests reparieren", true, 25min, now), 0, true},
        {session(3, "/home/anna/notes", "Reisekosten zusammenfassen", false, 26h, now), 0, false},
        {session(4, nullptr, "Ohne Verzeichnis", false, 6 * 24h, now)},
    };
    return shown;
}

std::vector<DashboardView::PendingRequest> pending(int count, const QDateTime& now) {
    const char* commands[] = {"make deploy", "rm -rf build", "git push --force", "npm install left-pad"};
    const char* risks[] = {"medium", "critical", "high", "low"};
    std::vector<DashboardView::PendingRequest> requests;
    for (int index = 0; index < count; ++index) {
        const nlohmann::json input = {{"command", commands[index % 4]}};
        auto request = sampleRequest("PreToolUse", "Bash", risks[index % 4], input.dump(), commands[index % 4]);
        request.createdAt = toTimestamp(now.addSecs(-40 - 90 * index));
        CDSession stored;
        stored.sessionId = "0F3C2A19-7B4E-4C1D-9A8B-000000000001";
        stored.deviceName = "werkbank";
        stored.workingDirectory = "/home/anna/dev/quillnest";
        stored.chatSummary = "Dashboard-Fenster bauen";
        requests.emplace_back(request, stored);
    }
    return requests;
}

std::vector<CDApprovalRequest> history(int count, const QDateTime& now) {
    const char* statuses[] = {"approved", "denied", "expired", "autoApproved"};
    std::vector<CDApprovalRequest> requests;
    for (int index = 0; index < count; ++index) {
        auto request = sampleRequest("PreToolUse", index % 3 ? "Edit" : "Bash", "medium",
                                     R"({"file_path":"/home/anna/dev/quillnest/app/ui/dashboard_view.cpp"})",
                                     index % 3 ? "app/ui/dashboard_view.cpp" : "ctest --output-on-failure");
        request.status = statuses[index % 4];
        request.respondedBy = "werkbank";
        request.createdAt = toTimestamp(now.addSecs(-600 * (index + 1)));
        requests.push_back(request);
    }
    return requests;
}

std::vector<TranscriptMessage> chat() {
    return {{"user", "Bau bitte das Dashboard mit den Sitzungen.", {}},
            {"assistant", "Ich lege zuerst die Zeilen der Sitzungen an und dann die Detailansicht.", {}},
            {"user", "Und Esc soll die Detailansicht schließen.", {}}};
}

} // namespace

void renderDashboard(const std::function<bool(QWidget&, const QString&)>& save, FixedUsageSource& usage,
                     const RelativeTimeText::Clock& clock) {
    const QDateTime now = clock();
    const auto window = [&](int requestCount, bool withSessions) {
        auto main = std::make_unique<MainWindow>(usage);
        // The window's own size, not what fits the small offscreen screen.
        main->setFixedSize(DashboardView::defaultWidth, DashboardView::defaultHeight);
        DashboardView& view = *main->dashboard();
        view.setClock(clock);
        view.setReduceMotion(true);
        view.setPendingRequests(pending(requestCount, now));
        view.setSessions(withSessions ? listings(now) : std::vector<SessionListing>{});
        return main;
    };
    save(*window(0, true), QStringLiteral("dashboard-no-requests"));
    save(*window(3, true), QStringLiteral("dashboard-3-requests"));
    save(*window(0, false), QStringLiteral("dashboard-no-sessions"));

    auto detailWindow = window(2, true);
    DashboardView& view = *detailWindow->dashboard();
    view.openSession(listings(now).front().session);
    view.detail()->setPendingRequests(pending(2, now));
    view.detail()->setHistory(history(30, now), std::nullopt);
    view.detail()->setMessages(chat());
    save(*detailWindow, QStringLiteral("dashboard-detail-30-stored-requests"));

    auto cleanupWindow = window(0, true);
    cleanupWindow->show();
    cleanupWindow->dashboard()->confirmCleanup();
    save(*cleanupWindow->dashboard()->cleanupDialog(), QStringLiteral("dashboard-cleanup-dialog"));

    auto promptWindow = window(1, true);
    promptWindow->show();
    promptWindow->dashboard()->pendingCards().front()->denyWithReasonButton()->click();
    auto* prompt = promptWindow->dashboard()->pendingCards().front()->findChild<DenyReasonPrompt*>();
    prompt->reasonField()->setText(QStringLiteral("Bitte erst auf einem Branch testen, nicht auf main"));
    save(*prompt, QStringLiteral("dashboard-deny-with-reason"));
}

} // namespace view_testing
