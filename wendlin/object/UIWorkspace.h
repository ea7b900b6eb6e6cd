//===- wendlin/object/UIWorkspace.h - The script's workspace --------------===//
//
// A workspace is the script's handle on an application area that hosts
// script-built documents and tabs. Scripts see the class "Workspace": its
// "name", the screen's "bounds", "location" and "size", and "add", "remove"
// and "findElement", which go to the workspace's window, a proxy window
// element of class "Workspace".
//
// The Wendlin object keeps its workspaces by name and makes one, "default",
// when it starts. This class answers no window of its own (createWindow
// gives none), so what needs the window fails until a subclass supplies
// one: "add" and "remove" with -36, "findElement" and the native lookups
// with -33.
//
// A workspace listens to the Wendlin object until its shut-down broadcast,
// which detaches it: the name record and the window go, and every
// operation that needs either answers -33 from then on. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_OBJECT_UIWORKSPACE_H
#define WENDLIN_OBJECT_UIWORKSPACE_H

#include <cstdint>
#include <vector>

#include "scriptruntime/nbcore/Containers.h"
#include "scriptruntime/nbcore/LiveObject.h"

namespace Wendlin {

class ElementBase;

struct WorkspaceRecord {
  NbCore::String name;
  /// One reference; null until first needed.
  ElementBase* window = nullptr;
};

/// One element of the workspace's window, as listElements lists it.
struct WorkspaceEntry {
  ElementBase* element = nullptr; // not owned
  NbCore::String name;
  int32_t valid = 1;
};

class UIWorkspace : public NbCore::LiveObject {
public:
  explicit UIWorkspace(const NbCore::String& name);

  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;
  /// The Wendlin object's shut-down detaches the workspace.
  bool notify(const NbCore::Message& message) override;

  /// Empty once detached.
  virtual NbCore::String getName() const;
  virtual NbCore::Rect getBounds() const;
  virtual void getLocation(double& x, double& y) const;
  virtual void getSize(double& width, double& height) const;
  /// The window, asked of createWindow the first time and kept; null when
  /// there is none.
  virtual ElementBase* getWindow();
  /// The window's "add" with an undefined bounds argument put in at index
  /// 1; throws 20, -36, the window's error, or 502 without an element.
  virtual ElementBase* add(const NbCore::Array& arguments);
  /// The window's "remove" of the first argument; throws 20, -36 or the
  /// window's error.
  virtual void remove(const NbCore::Array& arguments);
  /// The window's children, of type (all when empty), in order.
  virtual std::vector<WorkspaceEntry> listElements(const NbCore::String& type);
  /// Both 0.
  virtual void queryPair(const NbCore::Variant& first, const NbCore::Variant& second, int32_t& a, int32_t& b);
  /// The window's "findElement" of the first argument as a string; throws
  /// 20, -33, the window's error, or 502 when nothing is found.
  virtual ElementBase* findElement(const NbCore::Array& arguments);
  /// The first child of the window whose native widget shows view.
  virtual ElementBase* findElementByNativeWindow(void* view);
  /// The element's "type" or "text" when the window holds it, else "".
  virtual NbCore::String getElementType(const NbCore::Variant& element);
  virtual NbCore::String getElementText(const NbCore::Variant& element);
  /// The target's script method "setConfiguration" with text; its failure
  /// is thrown.
  virtual void setConfiguration(NbCore::LiveObject* target, const NbCore::String& text);
  /// Lets go of the window and the record and stops listening.
  virtual void detach();
  /// None in this class.
  virtual ElementBase* createWindow();
  /// False for a value that is no element; -33 without a window.
  virtual bool containsElement(const NbCore::Variant& element);

  bool isDetached() const { return fEntry == nullptr; }

protected:
  ~UIWorkspace() override;

private:
  /// The window; throws code without one (and -33 once detached).
  ElementBase* requireWindow(int32_t code);
  NbCore::String elementMember(const NbCore::Variant& element, uint32_t id);

  WorkspaceRecord* fEntry = nullptr;
  NbCore::LiveObject* fListenedTo = nullptr;
};

} // namespace Wendlin

#endif
