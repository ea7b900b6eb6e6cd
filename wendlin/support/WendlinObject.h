//===- wendlin/support/WendlinObject.h - The Wendlin object from below ----===//
//
// What the toolkit's fonts, images and layout take of the Wendlin
// object, which lies above them (wendlin/object/WendlinBase.h implements
// it): the object itself, to listen to, the messages it broadcasts, its
// properties by name and its compatibility switches.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_SUPPORT_WENDLINOBJECT_H
#define WENDLIN_SUPPORT_WENDLINOBJECT_H

#include <cstdint>

#include "scriptruntime/nbcore/LiveObject.h"

namespace Wendlin {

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

  /// The Wendlin object while one exists; null otherwise (the same object
  /// as WendlinBase::get()).
  static WendlinObject* current();

protected:
  ~WendlinObject() override = default;
};

} // namespace Wendlin

#endif // WENDLIN_SUPPORT_WENDLINOBJECT_H
