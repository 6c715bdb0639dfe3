#pragma once

#include <QString>

namespace quillnest {

// One diagnostic line on standard output, flushed at once so that it reaches
// a log even when the application is killed.
void printDiagnostic(const QString& line);

} // namespace quillnest
