//===- wendlin/element/ElementLog.h - Where element log lines go ----------===//
//
// STAND-IN for the toolkit's logging (the level mask and line format that the
// Wendlin object keeps): elements hand each line, with its level, to the
// sink installed here, and nothing is written without one.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_ELEMENT_ELEMENTLOG_H
#define WENDLIN_ELEMENT_ELEMENTLOG_H

#include <cstdint>

#include "scripting/nbcore/String.h"

namespace Wendlin {

class ElementBase;

/// Levels of the log mask.
enum LogLevel : int32_t {
  kLogWarning = 2,
  kLogError = 4,
  kLogLifeCycle = 8,
  kLogProperty = 16,
  kLogHandler = 32,
  kLogFramework = 64,
};

using ElementLogSink = void (*)(void* context, const ElementBase& element, int32_t level,
                                const NbCore::String& text);

/// Null stops logging.
void setElementLogSink(ElementLogSink sink, void* context);
void writeElementLog(const ElementBase& element, int32_t level, const NbCore::String& text);

} // namespace Wendlin

#endif
