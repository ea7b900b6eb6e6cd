//===- wendlin/element/ElementLog.h - Where element log lines go ----------===//
//
// STAND-IN for the Wendlin object as the sink of the toolkit's log (its level
// mask, time stamps, indentation and files): elements ask the one installed
// sink whether a level is enabled and hand it each whole line; with none
// installed nothing is written.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_ELEMENT_ELEMENTLOG_H
#define WENDLIN_ELEMENT_ELEMENTLOG_H

#include <cstdint>

#include "scripting/nbcore/String.h"

namespace Wendlin {

/// Levels of the log mask.
enum LogLevel : int32_t {
  kLogWarning = 2,
  kLogError = 4,
  kLogLifeCycle = 8,
  kLogProperty = 16,
  kLogHandler = 32,
  kLogFramework = 64,
};

class ElementLogSink {
public:
  virtual ~ElementLogSink() = default;
  virtual bool isLogEnabled(int32_t level) const = 0;
  /// Writes one line; answers a code (0 written).
  virtual int32_t writeLog(int32_t level, const NbCore::String& text) = 0;
};

/// Not owned; null stops logging.
void setElementLogSink(ElementLogSink* sink);
ElementLogSink* elementLogSink();
/// Whether a line of level would be written.
bool isElementLogEnabled(int32_t level);
/// 0 when nothing is written, else the sink's answer.
int32_t writeElementLog(int32_t level, const NbCore::String& text);

} // namespace Wendlin

#endif
