#include "ui/settings_view.h"

#include "core/qt_convert.h"
#include "ui/expandable_glass_card.h"
#include "ui/pattern_list_editor.h"
#include "ui/segmented_picker.h"
#include "ui/setup_texts.h"
#include "ui/status_row.h"
#include "ui/theme_color.h"
#include "ui/toggle_switch.h"
#include "ui/tool_summary_view.h"
#include "ui/view_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace quillnest {
namespace {

const StatusRow::Icons statusIcons{QStringLiteral("checkmark.circle.fill"),
                                   QStringLiteral("exclamationmark.triangle.fill")};

// The timeout as the field shows it: truncated to whole seconds and kept in
// the field's range.
int shownSeconds(double seconds) {
    constexpr double largest = std::numeric_limits<int>::max();
    if (!(seconds > 0))
        return 0;
    return seconds >= largest ? std::numeric_limits<int>::max() : static_cast<int>(std::trunc(seconds));
}

QHBoxLayout* labelledRow(QWidget* label, QWidget* control) {
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addStretch();
    row->addWidget(control);
    return row;
}

} // namespace

const QStringList& SettingsView::allTools() {
    static const QStringList tools = {QStringLiteral("Read"),  QStringLiteral("Glob"),     QStringLiteral("Grep"),
                                      QStringLiteral("Edit"),  QStringLiteral("Write"),    QStringLiteral("Bash"),
                                      QStringLiteral("Agent"), QStringLiteral("WebFetch"), QStringLiteral("WebSearch")};
    return tools;
}

SettingsView::SettingsView(QWidget* parent)
    : QWidget(parent)
    , m_configProblem(makeTextLabel({}, font(), themeColor(ThemeColor::red), this)) {
    setObjectName(QStringLiteral("settingsView"));
    setAccessibleName(QStringLiteral("Einstellungen"));
    m_configProblem->setObjectName(QStringLiteral("configProblem"));
    m_configProblem->setWordWrap(true);
    m_configProblem->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(m_configProblem);
    layout->addWidget(buildLaunchRow());
    addSection(QStringLiteral("Auto-Approve Tools"), QStringLiteral("checkmark.shield"), buildToolsSection());
    addSection(QStringLiteral("Befehlsmuster"), QStringLiteral("terminal"), buildPatternsSection());
    addSection(QStringLiteral("Terminal"), QStringLiteral("apple.terminal"), buildTerminalSection());
    addSection(QStringLiteral("Hook-Status"), QStringLiteral("shield.checkered"), buildHookStatusSection());
    for (auto* section : m_sections)
        layout->addWidget(section);
    layout->addStretch();
}

void SettingsView::addSection(const QString& title, const QString& iconName, QWidget* content) {
    m_sections << new ExpandableGlassCard(title, iconName, content, true, this);
}

QWidget* SettingsView::buildLaunchRow() {
    auto* row = new QWidget(this);
    const QString title = QStringLiteral("Beim Anmelden starten");
    m_launchAtLogin = new ToggleSwitch(row);
    m_launchAtLogin->setObjectName(QStringLiteral("launchAtLogin"));
    m_launchAtLogin->setAccessibleName(title);
    connect(m_launchAtLogin, &ToggleSwitch::clicked, this, &SettingsView::launchAtLoginChanged);
    auto* layout = labelledRow(makeTextLabel(title, font(), themeColor(ThemeColor::primary), row), m_launchAtLogin);
    layout->setContentsMargins(12, 0, 12, 0);
    row->setLayout(layout);
    return row;
}

QWidget* SettingsView::buildToolsSection() {
    auto* section = new QWidget(this);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const auto& tool : allTools()) {
        auto* toggle = new ToggleSwitch(section);
        toggle->setAccessibleName(tool);
        connect(toggle, &ToggleSwitch::clicked, this,
                [this, tool](bool on) { emit toolAutoApprovalChanged(tool, on); });
        m_toolSwitches.insert(tool, toggle);
        auto* row = new QHBoxLayout;
        auto* icon = makeIconLabel(ToolSummaryView::icon(tool), themeColor(ThemeColor::secondary), font(), section);
        icon->setFixedWidth(24);
        row->addWidget(icon);
        row->addLayout(labelledRow(makeTextLabel(tool, font(), themeColor(ThemeColor::primary), section), toggle), 1);
        layout->addLayout(row);
    }
    m_riskPicker = new SegmentedPicker(QStringLiteral("Max. Auto-Approve Risiko"),
                                       {{QStringLiteral("Low"), QStringLiteral("low")},
                                        {QStringLiteral("Medium"), QStringLiteral("medium")},
                                        {QStringLiteral("High"), QStringLiteral("high")}},
                                       section);
    m_riskPicker->setObjectName(QStringLiteral("riskPicker"));
    connect(m_riskPicker, &SegmentedPicker::chosen, this,
            [this](const QString& raw) { emit maxRiskChosen(*tandrel::riskLevelFromRaw(raw.toStdString())); });
    layout->addLayout(labelledRow(
        makeTextLabel(QStringLiteral("Max. Auto-Approve Risiko"), font(), themeColor(ThemeColor::primary), section),
        m_riskPicker));
    m_configEditors << section;
    return section;
}

