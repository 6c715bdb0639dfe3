#include "platform/xdg_autostart.h"
#include "temporary_home.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using quillnest::XdgAutostart;

namespace {

TEST(XdgAutostart, EntryIsCreatedInTheConfigHomeAndRemovedAgain) {
    testing_support::TemporaryHome home;
    XdgAutostart autostart(QStringLiteral("/usr/bin/quillnest"));
    const QString entry =
        QString::fromStdString((home.path() / ".config/autostart/org.quillnest.Quillnest.desktop").string());
    EXPECT_EQ(XdgAutostart::entryFile(), entry);
    EXPECT_FALSE(autostart.isEnabled());

    EXPECT_TRUE(autostart.setEnabled(true));
    EXPECT_TRUE(autostart.isEnabled());
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/usr/bin/quillnest\"\n")));

    EXPECT_TRUE(autostart.setEnabled(false));
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_TRUE(autostart.setEnabled(false)) << "switching off twice is no failure";
}

struct ExecCase {
    const char* name;
    QString program;
    QString exec;
};

class ExecLine : public testing::TestWithParam<ExecCase> {};

// The program is one quoted argument whatever its path holds.
TEST_P(ExecLine, QuotesTheProgram) {
    EXPECT_TRUE(
        XdgAutostart::entryText(GetParam().program).contains(QStringLiteral("\nExec=") + GetParam().exec + u'\n'));
}

INSTANTIATE_TEST_SUITE_P(
    XdgAutostart, ExecLine,
    testing::Values(ExecCase{"Spaces", QStringLiteral("/home/a b/quillnest"),
                             QStringLiteral("\"/home/a b/quillnest\"")},
                    ExecCase{"QuoteAndDollar", QStringLiteral("/x/\"$q"), QStringLiteral("\"/x/\\\\\"\\\\$q\"")},
                    ExecCase{"Backslash", QStringLiteral("/x\\y"), QStringLiteral("\"/x\\\\\\\\y\"")},
                    ExecCase{"Percent", QStringLiteral("/x/100%"), QStringLiteral("\"/x/100%%\"")}),
    [](const testing::TestParamInfo<ExecCase>& info) { return std::string(info.param.name); });

} // namespace
