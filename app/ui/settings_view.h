#pragma once

#include "state/pattern_list.h"
#include "state/settings_values.h"

#include <QMap>
#include <QWidget>
#include <tandrel/risk_level.h>

class QLabel;
class QPushButton;
class QSpinBox;

namespace quillnest {

class ExpandableGlassCard;
class PatternListEditor;
class SegmentedPicker;
class StatusRow;
class ToggleSwitch;

// The settings: start at login, the tools approved automatically and the
// highest risk approved so, the two command pattern lists, the resume
// terminal, and the hook's status with its timeout, repair and uninstall.
// Shows the values it is given and emits what the user asks for; the owner
// changes the file and gives it the values read afresh.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    // The tools offered for automatic approval, in their order.
    static const QStringList& allTools();

    explicit SettingsView(QWidget* parent = nullptr);

    void setValues(const SettingsValues& values);

    QList<ExpandableGlassCard*> sections() const { return m_sections; }
    ToggleSwitch* toolSwitch(const QString& tool) const { return m_toolSwitches.value(tool); }
    PatternListEditor* patternList(PatternList list) const;

signals:
    void launchAtLoginChanged(bool enabled);
    void toolAutoApprovalChanged(const QString& tool, bool approved);
    void maxRiskChosen(tandrel::RiskLevel risk);
    void patternAdded(quillnest::PatternList list, const QString& pattern);
    void patternRemoved(quillnest::PatternList list, const QString& pattern);
    void terminalChosen(const QString& raw);
    void timeoutEntered(qint64 seconds);
    void repairRequested();
    void uninstallRequested();

private:
    QWidget* buildLaunchRow();
    QWidget* buildToolsSection();
    QWidget* buildPatternsSection();
    QWidget* buildTerminalSection();
    QWidget* buildHookStatusSection();
    QWidget* buildTimeoutRow(QWidget* parent);
    PatternListEditor* makePatternList(PatternList list, const QString& caption, const QColor& colour,
                                       const QString& placeholder, QWidget* parent);
    void addSection(const QString& title, const QString& iconName, QWidget* content);
    void showConfigProblem(const SettingsValues& values);
    void showTerminal(const SettingsValues& values);
    void showHookStatus(const SettingsValues& values);
    void commitTimeout();

    QLabel* m_configProblem;
    ToggleSwitch* m_launchAtLogin;
    QMap<QString, ToggleSwitch*> m_toolSwitches;
    SegmentedPicker* m_riskPicker;
    PatternListEditor* m_askList;
    PatternListEditor* m_allowList;
    SegmentedPicker* m_terminalPicker;
    QLabel* m_terminalCaption;
    StatusRow* m_binaryRow;
    StatusRow* m_claudeRow;
    StatusRow* m_biometricRow;
    QSpinBox* m_timeout;
    int m_shownTimeout = 0;
    QLabel* m_repairMessage;
    QList<ExpandableGlassCard*> m_sections;
    QList<QWidget*> m_configEditors;
};

} // namespace quillnest
