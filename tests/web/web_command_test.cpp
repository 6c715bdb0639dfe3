#include "web/web_command.h"

#include <gtest/gtest.h>

namespace {

using quillnest::WebCommand;

QStringList argumentList(const std::vector<const char*>& arguments) {
    QStringList list;
    for (const char* argument : arguments) {
        list.append(QString::fromUtf8(argument));
    }
    return list;
}

std::variant<WebCommand, QString> parse(const std::vector<const char*>& arguments) {
    return WebCommand::parse(argumentList(arguments));
}

// Command lines of "serve" and what they must lead to: the address the
// service listens on, or the start of the message that refuses them.
struct ServeCase {
    const char* name;
    std::vector<const char*> arguments;
    std::string address;
    QString refusal;
};

class ServeCommandTest : public testing::TestWithParam<ServeCase> {};

TEST_P(ServeCommandTest, ListensOnlyWhereItIsSafe) {
    const auto parsed = parse(GetParam().arguments);
    if (GetParam().refusal.isEmpty()) {
        ASSERT_TRUE(std::holds_alternative<WebCommand>(parsed)) << std::get<QString>(parsed).toStdString();
        EXPECT_EQ(std::get<WebCommand>(parsed).action, WebCommand::Action::serve);
        EXPECT_EQ(std::get<WebCommand>(parsed).server.address, GetParam().address);
    } else {
        ASSERT_TRUE(std::holds_alternative<QString>(parsed));
        EXPECT_TRUE(std::get<QString>(parsed).startsWith(GetParam().refusal))
            << std::get<QString>(parsed).toStdString();
    }
}

const QString publicAddressRefused = QStringLiteral("Auf einer anderen Adresse als 127.0.0.1 nur mit");

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ServeCommandTest,
    testing::Values(ServeCase{"NoArguments", {}, "127.0.0.1", {}},
                    ServeCase{"LoopbackV6", {"serve", "--listen", "::1"}, "::1", {}},
                    ServeCase{"PublicWithoutTls", {"--listen", "0.0.0.0"}, {}, publicAddressRefused},
                    ServeCase{"NamedHostWithoutTls", {"--listen", "example.org"}, {}, publicAddressRefused},
                    ServeCase{"PublicWithTls",
                              {"serve", "--listen", "0.0.0.0", "--tls-cert", "c.pem", "--tls-key", "k.pem"},
                              "0.0.0.0",
                              {}},
                    ServeCase{"BehindProxy", {"serve", "--listen", "10.0.0.2", "--behind-proxy"}, "10.0.0.2", {}},
                    ServeCase{"CertificateWithoutKey",
                              {"serve", "--tls-cert", "c.pem"},
                              {},
                              QStringLiteral("--tls-cert und --tls-key gehören zusammen.")},
                    ServeCase{"PortOutOfRange", {"serve", "--port", "70000"}, {}, QStringLiteral("Kein gültiger Port")},
                    ServeCase{"MissingValue", {"serve", "--port"}, {}, QStringLiteral("Wert fehlt für --port")},
                    ServeCase{"UnknownOption", {"serve", "--open"}, {}, QStringLiteral("Wert fehlt für --open")}),
    [](const testing::TestParamInfo<ServeCase>& info) { return std::string(info.param.name); });

TEST(DeviceCommandLineTest, ParsesTheDeviceVerbsAndRefusesTheRest) {
    const auto added = parse({"device", "add", "Annas iPhone", "--url", "https://approve.example.org"});
    ASSERT_TRUE(std::holds_alternative<WebCommand>(added));
    EXPECT_EQ(std::get<WebCommand>(added).action, WebCommand::Action::addDevice);
    EXPECT_EQ(std::get<WebCommand>(added).deviceName, QStringLiteral("Annas iPhone"));
    EXPECT_EQ(std::get<WebCommand>(added).publicUrl, QStringLiteral("https://approve.example.org"));
    EXPECT_EQ(std::get<WebCommand>(parse({"device", "revoke", "x"})).action, WebCommand::Action::revokeDevice);
    EXPECT_EQ(std::get<WebCommand>(parse({"device", "list"})).action, WebCommand::Action::listDevices);
    const std::vector<std::vector<const char*>> wrongLines{
        {"device"}, {"device", "add"}, {"device", "add", "a", "b"}, {"approve"}};
    for (const auto& wrong : wrongLines) {
        EXPECT_TRUE(std::holds_alternative<QString>(parse(wrong))) << argumentList(wrong).join(u' ').toStdString();
    }
}

TEST(PairingLinkTest, TokenTravelsInTheFragmentOfThePage) {
    EXPECT_EQ(quillnest::pairingLink(QStringLiteral("https://h.example/quill"), QStringLiteral("abc")),
              QStringLiteral("https://h.example/quill/#token=abc"));
    EXPECT_EQ(quillnest::pairingLink(QStringLiteral("http://127.0.0.1:8787/#alt"), QStringLiteral("abc")),
              QStringLiteral("http://127.0.0.1:8787/#token=abc"));
}

} // namespace
