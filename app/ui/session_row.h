#pragma once

#include "ui/relative_time_text.h"
#include "ui/session_listing.h"

#include <QWidget>
#include <optional>
#include <string>

class QHBoxLayout;
class QMenu;
class QToolButton;

namespace quillnest {

// One scanned session in the dashboard's list: the project's avatar and name,
// the session's title and last activity, whether its agent runs, how many of
// its requests wait, its hook override, buttons for its terminal and a menu of
// everything else. Clicking the row (or Enter on it) opens the session.
class SessionRow : public QWidget {
    Q_OBJECT
public:
    SessionRow(const SessionListing& listing, const RelativeTimeText::Clock& clock, QWidget* parent = nullptr);

    const SessionListing& listing() const { return m_listing; }
    // The context menu as it is offered now; the caller owns it.
    QMenu* buildContextMenu();
    // The trailing buttons; the terminal button only while the session is open.
    QToolButton* terminalButton() const { return m_terminalButton; }
    QToolButton* resumeButton() const { return m_resumeButton; }

    static QString overrideHelp(std::optional<bool> hookOverride);

signals:
    void openRequested(const quillnest::ScannedSession& session);
    void actionRequested(quillnest::SessionAction action, const quillnest::ScannedSession& session);
    void overrideRequested(const std::string& sessionId, std::optional<bool> value);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildTexts(const RelativeTimeText::Clock& clock);
    QWidget* buildStatus(const QDateTime& now);
    void addTrailing(QHBoxLayout* layout);
    QToolButton* trailingButton(const QString& iconName, const QString& help, const QColor& colour,
                                SessionAction action);
    void request(SessionAction action);

    SessionListing m_listing;
    QToolButton* m_terminalButton = nullptr;
    QToolButton* m_resumeButton = nullptr;
};

} // namespace quillnest
