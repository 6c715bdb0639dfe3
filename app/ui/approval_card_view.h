#pragma once

#include "cd_approval_request.h"
#include "cd_session.h"
#include "relative_time_text.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quillnest {

class AppState;
class ToolSummaryView;

// One held request of the agent as a card: what the tool wants to do, how
// risky it is, the details on demand, and the decision buttons (pending
// requests) or the outcome (history). Decisions go to the application state.
class ApprovalCardView : public QWidget {
    Q_OBJECT
public:
    enum class Style { compact, regular };

    ApprovalCardView(AppState& appState, const CDApprovalRequest& request, Style style, bool showActions,
                     QWidget* parent = nullptr);

    const CDApprovalRequest& request() const { return request_; }
    // Shows a newer value of the same request (its status changed, say); keeps the expansion.
    void setRequest(const CDApprovalRequest& request);
    Style style() const { return style_; }
    bool showsActions() const { return showActions_; }

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);

    // The source of "now" for the request's age (the system clock by default).
    void setClock(RelativeTimeText::Clock clock);

    static std::optional<QString> approveHint(const QString& eventType, const QString& toolName);
    // How many characters of an edit's old and new text the details show.
    static std::size_t detailLength(Style style);
    // The string values of a tool input JSON object, by key; nothing when the text is no JSON object.
    static std::vector<std::pair<std::string, std::string>> stringInputs(const std::string& toolInputJSON);

    // Parts a test or an assistive tool looks for.
    QWidget* header() const { return header_; }
    QWidget* details() const { return details_; }
    // Absent when the card shows no hint line.
    QString hintText() const;
    // The red and the green button; null without actions.
    QPushButton* redButton() const { return redButton_; }
    QPushButton* greenButton() const { return greenButton_; }

signals:
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    QWidget* buildHeader(const std::optional<CDSession>& session);
    QWidget* buildSessionRow(const CDSession& session);
    QWidget* buildDetails(const std::optional<CDSession>& session);
    void addToolInputDetails(QVBoxLayout* layout);
    void addContext(QVBoxLayout* layout, const std::vector<TranscriptMessage>& snippets);
    QWidget* buildBottomRow();
    void updateChevron();
    void decideRed();
    void decideGreen();
    QString accessibleCardName() const;

    AppState& appState_;
    CDApprovalRequest request_;
    Style style_;
    bool showActions_;
    bool expanded_ = false;
    RelativeTimeText::Clock clock_;

    QVBoxLayout* column_;
    QWidget* header_ = nullptr;
    ToolSummaryView* summary_ = nullptr;
    QLabel* chevron_ = nullptr;
    QWidget* details_ = nullptr;
    QLabel* hint_ = nullptr;
    RelativeTimeText* age_ = nullptr;
    QPushButton* redButton_ = nullptr;
    QPushButton* greenButton_ = nullptr;
};

} // namespace quillnest