QWidget* SettingsView::buildPatternsSection() {
    auto* section = new QWidget(this);
    m_askList = makePatternList(PatternList::alwaysAsk, QStringLiteral("Immer fragen"), themeColor(ThemeColor::orange),
                                QStringLiteral("z.B. rm, docker, npm publish"), section);
    m_allowList = makePatternList(PatternList::alwaysAllow, QStringLiteral("Immer erlauben"),
                                  themeColor(ThemeColor::green), QStringLiteral("z.B. git status, ls, echo"), section);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(m_askList);
    layout->addWidget(m_allowList);
    m_configEditors << section;
    return section;
}

PatternListEditor* SettingsView::makePatternList(PatternList list, const QString& caption, const QColor& colour,
                                                 const QString& placeholder, QWidget* parent) {
    auto* editor = new PatternListEditor(caption, colour, placeholder, parent);
    connect(editor, &PatternListEditor::addRequested, this,
            [this, list](const QString& pattern) { emit patternAdded(list, pattern); });
    connect(editor, &PatternListEditor::removeRequested, this,
            [this, list](const QString& pattern) { emit patternRemoved(list, pattern); });
    return editor;
}

PatternListEditor* SettingsView::patternList(PatternList list) const {
    return list == PatternList::alwaysAsk ? m_askList : m_allowList;
}

QWidget* SettingsView::buildTerminalSection() {
    auto* section = new QWidget(this);
    m_terminalPicker = new SegmentedPicker(QStringLiteral("Resume öffnen in"),
                                           {{QStringLiteral("Automatisch"), QStringLiteral("automatic")},
                                            {QStringLiteral("Terminal"), QStringLiteral("terminal")},
                                            {QStringLiteral("iTerm2"), QStringLiteral("iterm")}},
                                           section);
    m_terminalPicker->setObjectName(QStringLiteral("terminalPicker"));
    m_terminalPicker->setFixedWidth(280);
    connect(m_terminalPicker, &SegmentedPicker::chosen, this, &SettingsView::terminalChosen);
    m_terminalCaption = makeTextLabel({}, captionFont(font()), themeColor(ThemeColor::secondary), section);
    m_terminalCaption->setObjectName(QStringLiteral("terminalCaption"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(
        labelledRow(makeTextLabel(QStringLiteral("Resume öffnen in"), font(), themeColor(ThemeColor::primary), section),
                    m_terminalPicker));
    layout->addWidget(m_terminalCaption);
    return section;
}

QWidget* SettingsView::buildHookStatusSection() {
    auto* section = new QWidget(this);
    m_binaryRow = new StatusRow(QStringLiteral("Binary"), statusIcons, section);
    m_binaryRow->setObjectName(QStringLiteral("binaryRow"));
    m_claudeRow = new StatusRow(QStringLiteral("Claude Code"), statusIcons, section);
    m_claudeRow->setObjectName(QStringLiteral("claudeRow"));
    m_biometricRow = new StatusRow(QStringLiteral("Biometrie"), statusIcons, section);
    m_biometricRow->setObjectName(QStringLiteral("biometricRow"));

    auto* repair = new QPushButton(QStringLiteral("Reparieren"), section);
    repair->setObjectName(QStringLiteral("repair"));
    repair->setAccessibleName(repair->text());
    connect(repair, &QPushButton::clicked, this, &SettingsView::repairRequested);
    auto* uninstall = new QPushButton(QStringLiteral("Deinstallieren"), section);
    uninstall->setObjectName(QStringLiteral("uninstall"));
    uninstall->setAccessibleName(uninstall->text());
    setTextColour(uninstall, themeColor(ThemeColor::red));
    uninstall->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(themeColor(ThemeColor::red).name()));
    connect(uninstall, &QPushButton::clicked, this, &SettingsView::uninstallRequested);
    m_repairMessage = makeTextLabel({}, captionFont(font()), themeColor(ThemeColor::red), section);
    m_repairMessage->setObjectName(QStringLiteral("repairMessage"));
    m_repairMessage->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(repair);
    buttons->addWidget(uninstall);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_binaryRow);
    layout->addWidget(m_claudeRow);
    layout->addWidget(m_biometricRow);
    layout->addWidget(buildTimeoutRow(section));
    layout->addLayout(buttons);
    layout->addWidget(m_repairMessage);
    return section;
}

