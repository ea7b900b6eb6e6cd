// QXFClientUIHandler.h - lends the controls of the download dialog's settings column to the sink plug-in by name.
//
// The dialog makes one handler (reference count 1, its own) with its
// settings column "options_widget" as root and hands it to the sink with
// ISinkUICapabilities::SetClientUIHandler. GetUIElement finds the first
// object below the root (depth first, children in the order they were
// added, each before its own children; the root itself is not searched)
// whose object name equals the name byte for byte, and lends it when its
// class is exactly one of the twelve kinds (a subclass is refused): a new
// wrapper (QXFWidgets.h) every time, connected to the widget's user-action
// signal. The handler remembers nothing; the wrappers live as long as their
// widgets. GUI thread only; nothing is locked.
//
// The dialog deletes the handler itself when it is destroyed, whatever the
// count; no destructor is virtual in the plug-in's view of the chain.
#ifndef FETCHORA_ENGINE_CLIENTUI_QXFCLIENTUIHANDLER_H
#define FETCHORA_ENGINE_CLIENTUI_QXFCLIENTUIHANDLER_H

#include "fetchora/engine/CBaseImpl.h"
#include "fetchora/engine/QXFElementInterfaces.h"

class QWidget;

class QXFClientUIHandler : public CBaseImpl<IClientUIHandler> {
public:
  // root is not owned; it outlives the handler.
  explicit QXFClientUIHandler(QWidget* root) : root_(root) {}

  // kQuixOk with the kind's interface (typed as its base) in *element, or
  // kQuixErrFail with null for an unknown name or a class outside the
  // twelve. A null name finds nothing; a null element is not written.
  int32_t GetUIElement(const char* name, IFxElementBase** element) override;

  QWidget* root() const { return root_; }

private:
  QWidget* const root_;
};

#endif
