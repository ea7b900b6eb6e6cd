//===- wendlin/support/WendlinObject.h - The Wendlin object from below ----===//
//
// What the toolkit's elements, properties, drawing, fonts, images and
// layout take of the Wendlin object, which lies above them
// (wendlin/object/WendlinBase.h implements it): the object itself, to
// listen to, the messages it broadcasts, its properties and methods by
// name, its compatibility switches, its application fonts and named
// resources, and the lines of its log.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_SUPPORT_WENDLINOBJECT_H
#define WENDLIN_SUPPORT_WENDLINOBJECT_H

#include <cstdint>

#include "scriptruntime/nbcore/LiveObject.h"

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

/// Broadcast by the Wendlin object when it shuts down.
constexpr uint32_t kMsgWendlinExit = 0x576E5874; // 'WnXt'
/// Broadcast by the Wendlin object when its log level changes.
constexpr uint32_t kMsgLogLevelChanged = 0x576E4C63; // 'WnLc'

class WendlinObject : public NbCore::LiveObject {
public:
  using NbCore::LiveObject::LiveObject;

  virtual int32_t getProperty(const NbCore::String& name, NbCore::Variant& result, NbCore::Error* error) = 0;
  /// Whether the compatibility switch name is true.
  virtual bool isCompatibilityFlagOn(const NbCore::String& name) const = 0;
  /// Calls its method name.
  virtual int32_t callMethod(const NbCore::String& name, const NbCore::Array& arguments,
                             NbCore::Variant& result, NbCore::Error* error) = 0;
  /// The font under name, else the "dialog" font, else null (no reference
  /// added).
  virtual NbCore::LiveObject* findApplicationFont(const NbCore::String& name) = 0;
  /// The value kept under "kind:name"; false when there is none.
  virtual bool findNamedResource(const NbCore::String& kind, const NbCore::String& name,
                                 NbCore::Variant& out) = 0;

  /// The Wendlin object while one exists; null otherwise (the same object
  /// as WendlinBase::get()).
  static WendlinObject* current();

protected:
  ~WendlinObject() override = default;
};

/// Whether the Wendlin object would write an element line of level.
bool isElementLogEnabled(int32_t level);
/// 0 when nothing is written, else the Wendlin object's answer.
int32_t writeElementLog(int32_t level, const NbCore::String& text);

} // namespace Wendlin

#endif // WENDLIN_SUPPORT_WENDLINOBJECT_H
