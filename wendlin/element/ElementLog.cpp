//===- wendlin/element/ElementLog.cpp - Where element log lines go --------===//

#include "wendlin/element/ElementLog.h"

namespace Wendlin {

namespace {

// Keeps one process-wide sink pointer that it does not own, and tests both that pointer and the
// sink's level mask before each write, so logging without a sink is harmless.
ElementLogSink* gSink = nullptr;

} // namespace

void setElementLogSink(ElementLogSink* sink) {
  gSink = sink;
}

ElementLogSink* elementLogSink() {
  return gSink;
}

bool isElementLogEnabled(int32_t level) {
  return gSink && gSink->isLogEnabled(level);
}

int32_t writeElementLog(int32_t level, const NbCore::String& text) {
  return isElementLogEnabled(level) ? gSink->writeLog(level, text) : 0;
}

} // namespace Wendlin
