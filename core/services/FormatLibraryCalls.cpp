//===- core/services/FormatLibraryCalls.cpp - The format layer's calls ----===//

#include "core/services/FormatLibraryCalls.h"

namespace KelvraCore {

namespace {
FormatLibraryCalls gFormatCalls;
} // namespace

const FormatLibraryCalls& GetFormatLibraryCalls() { return gFormatCalls; }
void SetFormatLibraryCalls(const FormatLibraryCalls& calls) { gFormatCalls = calls; }

} // namespace KelvraCore
