#pragma once

#include <QScrollArea>

namespace quillnest {

// The panel's scrolling list of cards. A class of its own so that assistive
// tools get an accessible interface for it that checks the child index a
// screen reader asks for. Qt 6.4's interface for scroll areas does not: its
// children are the viewport and the scroll bars while they show, so a reader
// asking for the scroll bar that has just been hidden (the list grew to fit
// its cards, or a card left) made it read past its list and crash the
// application.
class RequestList : public QScrollArea {
    Q_OBJECT
public:
    explicit RequestList(QWidget* parent = nullptr);
};

} // namespace quillnest
