//===- scripting/host/OSWendlinScriptUI.h - The platform script-UI object ===//
//
// The program's platform script-UI object: the toolkit's platform Wendlin
// object (wendlin/carbon/OSWendlin.h) behind the interface the script-UI
// wrapper drives. The wrapper's host services become the Wendlin object's
// host callbacks: the script-method call (word 1), the window finder that
// makes host objects (word 5), the program's tab library's table (words 6
// and 7, scripting/host/WorkspaceLibrary.h), the player library's table
// (word 8), the service that does nothing, which takes the table back
// (word 9), and the edit-key handler as the fallback for native events no
// widget handled (word 10). Every callback gets this adapter back as its user data. Its
// start installs the native widgets (wendlin/views) for the element
// classes before the Wendlin object starts, and once it started puts the
// tab library's workspace in place of its default one.
//
// The program installs MakeOSWendlinScriptUI with SetScriptUIMakers before
// the scripting host starts. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_OSWENDLINSCRIPTUI_H
#define SCRIPTING_HOST_OSWENDLINSCRIPTUI_H

#include "scripting/host/WendlinWrapper.h"
#include "wendlin/carbon/OSWendlin.h"

namespace KelvraScripting {

class OSWendlinScriptUI : public PlatformScriptUI {
public:
  explicit OSWendlinScriptUI(const PlatformHostServices& services);
  /// Terminates a Wendlin object still started, then lets it go.
  ~OSWendlinScriptUI() override;
  OSWendlinScriptUI(const OSWendlinScriptUI&) = delete;
  OSWendlinScriptUI& operator=(const OSWendlinScriptUI&) = delete;

  int32_t start(NbCore::Error* error) override;
  void stop(NbCore::Error* error) override;
  /// Defines the application font kind ("dialog") from font.
  int32_t setDefaultFont(const NbCore::String& kind, const NbCore::String& font, NbCore::Error* error) override;
  /// The Wendlin object's view wrapper, with one reference for the caller
  /// beside the element tree's; throws its error when it makes none.
  NbCore::LiveObject* createContainerElement(NbCore::LiveObject* window, const NbCore::String& kind,
                                             plat::ControlRef container, const NbCore::String& title) override;

  Wendlin::OSWendlin& wendlin() const { return *fWendlin; }
  const PlatformHostServices& services() const { return fServices; }

private:
  PlatformHostServices fServices;
  Wendlin::OSWendlin* fWendlin = nullptr;
};

/// The maker the program installs (SetScriptUIMakers).
PlatformScriptUI* MakeOSWendlinScriptUI(const PlatformHostServices& services);

} // namespace KelvraScripting

#endif
