#pragma once

#include "usage/usage_limit.h"

#include <QWidget>

namespace quillnest {

class UsageSource;

// A view of one usage limit that pins the limit's kind to the menu bar, or
// unpins it, when clicked or when Space or Return is pressed on it.
class PinnableLimitView : public QWidget {
    Q_OBJECT

public:
    const UsageLimit& limit() const { return m_limit; }

protected:
    PinnableLimitView(UsageSource& usage, const UsageLimit& limit, QWidget* parent);

    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    UsageSource& m_usage;
    UsageLimit m_limit;
};

} // namespace quillnest
