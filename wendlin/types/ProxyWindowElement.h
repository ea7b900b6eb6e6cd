//===- wendlin/types/ProxyWindowElement.h - Host windows for scripts ------===//
//
// ProxyWindowElement stands for a native window that the host application
// made, so that the host can embed script-built panels and groups in it
// (and for the window of a workspace). Its type is "application"; scripts
// may look at it (its place, size, title and state are read from the native
// window each time) but cannot change, show, hide, centre, lay out or close
// it, and its handlers are never called. There is one proxy per native
// window: findOrCreate answers the listed one. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_TYPES_PROXYWINDOWELEMENT_H
#define WENDLIN_TYPES_PROXYWINDOWELEMENT_H

#include "wendlin/types/WindowElement.h"

namespace Wendlin {

/// Class id of the workspace a proxy stands in for (getAs).
constexpr uint32_t kWorkspaceID = 0x57734944; // 'WsID'

class ProxyWindowElement : public WindowElement {
public:
  /// workspace: not owned; its name becomes the element's name.
  explicit ProxyWindowElement(NbCore::LiveObject* workspace);

  using WindowElement::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  /// "Workspace" for a workspace's window, else "Window".
  const NbCore::String& getClassName() const override { return fClassName; }
  /// Calls nothing; 0 with an undefined result.
  int32_t callHandler(const NbCore::String& name, const NbCore::Array& arguments, NbCore::Variant& result,
                      NbCore::Error* error) override;
  /// A type registered for the class name ("Workspace:tab").
  bool isGenericType(const NbCore::String& type) const override;

  /// The listed proxy of native, else a new one with the widget creator
  /// makes for it (the window list holds the new one's reference). Throws
  /// -33 for a null native window or when no widget is made.
  static ProxyWindowElement* findOrCreate(NbCore::LiveObject* workspace, void* native, WidgetCreator creator,
                                          NbCore::Error* error);

protected:
  ~ProxyWindowElement() override = default;

private:
  NbCore::String fClassName;
  NbCore::LiveObject* fWorkspace;
};

} // namespace Wendlin

#endif
