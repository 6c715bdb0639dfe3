#include "ui/password_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using quillnest::DialogPasswordPrompt;
using quillnest::PasswordDialog;

namespace {

// The prompt's dialog, once it is shown.
PasswordDialog* openDialog() {
    for (auto* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<PasswordDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

QPushButton* button(QWidget* dialog, const QString& text) {
    for (auto* candidate : dialog->findChildren<QPushButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

struct Answers {
    int count = 0;
    std::optional<QString> last;
};

class DialogPasswordPromptTest : public testing::Test {
protected:
    PasswordDialog* ask() {
        prompt.askPassword(QStringLiteral("Critical-Risk Aktion genehmigen: Bash"), QStringLiteral("Password: "),
                           [this](std::optional<QString> secret) {
                               ++answers.count;
                               answers.last = std::move(secret);
                           });
        return openDialog();
    }

    int closed = 0;
    DialogPasswordPrompt prompt{nullptr, [this] {
                                    ++closed;
                                }};
    Answers answers;
};

TEST_F(DialogPasswordPromptTest, ShowsTheReasonAndPromptAsTheirTextsAndHidesThePassword) {
    prompt.askPassword(QStringLiteral("Critical-Risk Aktion genehmigen: Bash \u2014 echo <b>x</b>"),
                       QStringLiteral("Passwort: "), [](std::optional<QString>) {});
    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);

    auto* reason = dialog->findChild<QLabel*>(QStringLiteral("authenticationReason"));
    auto* question = dialog->findChild<QLabel*>(QStringLiteral("passwordPrompt"));
    ASSERT_TRUE(reason && question);
    EXPECT_EQ(reason->text(), QStringLiteral("Critical-Risk Aktion genehmigen: Bash \u2014 echo <b>x</b>"));
    EXPECT_EQ(reason->textFormat(), Qt::PlainText);
    EXPECT_EQ(reason->accessibleName(), reason->text());
    EXPECT_EQ(question->text(), QStringLiteral("Passwort:"));
    EXPECT_EQ(question->accessibleName(), question->text());
    EXPECT_EQ(dialog->passwordField()->echoMode(), QLineEdit::Password);
    for (const auto* widget : dialog->findChildren<QWidget*>()) {
        const bool control = qobject_cast<const QLabel*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
                             qobject_cast<const QPushButton*>(widget);
        if (control) {
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
        }
    }
    EXPECT_FALSE(dialog->accessibleName().isEmpty());
    dialog->reject();
}

TEST_F(DialogPasswordPromptTest, ConfirmAnswersTheTypedPasswordOnceAndEmptiesTheField) {
    auto* dialog = ask();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->passwordField(), QStringLiteral("geheim"));

    QTest::mouseClick(button(dialog, QStringLiteral("Bestätigen")), Qt::LeftButton);

    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.last, QStringLiteral("geheim"));
    EXPECT_TRUE(dialog->passwordField()->text().isEmpty());
    EXPECT_EQ(closed, 1) << "whoever asked learns that the dialog is gone";
}

TEST_F(DialogPasswordPromptTest, CancelOrEscapeAnswersNothing) {
    auto* dialog = ask();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->passwordField(), QStringLiteral("geheim"));
    QTest::mouseClick(button(dialog, QStringLiteral("Abbrechen")), Qt::LeftButton);
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.last, std::nullopt);

    dialog = ask();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(answers.count, 2);
    EXPECT_EQ(answers.last, std::nullopt);
    EXPECT_EQ(closed, 2);
}

} // namespace
