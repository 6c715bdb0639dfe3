#pragma once

#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;

namespace quillnest {

class ToggleSwitch;
class UsageSource;

// The dashboard's top row: the title, the hook switch, up to three usage
// gauges (or "Nutzung nicht verfügbar") and the menu with the wiki, the
// settings and the clean-up of the stored history.
class DashboardHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumGauges = 3;

    explicit DashboardHeader(UsageSource& usage, QWidget* parent = nullptr);

    void setHookEnabled(bool enabled);
    QAbstractButton* hookSwitch() const;
    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* menu() const { return m_menu; }
    // How many gauges show now.
    int gaugeCount() const;

signals:
    void hookToggled(bool enabled);
    void wikiRequested();
    void settingsRequested();
    void cleanupRequested();

private:
    void rebuildUsage();

    UsageSource& m_usage;
    ToggleSwitch* m_hookSwitch;
    QLabel* m_hookLabel;
    QHBoxLayout* m_usageRow;
    QToolButton* m_menuButton;
    QMenu* m_menu;
};

} // namespace quillnest
