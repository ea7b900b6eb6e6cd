//===- wendlin/element/ElementLog.cpp - Where element log lines go --------===//

#include "wendlin/element/ElementLog.h"

namespace Wendlin {

namespace {

ElementLogSink gSink = nullptr;
void* gContext = nullptr;

} // namespace

void setElementLogSink(ElementLogSink sink, void* context) {
  gSink = sink;
  gContext = context;
}

void writeElementLog(const ElementBase& element, int32_t level, const NbCore::String& text) {
  if (gSink) {
    gSink(gContext, element, level, text);
  }
}

} // namespace Wendlin
