// Renders every view of the tray panel, the dashboard, the approval cards,
// the usage display, the settings and the onboarding with representative
// data into PNG files, offscreen:
//
//     view_gallery <output directory>
//
// The images are for looking at, not for comparing; the run fails only when
// a view cannot be rendered or a file cannot be written.
#include "core/qt_convert.h"
#include "dashboard_gallery.h"
#include "fixed_approval_source.h"
#include "fixed_usage_source.h"
#include "offscreen_platform.h"
#include "sample_request.h"
#include "ui/approval_card_view.h"
#include "ui/expandable_glass_card.h"
#include "ui/menu_bar_icon.h"
#include "ui/menu_bar_view.h"
#include "ui/onboarding_view.h"
#include "ui/password_dialog.h"
#include "ui/settings_view.h"
#include "ui/theme_color.h"
#include "ui/usage_gauge.h"
#include "ui/usage_section_view.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

using namespace quillnest;
using view_testing::sampleRequest;

// Every time shown is an offset from this moment, so the texts stay the same.
const QDateTime galleryNow = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);

RelativeTimeText::Clock galleryClock() {
    return [] {
        return galleryNow;
    };
}

class Gallery {
public:
    explicit Gallery(QDir directory)
        : m_directory(std::move(directory)) {}

    bool save(QWidget& widget, const QString& name) {
        widget.show();
        settleLayouts();
        widget.adjustSize();
        if (widget.hasHeightForWidth())
            widget.resize(widget.width(), widget.heightForWidth(widget.width()));
        QApplication::processEvents();
        const QImage image = widget.grab().toImage();
        const QString path = m_directory.filePath(name + QStringLiteral(".png"));
        if (image.isNull() || !image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            m_failed = true;
            return false;
        }
        ++m_written;
        return true;
    }

    bool saveImage(const QImage& image, const QString& name) {
        const QString path = m_directory.filePath(name + QStringLiteral(".png"));
        if (image.isNull() || !image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            m_failed = true;
            return false;
        }
        ++m_written;
        return true;
    }

    // A change deep inside a view reaches the outer layouts one posted event
    // per level.
    static void settleLayouts() {
        for (int level = 0; level < 8; ++level)
            QApplication::processEvents();
    }

    bool failed() const { return m_failed; }
    int written() const { return m_written; }

private:
    QDir m_directory;
    bool m_failed = false;
    int m_written = 0;
};

// Cards sit on the panel's background; a plain window of that colour frames them.
class Backdrop : public QWidget {
public:
    explicit Backdrop(QWidget* content, int width) {
        setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(14, 14, 14, 14);
        layout->addWidget(content);
        setFixedWidth(width);
    }
};

UsageLimit usageLimit(const char* kind, qint64 percent, UsageLimit::Severity severity, qint64 resetInSeconds) {
    UsageLimit limit;
    limit.kind = QLatin1String(kind);
    limit.percent = percent;
    limit.severity = severity;
    limit.resetsAt = galleryNow.addSecs(resetInSeconds);
    return limit;
}

QList<UsageLimit> representativeLimits() {
    return {usageLimit("session", 82, UsageLimit::Severity::warning, 2 * 3600 + 600),
            usageLimit("weekly_all", 41, UsageLimit::Severity::normal, 4 * 86400),
            usageLimit("weekly_scoped", 96, UsageLimit::Severity::exceeded, 30 * 3600)};
}

CDSession gallerySession(const std::string& id) {
    CDSession session;
    session.sessionId = id;
    session.deviceName = "werkbank";
    session.workingDirectory = "/home/anna/dev/quillnest";
    session.chatSummary = "Tray-Panel und Karten fertigstellen";
    session.setTranscriptSnippets({
        {"user", "Bitte die Karten im Panel noch einmal prüfen.", {}},
        {"assistant", "Ich sehe mir die Layout-Datei an und passe die Abstände an.", {}},
        {"user", "Und danach die Tests laufen lassen.", {}},
        {"assistant", "Ich starte jetzt die Tests mit ctest.", {}},
    });
    return session;
}

struct CardSample {
    const char* name;
    const char* eventType;
    const char* toolName;
    const char* riskLevel;
    nlohmann::json toolInput;
    const char* summary;
    // A stop's last message or an elicitation's question.
    const char* message = nullptr;
};

CDApprovalRequest requestOf(const CardSample& sample) {
    auto request =
        sampleRequest(sample.eventType, sample.toolName, sample.riskLevel, sample.toolInput.dump(), sample.summary);
    if (sample.message && request.eventType == "Stop")
        request.lastAssistantMessage = sample.message;
    if (sample.message && request.eventType == "Elicitation")
        request.elicitationMessage = sample.message;
    return request;
}

