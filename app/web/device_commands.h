#pragma once

#include "web/web_command.h"

#include <cstdio>

namespace quillnest {

class PostgresConnection;

// Runs "device add", "device list" or "device revoke" and gives the exit
// status. Adding prints the pairing link and its QR code: the only time the
// token is shown.
int runDeviceCommand(const WebCommand& command, PostgresConnection& connection, FILE* output, FILE* errors);

} // namespace quillnest