QWidget* SettingsView::buildTimeoutRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    m_timeout = new QSpinBox(row);
    m_timeout->setObjectName(QStringLiteral("timeout"));
    m_timeout->setAccessibleName(QStringLiteral("Timeout in Sekunden"));
    m_timeout->setRange(0, std::numeric_limits<int>::max());
    m_timeout->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_timeout->setGroupSeparatorShown(true);
    m_timeout->setAlignment(Qt::AlignRight);
    m_timeout->setMinimumWidth(90);
    m_timeout->setStyleSheet(QStringLiteral("QSpinBox { border-radius: 6px; padding: 2px 6px; }"));
    connect(m_timeout, &QSpinBox::editingFinished, this, &SettingsView::commitTimeout);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeTextLabel(QStringLiteral("Timeout"), font(), themeColor(ThemeColor::primary), row));
    layout->addStretch();
    layout->addWidget(m_timeout);
    layout->addWidget(makeTextLabel(QStringLiteral("Sek."), font(), themeColor(ThemeColor::secondary), row));
    m_configEditors << row;
    return row;
}

void SettingsView::commitTimeout() {
    // Leaving the field unchanged is no change to write.
    if (m_timeout->value() != m_shownTimeout)
        emit timeoutEntered(m_timeout->value());
}

void SettingsView::setValues(const SettingsValues& values) {
    const auto& config = values.config.config;
    showConfigProblem(values);
    m_launchAtLogin->setChecked(values.launchAtLogin);
    for (auto tool = m_toolSwitches.cbegin(); tool != m_toolSwitches.cend(); ++tool)
        tool.value()->setChecked(std::find(config.autoApproveTools.begin(), config.autoApproveTools.end(),
                                           tool.key().toStdString()) != config.autoApproveTools.end());
    m_riskPicker->setValue(toQString(tandrel::rawValue(config.autoApproveMaxRisk)));
    m_askList->setPatterns(config.alwaysAskPatterns);
    m_allowList->setPatterns(config.alwaysAllowPatterns);
    showTerminal(values);
    showHookStatus(values);
}

void SettingsView::showConfigProblem(const SettingsValues& values) {
    const auto& contents = values.config;
    QString problem;
    if (contents.damaged)
        problem = QStringLiteral("config.json ist beschädigt (kein JSON-Objekt) und bleibt unverändert, "
                                 "bis es repariert ist: %1")
                      .arg(values.configPath);
    else if (!contents.invalidKeys.empty())
        problem = QStringLiteral("config.json enthält ungültige Werte (%1); tandrel-hook verwendet deshalb für alle "
                                 "Einstellungen die Standardwerte: %2")
                      .arg(joinedNames(contents.invalidKeys), values.configPath);
    m_configProblem->setText(problem);
    m_configProblem->setAccessibleName(problem);
    m_configProblem->setVisible(!problem.isEmpty());
    for (auto* editor : m_configEditors)
        editor->setEnabled(!contents.damaged);
}

void SettingsView::showTerminal(const SettingsValues& values) {
    m_terminalPicker->setValue(values.preferredTerminal);
    m_terminalCaption->setText(
        resumeTerminalCaption(values.preferredTerminal, values.iTermInstalled, values.terminalName));
}

void SettingsView::showHookStatus(const SettingsValues& values) {
    const auto& installation = values.installation;
    m_binaryRow->setStatus(installation.hookInstalled && !installation.hookOutdated,
                           installation.hookOutdated ? QStringLiteral("Update verfügbar") : QString());
    m_claudeRow->setStatus(installation.eventsRegistered());
    m_biometricRow->setStatus(values.config.config.requireBiometricForCritical,
                              QStringLiteral("Für Critical-Risk Aktionen"));
    const int seconds = shownSeconds(values.config.config.approvalTimeoutSeconds);
    m_shownTimeout = seconds;
    m_timeout->setValue(seconds);
    const auto message = values.doctorReport ? setupErrorMessage(*values.doctorReport) : std::nullopt;
    m_repairMessage->setText(message.value_or(QString()));
    m_repairMessage->setAccessibleName(m_repairMessage->text());
    m_repairMessage->setVisible(message.has_value());
}

} // namespace quillnest