std::vector<CardSample> cardSamples() {
    std::string longOld;
    for (int line = 1; line <= 30; ++line)
        longOld += "    const int value" + std::to_string(line) + " = compute(" + std::to_string(line) + ");\n";
    return {
        {"pretooluse-bash-low", "PreToolUse", "Bash", "low", {{"command", "git status --short"}}, "git status --short"},
        {"pretooluse-bash-critical",
         "PreToolUse",
         "Bash",
         "critical",
         {{"command", "rm -rf build/ && sudo make install PREFIX=/usr/local"}},
         "rm -rf build/ && sudo make install PREFIX=/usr/local"},
        {"pretooluse-edit-medium",
         "PreToolUse",
         "Edit",
         "medium",
         {{"file_path", "/home/anna/dev/quillnest/app/ui/menu_bar_view.cpp"},
          {"old_string", longOld},
          {"new_string", "    const auto values = computeAll(30);\n"}},
         "/home/anna/dev/quillnest/app/ui/menu_bar_view.cpp"},
        {"pretooluse-write-high",
         "PreToolUse",
         "Write",
         "high",
         {{"file_path", "/etc/hosts"}, {"content", "127.0.0.1 localhost\n"}},
         "/etc/hosts"},
        {"pretooluse-webfetch-low",
         "PreToolUse",
         "WebFetch",
         "low",
         {{"url", "https://doc.qt.io/qt-6/qsystemtrayicon.html"}, {"prompt", "Wie zeige ich ein Popup?"}},
         "https://doc.qt.io/qt-6/qsystemtrayicon.html"},
        {"pretooluse-unknown-risk",
         "PreToolUse",
         "mcp__github__create_issue",
         "severe",
         {{"title", "Panel flackert"}},
         "Panel flackert"},
        {"permissionrequest-bash-high",
         "PermissionRequest",
         "Bash",
         "high",
         {{"command", "docker compose up -d"}},
         "docker compose up -d"},
        {"stop-low", "Stop", "Stop", "low", nlohmann::json::object(), "Stop",
         "Ich habe die Karten überarbeitet, die Tests laufen grün und die Galerie ist erzeugt.\n\nSoll ich noch die "
         "README ergänzen und die Bilder der Galerie verlinken?"},
        {"elicitation-medium", "Elicitation", "Elicitation: github", "medium", nlohmann::json::object(),
         "Elicitation: github",
         "Welches Repository soll für das neue Issue verwendet werden? Zur Auswahl stehen quillnest und "
         "quillnest-web."},
        {"exitplanmode-medium",
         "PreToolUse",
         "ExitPlanMode",
         "medium",
         {{"plan", "1. Tests\n2. Code"}},
         "Plan: erst die Tests, dann der Code"},
    };
}

void renderCards(Gallery& gallery) {
    int index = 0;
    for (const CardSample& sample : cardSamples()) {
        auto request = requestOf(sample);
        request.createdAt = toTimestamp(galleryNow.addSecs(-95));
        const CDSession session = gallerySession("gallery-" + std::to_string(index++));
        for (const auto& [styleName, style] : {std::pair{"compact", ApprovalCardView::Style::compact},
                                               std::pair{"regular", ApprovalCardView::Style::regular}}) {
            for (bool expanded : {false, true}) {
                auto* card = new ApprovalCardView(request, session, style, true);
                card->setClock(galleryClock());
                card->setExpanded(expanded);
                Backdrop backdrop(card, style == ApprovalCardView::Style::compact ? 380 : 560);
                gallery.save(backdrop, QStringLiteral("card-%1-%2-%3")
                                           .arg(QLatin1String(sample.name), QLatin1String(styleName),
                                                expanded ? QStringLiteral("expanded") : QStringLiteral("collapsed")));
            }
        }
    }
    for (const char* status : {"approved", "denied", "expired", "autoApproved"}) {
        auto request = sampleRequest("PreToolUse", "Bash", "medium", R"({"command":"npm test"})", "npm test");
        request.status = status;
        request.respondedBy = "werkbank";
        request.createdAt = toTimestamp(galleryNow.addSecs(-7200));
        auto* card = new ApprovalCardView(request, std::nullopt, ApprovalCardView::Style::regular, false);
        card->setClock(galleryClock());
        Backdrop backdrop(card, 560);
        gallery.save(backdrop, QStringLiteral("card-history-%1").arg(QLatin1String(status)));
    }
}

