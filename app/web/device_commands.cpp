#include "web/device_commands.h"

#include "web/device_registry.h"
#include "web/terminal_qr_code.h"

namespace quillnest {

namespace {

void print(FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

int fail(FILE* errors, const QString& message) {
    print(errors, message + QLatin1Char('\n'));
    return 1;
}

int addDevice(const WebCommand& command, DeviceRegistry& registry, FILE* output, FILE* errors) {
    const CloudResult<QString> token = registry.add(command.deviceName);
    if (!token.ok()) {
        return fail(errors, token.error());
    }
    const QString link = pairingLink(command.publicUrl, token.value());
    print(output, QStringLiteral("Gerät gekoppelt: ") + command.deviceName +
                      QStringLiteral("\nÖffne diesen Link auf dem Gerät (er wird nur jetzt angezeigt):\n") + link +
                      QStringLiteral("\n\n") + terminalQrCode(link));
    return 0;
}

int listDevices(DeviceRegistry& registry, FILE* output, FILE* errors) {
    const CloudResult<std::vector<WebDevice>> devices = registry.list();
    if (!devices.ok()) {
        return fail(errors, devices.error());
    }
    for (const WebDevice& device : devices.value()) {
        print(output, device.name + QLatin1Char('\t') + device.pairedAt.toString(Qt::ISODate) + QLatin1Char('\n'));
    }
    return 0;
}

int revokeDevice(const WebCommand& command, DeviceRegistry& registry, FILE* output, FILE* errors) {
    const CloudResult<bool> revoked = registry.revoke(command.deviceName);
    if (!revoked.ok()) {
        return fail(errors, revoked.error());
    }
    if (!revoked.value()) {
        return fail(errors, QStringLiteral("Kein Gerät dieses Namens: ") + command.deviceName);
    }
    print(output, QStringLiteral("Gerät entfernt: ") + command.deviceName + QLatin1Char('\n'));
    return 0;
}

} // namespace

int runDeviceCommand(const WebCommand& command, PostgresConnection& connection, FILE* output, FILE* errors) {
    DeviceRegistry registry(connection);
    switch (command.action) {
    case WebCommand::Action::addDevice:
        return addDevice(command, registry, output, errors);
    case WebCommand::Action::listDevices:
        return listDevices(registry, output, errors);
    case WebCommand::Action::revokeDevice:
        return revokeDevice(command, registry, output, errors);
    case WebCommand::Action::serve:
        break;
    }
    return fail(errors, webUsage());
}

} // namespace quillnest
