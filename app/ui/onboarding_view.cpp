#include "ui/onboarding_view.h"

#include "ui/icon_catalog.h"
#include "ui/setup_texts.h"
#include "ui/status_row.h"
#include "ui/theme_color.h"
#include "ui/view_style.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillnest {
namespace {

const StatusRow::Icons checklistIcons{QStringLiteral("checkmark.circle.fill"), QStringLiteral("xmark.circle.fill")};

QLabel* title(QWidget* parent) {
    auto* label = makeTextLabel(QStringLiteral("Quillnest"), parent->font(), themeColor(ThemeColor::primary), parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

OnboardingView::OnboardingView(QWidget* parent)
    : QWidget(parent)
    , m_hookRow(new StatusRow(QStringLiteral("tandrel-hook"), checklistIcons, this))
    , m_directoriesRow(new StatusRow(QStringLiteral("IPC-Verzeichnisse"), checklistIcons, this))
    , m_claudeRow(new StatusRow(QStringLiteral("Claude Code Hooks"), checklistIcons, this))
    , m_errorMessage(makeTextLabel({}, font(), themeColor(ThemeColor::red), this))
    , m_action(new QPushButton(this)) {
    setObjectName(QStringLiteral("onboarding"));
    setAccessibleName(QStringLiteral("Einrichtung"));

    const int iconSide = 72;
    auto* icon = makeIconLabel(QStringLiteral("shield.checkered"), themeColor(ThemeColor::blue), font(), this);
    icon->setFixedSize(iconSide, iconSide);
    icon->setPixmap(tintedPixmap(QStringLiteral("shield.checkered"), themeColor(ThemeColor::blue),
                                 QSize(iconSide, iconSide), devicePixelRatioF()));
    auto* subtitle = makeTextLabel(QStringLiteral("Remote-Approval für Claude Code"), font(),
                                   themeColor(ThemeColor::secondary), this);
    subtitle->setAlignment(Qt::AlignHCenter);

    m_errorMessage->setObjectName(QStringLiteral("errorMessage"));
    m_errorMessage->setWordWrap(true);
    m_errorMessage->setAutoFillBackground(true);
    m_errorMessage->setMargin(8);
    QPalette tinted = m_errorMessage->palette();
    tinted.setColor(QPalette::Window, withOpacity(themeColor(ThemeColor::red), 0.1));
    m_errorMessage->setPalette(tinted);
    m_errorMessage->hide();

    m_action->setObjectName(QStringLiteral("onboardingAction"));
    m_action->setDefault(true);
    m_action->setMinimumHeight(32);
    m_action->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border-radius: 6px;"
                                           " padding: 6px 18px; font-weight: bold; }")
                                .arg(themeColor(ThemeColor::blue).name()));
    connect(m_action, &QPushButton::clicked, this, &OnboardingView::act);

    auto* checklist = new QVBoxLayout;
    checklist->setSpacing(6);
    for (auto* row : {m_hookRow, m_directoriesRow, m_claudeRow})
        checklist->addWidget(row);

    auto* column = new QWidget(this);
    column->setMaximumWidth(460);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(14);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(title(column));
    layout->addWidget(subtitle);
    layout->addSpacing(10);
    layout->addLayout(checklist);
    layout->addWidget(m_errorMessage);
    layout->addWidget(m_action, 0, Qt::AlignHCenter);

    auto* outer = new QVBoxLayout(this);
    outer->addStretch();
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(2);
    setStatus({}, std::nullopt);
}

void OnboardingView::setStatus(const InstallationStatus& status, const std::optional<DoctorReport>& report) {
    m_hookRow->setStatus(status.hookInstalled, status.hookOutdated ? QStringLiteral("Update verfügbar") : QString());
    m_directoriesRow->setStatus(status.directoriesReady);
    m_claudeRow->setStatus(status.eventsRegistered(), missingEventsDetail(status.missingEvents));
    const auto message = report ? setupErrorMessage(*report) : std::nullopt;
    m_errorMessage->setText(message.value_or(QString()));
    m_errorMessage->setAccessibleName(m_errorMessage->text());
    m_errorMessage->setVisible(message.has_value());
    m_ready = status.isReady();
    m_action->setText(m_ready ? QStringLiteral("Fertig — App starten") : QStringLiteral("Alles einrichten"));
    m_action->setAccessibleName(m_action->text());
}

void OnboardingView::act() {
    if (m_ready)
        emit finishRequested();
    else
        emit setupRequested();
}

} // namespace quillnest
