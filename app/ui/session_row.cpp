#include "ui/session_row.h"

#include "ui/dashboard_palette.h"
#include "ui/icon_catalog.h"
#include "ui/session_appearance.h"
#include "ui/theme_color.h"
#include "ui/view_style.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillnest {
namespace {

constexpr int avatarSide = 34;
constexpr int dotSide = 6;

} // namespace

SessionRow::SessionRow(const SessionListing& listing, const RelativeTimeText::Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_listing(listing) {
    setObjectName(QStringLiteral("sessionRow"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    const QString project = SessionAppearance::projectName(listing.session.workingDirectory);
    const QString title = listing.session.title ? QString::fromStdString(*listing.session.title) : QString();
    setAccessibleName(title.isEmpty() ? project : project + QStringLiteral(" – ") + title);

    auto* avatar = new QLabel(this);
    avatar->setObjectName(QStringLiteral("sessionAvatar"));
    avatar->setPixmap(SessionAppearance::avatar(project, avatarSide, devicePixelRatioF()));
    avatar->setFixedSize(avatarSide, avatarSide);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 10, 8);
    layout->setSpacing(10);
    layout->addWidget(avatar);
    layout->addWidget(buildTexts(clock), 1);
    layout->addWidget(buildStatus(clock ? clock() : QDateTime::currentDateTimeUtc()));
    addTrailing(layout);
}

QWidget* SessionRow::buildTexts(const RelativeTimeText::Clock& clock) {
    auto* texts = new QWidget(this);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    QFont nameFont = font();
    nameFont.setBold(true);
    auto* name = makeTextLabel(SessionAppearance::projectName(m_listing.session.workingDirectory), nameFont,
                               dashboardText(), texts);
    name->setObjectName(QStringLiteral("projectName"));
    column->addWidget(name);
    if (m_listing.session.title) {
        auto* title = makeTextLabel(QString::fromStdString(*m_listing.session.title), captionFont(font()),
                                    dashboardText(0.62), texts);
        title->setObjectName(QStringLiteral("sessionTitle"));
        column->addWidget(title);
    }
    auto* age = new RelativeTimeText(SessionAppearance::lastActivity(m_listing.session), QString(), texts);
    age->setObjectName(QStringLiteral("lastActivity"));
    if (clock)
        age->setClock(clock);
    age->setFont(caption2Font(font()));
    setTextColour(age, dashboardText(0.38));
    column->addWidget(age);
    return texts;
}

QWidget* SessionRow::buildStatus(const QDateTime& now) {
    auto* status = new QWidget(this);
    auto* row = new QHBoxLayout(status);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const SessionActivity activity = SessionAppearance::activity(m_listing.session, now);
    if (activity != SessionActivity::closed) {
        auto* dot = new QLabel(status);
        dot->setPixmap(SessionAppearance::dot(activity, dotSide, devicePixelRatioF()));
        row->addWidget(dot);
        auto* word =
            makeTextLabel(SessionAppearance::shortStatus(activity), captionFont(font()), dashboardText(0.62), status);
        word->setObjectName(QStringLiteral("liveStatus"));
        row->addWidget(word);
    }
    if (m_listing.pendingCount > 0) {
        auto* badge = makeCapsuleLabel(QStringLiteral("%1 offen").arg(m_listing.pendingCount),
                                       themeColor(ThemeColor::orange), caption2Font(font(), true), status);
        badge->setObjectName(QStringLiteral("pendingBadge"));
        row->addWidget(badge);
    }
    if (m_listing.hookOverride) {
        const bool active = *m_listing.hookOverride;
        auto* shield = makeIconLabel(active ? QStringLiteral("shield.fill") : QStringLiteral("shield.slash"),
                                     active ? themeColor(ThemeColor::green) : dashboardText(0.62), font(), status);
        shield->setObjectName(QStringLiteral("overrideIndicator"));
        shield->setToolTip(overrideHelp(m_listing.hookOverride));
        shield->setAccessibleName(shield->toolTip());
        row->addWidget(shield);
    }
    return status;
}

void SessionRow::addTrailing(QHBoxLayout* layout) {
    if (m_listing.session.isOpen) {
        m_terminalButton =
            trailingButton(QStringLiteral("terminal.fill"), QStringLiteral("Terminal-Tab dieser Session zeigen"),
                           themeColor(ThemeColor::green), SessionAction::revealTerminal);
        layout->addWidget(m_terminalButton);
    }
    m_resumeButton =
        trailingButton(QStringLiteral("terminal"), QStringLiteral("Im Terminal fortsetzen (claude --resume)"),
                       dashboardText(0.8), SessionAction::resume);
    layout->addWidget(m_resumeButton);
    const int side = QFontMetrics(font()).height() * 3 / 4;
    auto* chevron = new QLabel(this);
    chevron->setPixmap(
        tintedPixmap(QStringLiteral("chevron.right"), dashboardText(0.38), QSize(side, side), devicePixelRatioF()));
    layout->addWidget(chevron);
}

QToolButton* SessionRow::trailingButton(const QString& iconName, const QString& help, const QColor& colour,
                                        SessionAction action) {
    auto* button = new QToolButton(this);
    button->setIcon(tintedIcon(iconName, colour));
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 6px; padding: 3px; }")
                              .arg(withOpacity(colour, 0.6).name(QColor::HexArgb)));
    connect(button, &QToolButton::clicked, this, [this, action] { request(action); });
    return button;
}

