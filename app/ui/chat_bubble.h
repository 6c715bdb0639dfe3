#pragma once

#include "sessions/transcript_message.h"

#include <QWidget>

namespace quillnest {

// One message of a session's chat: who wrote it ("Du" or "Claude") and the
// text, the user's messages tinted blue.
class ChatBubble : public QWidget {
    Q_OBJECT
public:
    explicit ChatBubble(const TranscriptMessage& message, QWidget* parent = nullptr);

    bool isFromUser() const { return m_fromUser; }
    static QString senderName(const std::string& role);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_fromUser;
};

} // namespace quillnest