void renderPanels(Gallery& gallery, view_testing::FixedUsageSource& usage) {
    usage.set(representativeLimits(), {UsageStatus::Kind::ok, {}}, galleryNow.addSecs(-40));
    const auto panelWith = [&](int requestCount, bool hookEnabled, const QString& name) {
        view_testing::FixedApprovalSource approvals;
        approvals.setHookEnabled(hookEnabled);
        const std::vector<CardSample> samples = cardSamples();
        for (int index = 0; index < requestCount; ++index) {
            const CardSample& sample = samples[static_cast<std::size_t>(index) * 3 % samples.size()];
            auto request = requestOf(sample);
            request.createdAt = toTimestamp(galleryNow.addSecs(-30 - 70 * index));
            approvals.add(request, gallerySession("panel-" + std::to_string(index)));
        }
        MenuBarView panel(approvals, usage);
        panel.setClock(galleryClock());
        gallery.save(panel, name);
    };
    panelWith(0, true, QStringLiteral("panel-0-requests"));
    panelWith(1, true, QStringLiteral("panel-1-request"));
    panelWith(3, true, QStringLiteral("panel-3-requests"));
    panelWith(6, true, QStringLiteral("panel-6-requests-scrolling"));
    panelWith(0, false, QStringLiteral("panel-hook-paused"));
}

void renderUsage(Gallery& gallery) {
    using Kind = UsageStatus::Kind;
    const std::vector<std::pair<const char*, UsageStatus>> statuses{
        {"loading", {Kind::loading, {}}},
        {"ok", {Kind::ok, {}}},
        {"nocredentials", {Kind::noCredentials, {}}},
        {"accessdenied", {Kind::accessDenied, {}}},
        {"tokenexpired", {Kind::tokenExpired, {}}},
        {"error", UsageStatus::error(QStringLiteral("Zeitüberschreitung"))},
    };
    for (const auto& [name, status] : statuses) {
        for (bool withLimits : {true, false}) {
            view_testing::FixedUsageSource usage;
            usage.set(withLimits ? representativeLimits() : QList<UsageLimit>{}, status,
                      withLimits ? std::optional<QDateTime>(galleryNow.addSecs(-300)) : std::nullopt);
            if (withLimits)
                usage.togglePreferredMenuBarKind(QStringLiteral("weekly_all"));
            auto* section = new UsageSectionView(usage);
            section->setClock(galleryClock());
            Backdrop backdrop(section, 380);
            gallery.save(backdrop, QStringLiteral("usage-%1-%2")
                                       .arg(QLatin1String(name), withLimits ? QStringLiteral("with-limits")
                                                                            : QStringLiteral("without-limits")));
        }
    }

    view_testing::FixedUsageSource usage;
    usage.set(representativeLimits(), {Kind::ok, {}}, galleryNow);
    usage.togglePreferredMenuBarKind(QStringLiteral("session"));
    auto* gauges = new QWidget;
    auto* row = new QHBoxLayout(gauges);
    for (const UsageLimit& limit : usage.limits())
        row->addWidget(new UsageGauge(usage, limit));
    Backdrop backdrop(gauges, 300);
    gallery.save(backdrop, QStringLiteral("usage-gauges"));
}

void renderPasswordDialog(Gallery& gallery) {
    PasswordDialog dialog(QStringLiteral("Critical-Risk Aktion genehmigen: Bash \u2014 rm -rf build/ && sudo make "
                                         "install PREFIX=/usr/local"),
                          QStringLiteral("Passwort:"));
    gallery.save(dialog, QStringLiteral("password-dialog"));
}

void renderTrayIcons(Gallery& gallery) {
    const std::vector<std::pair<const char*, MenuBarIcon>> icons{
        {"pending-3", MenuBarIcon(3, 42)},
        {"pending-12", MenuBarIcon(12, std::nullopt)},
        {"usage-42", MenuBarIcon(0, 42)},
        {"usage-0", MenuBarIcon(0, 0)},
        {"shield-only", MenuBarIcon(0, std::nullopt)},
    };
    for (const auto& [name, icon] : icons) {
        for (const auto& [theme, background, foreground] :
             {std::tuple{"light", QColor(0xF2, 0xF2, 0xF2), QColor(0x20, 0x20, 0x20)},
              std::tuple{"dark", QColor(0x25, 0x25, 0x28), QColor(0xF0, 0xF0, 0xF0)}}) {
            const QPixmap pixmap = icon.pixmap(22, foreground, 2.0);
            QImage image(QSize(pixmap.width() + 24, pixmap.height() + 12), QImage::Format_ARGB32);
            image.fill(background);
            QPainter painter(&image);
            painter.drawPixmap(12, 6, pixmap);
            painter.end();
            gallery.saveImage(image, QStringLiteral("tray-%1-%2").arg(QLatin1String(name), QLatin1String(theme)));
        }
    }
}

SettingsValues gallerySettings() {
    SettingsValues values;
    auto& config = values.config.config;
    values.config.exists = true;
    config.autoApproveTools = {"Read", "Glob", "Grep", "Edit"};
    config.autoApproveMaxRisk = tandrel::RiskLevel::medium;
    config.alwaysAskPatterns = {"rm ", "sudo ", "git push", "npm publish"};
    config.alwaysAllowPatterns = {"git status", "ls", "  make test "};
    values.configPath = QStringLiteral("/home/you/.claude-tandrel/config.json");
    values.installation.hookInstalled = true;
    values.installation.directoriesReady = true;
    values.launchAtLogin = true;
    return values;
}

