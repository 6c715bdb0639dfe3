#include "core/diagnostics.h"

#include <cstdio>

namespace quillnest {

void printDiagnostic(const QString& line) {
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace quillnest
