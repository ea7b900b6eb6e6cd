//===- application/content/ScriptValueStandIn.h - A script value ---------===//
//
// STAND-IN until the script object model lands its script-support core
// (NbCore): the least the node adapter needs of a script value, an array
// of them that the pane keeps for its selection and hands out as a copy.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_SCRIPTVALUESTANDIN_H
#define APPLICATION_CONTENT_SCRIPTVALUESTANDIN_H

#include <memory>
#include <vector>

namespace NbCore {

class Variant;
using Array = std::vector<Variant>;

/// Empty, or an array of values.
class Variant {
public:
  Variant() = default;
  explicit Variant(Array array) : fArray(std::make_shared<Array>(std::move(array))) {}

  bool IsEmpty() const { return !fArray; }
  /// The array held; null when empty.
  const Array* GetArray() const { return fArray.get(); }

private:
  std::shared_ptr<const Array> fArray;
};

} // namespace NbCore

#endif
