//===- framework/docking/CDrop.h - What a view receives from a drag -------===//
//
// A drop is the drag as the view under the mouse sees it: the platform's
// drag (platform/dnd/PlatDnd.h), the framework's own drag source when the
// drag started in this process, the mouse state of the moment (global
// location, modifier keys, time) and the action the receiver chooses: 0
// none, 1 move, 2 copy, 3 link.
//
// The desktop passes a drop to the views' drag operations as
// `const void*`; a receiver casts it back (From) and may change the
// action.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DOCKING_CDROP_H
#define FRAMEWORK_DOCKING_CDROP_H

#include <string>
#include <vector>

#include "framework/runtime/CFlags.h"
#include "framework/runtime/CMouseState.h"

namespace plat {
struct Drag;
} // namespace plat

namespace Tarvo {

class CDrag;

class CDrop {
public:
  /// The kinds HasTypes knows: file-system objects.
  enum : unsigned long { kDropType_Files = 1 };

  CDrop() = default;
  /// A drop of the framework's own drag.
  CDrop(CDrag* drag, const CMouseState& state) : fDrag(drag), fState(state) {}
  /// The platform's drag: its mouse and modifiers now; its framework drag
  /// when the current tracker is a drag of this very reference.
  explicit CDrop(plat::Drag* ref);
  /// The drag's mouse with the given modifier word.
  CDrop(plat::Drag* ref, unsigned long macModifiers);
  CDrop(const CDrop&) = default;

  // Virtual operations, in slot order
  virtual ~CDrop() = default;
  virtual void SetDropAction(long action) const { fAction = action; }
  /// From the request, the keys and what the drag allows: move by
  /// default or with Command, copy with Option, link with Option and
  /// Command; a drag that forbids an action never gets it from a key.
  virtual void SetDefaultAction(long action) const;

  long GetDropAction() const { return fAction; }
  /// The drag's own answer when it is ours, else true.
  bool CanMove() const;
  bool CanGoAsync() const { return false; }
  /// Clears found; with kDropType_Files wanted, sets it when one of the
  /// items carries the file-system flavour. Whether found is set.
  bool HasTypes(const CFlags<unsigned long>& wanted, CFlags<unsigned long>& found) const;

  CDrag* GetDrag() const { return fDrag; }
  const CMouseState& MouseState() const { return fState; }
  plat::Drag* DragReference() const { return fRef; }
  /// The paths of the items with the file-system flavour.
  std::vector<std::string> FilePaths() const;

private:
  CDrag* fDrag = nullptr;
  CMouseState fState;
  mutable long fAction = 0;
  plat::Drag* fRef = nullptr;
};

} // namespace Tarvo

#endif
