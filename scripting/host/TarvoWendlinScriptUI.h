//===- scripting/host/TarvoWendlinScriptUI.h - The framework script-UI object ===//
//
// The program's framework script-UI object: the toolkit's framework back
// end (scriptbridge/tarvoadapter/WendlinForTarvo.h) behind the interface the
// script-UI wrapper drives. It binds the window elements that stand for
// the program's windows and the script groups of KelvraWendlinPanes to the
// framework, and hands the framework's menus, commands, values and keys to
// the back end's event dispatcher.
//
// The program installs MakeTarvoWendlinScriptUI with SetScriptUIMakers
// before the scripting host starts. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_TARVOWENDLINSCRIPTUI_H
#define SCRIPTING_HOST_TARVOWENDLINSCRIPTUI_H

#include "scripting/host/WendlinWrapper.h"

namespace Wendlin {
class WendlinForTarvo;
} // namespace Wendlin

namespace KelvraScripting {

class TarvoWendlinScriptUI : public FrameworkScriptUI {
public:
  explicit TarvoWendlinScriptUI(const FrameworkHostServices& services);
  /// Terminates a back end still initialised, then lets it go.
  ~TarvoWendlinScriptUI() override;
  TarvoWendlinScriptUI(const TarvoWendlinScriptUI&) = delete;
  TarvoWendlinScriptUI& operator=(const TarvoWendlinScriptUI&) = delete;

  int32_t start(Tarvo::CApplication* application) override;
  /// Reports the elements left alive on standard error.
  void stop() override;
  NbCore::LiveObject* createHostWindowElement(const NbCore::String& kind, Tarvo::CWindow& window) override;
  void disposeHostWindowElement(NbCore::LiveObject& element) override;
  /// The element's own widget (its native group) becomes the delegate of
  /// the pane's widget; an element without one takes the pane's widget.
  void attachSystemPaneWidget(NbCore::LiveObject& element, KelvraUI::KelvraWendlinPane& pane, bool inheritBackground,
                              bool inheritForeground) override;
  bool hasEventDispatcher() const override;
  bool dispatchMenu(const Tarvo::CMenuMessage& message) override;
  bool dispatchCommand(const Tarvo::CCommandMessage& message) override;
  bool dispatchValue(const Tarvo::CValueMessage& message) override;
  bool dispatchKeyboard(const Tarvo::CKeyboardMessage& message) override;

  Wendlin::WendlinForTarvo& backEnd() const { return *fBackEnd; }
  const FrameworkHostServices& services() const { return fServices; }

private:
  FrameworkHostServices fServices;
  Wendlin::WendlinForTarvo* fBackEnd = nullptr;
};

/// The maker the program installs (SetScriptUIMakers).
FrameworkScriptUI* MakeTarvoWendlinScriptUI(const FrameworkHostServices& services);

} // namespace KelvraScripting

#endif
