#include "ui/chat_bubble.h"

#include "core/qt_convert.h"
#include "ui/dashboard_palette.h"
#include "ui/theme_color.h"
#include "ui/view_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quillnest {

ChatBubble::ChatBubble(const TranscriptMessage& message, QWidget* parent)
    : QWidget(parent)
    , m_fromUser(message.role == "user") {
    setObjectName(QStringLiteral("chatBubble"));
    const QString sender = senderName(message.role);
    const QString text = toQString(message.content);
    setAccessibleName(sender + QStringLiteral(": ") + text);

    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    const QFont caption = captionFont(font(), true);
    header->addWidget(makeIconLabel(m_fromUser ? QStringLiteral("person.circle.fill") : QStringLiteral("sparkles"),
                                    m_fromUser ? themeColor(ThemeColor::blue) : dashboardText(0.62), caption, this));
    header->addWidget(makeTextLabel(sender, caption, dashboardText(0.62), this));
    header->addStretch();

    auto* body = makeTextLabel(text, font(), dashboardText(), this);
    body->setObjectName(QStringLiteral("chatText"));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(4);
    column->addLayout(header);
    column->addWidget(body);
}

QString ChatBubble::senderName(const std::string& role) {
    return role == "user" ? QStringLiteral("Du") : QStringLiteral("Claude");
}

void ChatBubble::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape,
                     m_fromUser ? withOpacity(themeColor(ThemeColor::blue), 0.18) : withOpacity(Qt::white, 0.05));
}

} // namespace quillnest