void saveSettings(Gallery& gallery, const SettingsValues& values, int openSection, const QString& name) {
    SettingsView view;
    view.setFixedWidth(540);
    view.setValues(values);
    for (int index = 0; index < view.sections().size(); ++index)
        view.sections()[index]->setExpanded(openSection < 0 || index == openSection);
    gallery.save(view, name);
}

// The settings with every section open, each section open on its own, and
// the states worth seeing: a hook to update with events missing, iTerm2
// chosen where there is none, a file with a wrong value and a damaged one.
void renderSettings(Gallery& gallery) {
    const auto values = gallerySettings();
    saveSettings(gallery, values, -1, QStringLiteral("settings-all-open"));
    const QStringList sections = {QStringLiteral("tools"), QStringLiteral("patterns"), QStringLiteral("terminal"),
                                  QStringLiteral("hook-status")};
    for (int index = 0; index < sections.size(); ++index)
        saveSettings(gallery, values, index, QStringLiteral("settings-%1").arg(sections[index]));

    auto troubled = values;
    troubled.installation.hookOutdated = true;
    troubled.installation.missingEvents = {"Elicitation"};
    troubled.config.config.requireBiometricForCritical = false;
    troubled.preferredTerminal = QStringLiteral("iterm");
    troubled.doctorReport = DoctorReport{{DoctorIssue::eventsNotRegistered({"Elicitation"})}, {}, {}};
    troubled.doctorReport->reasons[DoctorIssue::Case::eventsNotRegistered] =
        "/home/you/.claude/settings.json hat unter „hooks“/„Elicitation“ einen Wert, der kein Array ist; die Datei "
        "bleibt unverändert";
    troubled.config.invalidKeys = {"approvalTimeoutSeconds"};
    saveSettings(gallery, troubled, -1, QStringLiteral("settings-problems"));

    auto damaged = values;
    damaged.config = {};
    damaged.config.exists = true;
    damaged.config.damaged = true;
    saveSettings(gallery, damaged, 0, QStringLiteral("settings-damaged-config"));
}

void saveOnboarding(Gallery& gallery, const InstallationStatus& status, const std::optional<DoctorReport>& report,
                    const QString& name) {
    OnboardingView view;
    view.resize(640, 520);
    view.setStatus(status, report);
    view.show();
    Gallery::settleLayouts();
    gallery.saveImage(view.grab().toImage(), name);
}

void renderOnboarding(Gallery& gallery) {
    InstallationStatus nothing;
    nothing.missingEvents = {"PreToolUse", "PermissionRequest", "Stop", "Elicitation"};
    saveOnboarding(gallery, nothing, std::nullopt, QStringLiteral("onboarding-nothing-ready"));

    InstallationStatus threeOfFour;
    threeOfFour.hookInstalled = true;
    threeOfFour.hookOutdated = true;
    threeOfFour.directoriesReady = true;
    threeOfFour.missingEvents = {"Elicitation"};
    saveOnboarding(gallery, threeOfFour, std::nullopt, QStringLiteral("onboarding-three-of-four-events"));

    DoctorReport refused{{DoctorIssue::eventsNotRegistered({"Elicitation"})}, {}, {}};
    refused.reasons[DoctorIssue::Case::eventsNotRegistered] =
        "/home/you/.claude/settings.json ist kein gültiges JSON; die Datei bleibt unverändert";
    saveOnboarding(gallery, threeOfFour, refused, QStringLiteral("onboarding-setup-refused"));

    InstallationStatus ready;
    ready.hookInstalled = true;
    ready.directoriesReady = true;
    saveOnboarding(gallery, ready, std::nullopt, QStringLiteral("onboarding-all-ready"));
}

} // namespace

int main(int argc, char** argv) {
    const QTemporaryDir runtimeDirectory;
    testing_support::useOffscreenPlatform(runtimeDirectory);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillnest"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: view_gallery <output directory>\n");
        return 64;
    }
    const QDir directory(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(directory.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    Gallery gallery(directory);
    renderCards(gallery);
    view_testing::FixedUsageSource usage;
    renderPanels(gallery, usage);
    renderUsage(gallery);
    renderPasswordDialog(gallery);
    renderTrayIcons(gallery);
    renderSettings(gallery);
    renderOnboarding(gallery);
    view_testing::renderDashboard(
        [&gallery](QWidget& widget, const QString& name) { return gallery.save(widget, name); }, usage, galleryClock());
    std::printf("%d images in %s\n", gallery.written(), qPrintable(directory.absolutePath()));
    return gallery.failed() ? 1 : 0;
}
