#pragma once

#include "install/doctor_report.h"
#include "install/installation_status.h"

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

namespace quillnest {

class StatusRow;

// The first-run set-up in the main window: the three prerequisites of the
// approval loop as a checklist, what the last set-up step left unfixed, and
// one button: "Alles einrichten" while something is missing, "Fertig — App
// starten" once everything is ready.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingView(QWidget* parent = nullptr);

    // status: the checks as they are now; report: the last set-up step's
    // result, if one ran.
    void setStatus(const InstallationStatus& status, const std::optional<DoctorReport>& report);

    StatusRow* hookRow() const { return m_hookRow; }
    StatusRow* directoriesRow() const { return m_directoriesRow; }
    StatusRow* claudeRow() const { return m_claudeRow; }
    QLabel* errorMessage() const { return m_errorMessage; }
    QPushButton* actionButton() const { return m_action; }

signals:
    void setupRequested();
    void finishRequested();

private:
    void act();

    StatusRow* m_hookRow;
    StatusRow* m_directoriesRow;
    StatusRow* m_claudeRow;
    QLabel* m_errorMessage;
    QPushButton* m_action;
    bool m_ready = false;
};

} // namespace quillnest
