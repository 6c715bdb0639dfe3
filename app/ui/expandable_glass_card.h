#pragma once

#include <QFrame>

class QToolButton;
class QLabel;

namespace quillnest {

// A card tinted with the accent colour whose header (icon, bold title and a
// chevron) shows or hides its content.
class ExpandableGlassCard : public QFrame {
    Q_OBJECT
public:
    ExpandableGlassCard(const QString& title, const QString& iconName, QWidget* content, bool defaultExpanded,
                        QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // A title that counts what the card holds changes with it.
    void setTitle(const QString& title);
    QToolButton* header() const { return m_header; }
    QWidget* content() const { return m_content; }

private:
    void updateChevron();

    QToolButton* m_header;
    QLabel* m_chevron;
    QWidget* m_content;
    bool m_expanded;
};

} // namespace quillnest
