//===- wendlin/types/ProxyWindowElement.cpp - Host windows for scripts ----===//

#include "wendlin/types/ProxyWindowElement.h"

#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

IdList ProxyIds(std::initializer_list<uint32_t> ids) {
  IdList out;
  for (uint32_t id : ids) {
    out.append(id);
  }
  return out;
}

} // namespace

// The name is copied as text here, once, so the proxy keeps no link to the workspace's own "name"
// value. A workspace whose name reads undefined leaves the proxy without one.
ProxyWindowElement::ProxyWindowElement(LiveObject* workspace)
    : fClassName(workspace ? "Workspace" : "Window"), fWorkspace(workspace) {
  if (workspace) {
    Variant name;
    getMemberByName(workspace, String("name"), name);
    if (!name.isUndefined()) {
      setPropertyValue(MemberIDs::kName, Variant(toText(name)), false, nullptr);
    }
  }
  // findOrCreate compares this type text when it looks for a listed proxy, so the two places have
  // to agree.
  setTypeName(String("application"));
  auto* properties = new LiveObject(String("CreationProperties"), true);
  properties->createProperty(String("_proxyWindow_"), Variant(true));
  Variant value;
  value.setLiveObject(properties);
  // The Variant keeps the object alive from here on, so the creating reference is given up before
  // the put.
  properties->release();
  put(MemberIDs::kCreationProperties, value, nullptr);
  setReadOnlyProperties(ProxyIds({MemberID("actv"), MemberID("bnds"), MemberID("cncl"), MemberID("dflt"), MemberID("enbl"), MemberID("fbnd"), MemberID("floc"), MemberID("fsiz"), MemberID("htip"), MemberID("locn"), MemberID("mxmz"), MemberID("mnmz"), MemberID("mxsz"), MemberID("mnsz"), MemberID("psiz"), MemberID("size"), MemberID("text"), MemberID("titl"), MemberID("vsbl")}));
  setHiddenProperties(ProxyIds({MemberID("cntr"), MemberID("clos"), MemberID("hide"), MemberID("laot"), MemberID("show"), MemberID("updt")}));
  invalidateProperties(ProxyIds({MemberID("actv"), MemberID("enbl"), MemberID("floc"), MemberID("fsiz"), MemberID("locn"), MemberID("mxmz"), MemberID("mnmz"), MemberID("size"), MemberID("text"), MemberID("vsbl")}));
}

void* ProxyWindowElement::getAs(uint32_t id) {
  if (id == kProxyWindowElementID) {
    return this;
  }
  // The answer is the workspace pointer itself, not this element, and it is null for a proxy made
  // without a workspace; the base is not asked in that case.
  if (id == kWorkspaceID) {
    return fWorkspace;
  }
  return WindowElement::getAs(id);
}

const void* ProxyWindowElement::getAs(uint32_t id) const {
  if (id == kProxyWindowElementID) {
    return this;
  }
  if (id == kWorkspaceID) {
    return fWorkspace;
  }
  return WindowElement::getAs(id);
}

int32_t ProxyWindowElement::callHandler(const String&, const Array&, Variant& result, NbCore::Error*) {
  result.doErase();
  return 0;
}

bool ProxyWindowElement::isGenericType(const String& type) const {
  return isTypeRegistered(type, fClassName);
}

// An existing proxy is answered as it is, and the workspace and creator arguments then go unused.
// The reference from new is not released here, because WindowElement::removeChild gives it up when
// the proxy leaves the list.
ProxyWindowElement* ProxyWindowElement::findOrCreate(LiveObject* workspace, void* native, WidgetCreator creator,
                                                     NbCore::Error*) {
  if (!native) {
    throw RuntimeError(kErrNoObject);
  }
  if (WindowElementBase* root = rootWindow()) {
    const ElementList windows = root->getChildren();
    for (int32_t i = 0; i < windows.size(); ++i) {
      Variant type;
      windows[i]->get(MemberIDs::kType, type, nullptr);
      UIWidget* w = windows[i]->getLiveWidget();
      // The type text alone is not enough: the element also needs a live widget whose native view
      // is this very window, so a proxy that has lost its widget does not match.
      if (!type.isUndefined() && toText(type) == String("application") && w && w->getNativeView() == native) {
        if (auto* proxy = static_cast<ProxyWindowElement*>(windows[i]->getAs(kProxyWindowElementID))) {
          return proxy;
        }
      }
    }
  }
  auto* proxy = new ProxyWindowElement(workspace);
  UIWidget* made = creator ? creator(proxy, native) : nullptr;
  if (!made) {
    throw RuntimeError(kErrNoObject);
  }
  // The creator takes the element as an argument, so the proxy has to exist before its widget and
  // gets it only now.
  proxy->setWidget(made);
  proxy->resetPropertyStates();
  return proxy;
}

} // namespace Wendlin