QMenu* SessionRow::buildContextMenu() {
    auto* menu = new QMenu(this);
    menu->setAccessibleName(accessibleName());
    auto add = [this, menu](const QString& text, SessionAction action) {
        menu->addAction(text, this, [this, action] { request(action); });
    };
    if (m_listing.wikiUrl)
        add(QStringLiteral("Projekt im Wiki öffnen"), SessionAction::openWiki);
    add(QStringLiteral("Im Terminal fortsetzen"), SessionAction::resume);
    if (m_listing.session.isOpen)
        add(QStringLiteral("Terminal-Tab zeigen"), SessionAction::revealTerminal);
    add(QStringLiteral("Session-ID kopieren"), SessionAction::copySessionId);
    add(QStringLiteral("Transcript im Finder zeigen"), SessionAction::revealTranscript);

    menu->addSection(QStringLiteral("Tandrel-Hook"));
    auto* choices = new QActionGroup(menu);
    const std::pair<QString, std::optional<bool>> options[] = {
        {QStringLiteral("Automatisch (globaler Schalter)"), std::nullopt},
        {QStringLiteral("Immer aktiv"), true},
        {QStringLiteral("Stumm"), false},
    };
    for (const auto& [text, value] : options) {
        QAction* choice =
            menu->addAction(text, this, [this, value] { emit overrideRequested(m_listing.session.id, value); });
        choice->setCheckable(true);
        choice->setChecked(m_listing.hookOverride == value);
        choices->addAction(choice);
    }
    return menu;
}

QString SessionRow::overrideHelp(std::optional<bool> hookOverride) {
    if (!hookOverride)
        return {};
    return *hookOverride ? QStringLiteral("Tandrel-Hook für diese Session immer aktiv")
                         : QStringLiteral("Tandrel-Hook für diese Session stumm");
}

void SessionRow::request(SessionAction action) {
    emit actionRequested(action, m_listing.session);
}

void SessionRow::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit openRequested(m_listing.session);
}

void SessionRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit openRequested(m_listing.session);
        return;
    }
    QWidget::keyPressEvent(event);
}

void SessionRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = buildContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void SessionRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintGlassSurface(painter, rect(), hasFocus() ? withOpacity(themeColor(ThemeColor::blue), 0.12) : Qt::transparent);
}

} // namespace quillnest
