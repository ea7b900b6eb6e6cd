//===- scriptbridge/tarvoadapter/WendlinForTarvo.h - The framework back end -===//
//
// WendlinForTarvo is the script-UI library object of the framework back
// end: it owns the event dispatcher (an executable of the application,
// open while the back end is initialised), makes the script window elements
// that stand for the program's framework windows, binds script groups to
// the scripting host's panes, and at shut-down reports the window and group
// elements still alive. Edit texts and drop-down lists made in its windows
// (theme "KelvraMainWindow") draw their text with a black pen.
//
// The toolkit's own start-up (fonts, resources, the "Wendlin" factory) is
// the platform object's: this object never starts the base, so the base's
// shut-down has nothing to undo here.
//
// Statuses: -33 (started already; elements left at shut-down), -28 (out of
// memory), 501 (terminate before start), 551 (anything unexpected), or a
// script-UI error's own number. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTBRIDGE_TARVOADAPTER_WENDLINFORTARVO_H
#define SCRIPTBRIDGE_TARVOADAPTER_WENDLINFORTARVO_H

#include <cstdint>
#include <functional>

#include "wendlin/object/WendlinBase.h"

namespace Tarvo {
class CApplication;
class CExecutable;
class CWindow;
} // namespace Tarvo

namespace KelvraUI {
class KelvraWendlinPane;
} // namespace KelvraUI

namespace Wendlin {

class ElementBase;
class TarvoEventDispatcher;
class TarvoSystemPaneWidget;

class WendlinForTarvo : public WendlinBase {
public:
  /// The host's interface brightness now (0 to 1), which hosted script UI
  /// draws its default background and text by.
  using InterfaceLevelSource = std::function<float()>;
  /// The level without a source: the host's setting's default, 214 / 255.
  static constexpr float kDefaultInterfaceLevel = 214.0f / 255.0f;

  /// hostConfig is the host's; it is only handed back. The object made
  /// last is the current back end.
  explicit WendlinForTarvo(const void* hostConfig, InterfaceLevelSource interfaceLevel = {});

  /// Never the base's start-up (see above).
  bool isStarted() const override { return false; }
  bool isInitialized() const { return fInitialized; }

  /// Makes and opens the dispatcher as an executable of application (none:
  /// free-standing); -33 when initialised already.
  int32_t start(Tarvo::CExecutable* application);
  /// Closes and deletes the dispatcher; pushes "<class> shutdown failed:
  /// <n> elements remaining" (-33) for window and group elements still
  /// alive, and the status itself when it is not 0.
  int32_t terminate(NbCore::Error* error);

  Tarvo::CExecutable* getApplication() const { return fApplication; }
  TarvoEventDispatcher* getEventDispatcher() const { return fDispatcher; }
  const void* getHostConfig() const { return fHostConfig; }
  float interfaceLevel() const { return fInterfaceLevel ? fInterfaceLevel() : kDefaultInterfaceLevel; }

  /// A new window element of type bound to window (one reference for the
  /// caller); null before start or on any failure.
  ElementBase* createWindowElement(const NbCore::String& type, Tarvo::CWindow& window);
  /// The caller's reference to a window element of createWindowElement,
  /// given back as its window goes: the element also leaves the list of
  /// windows that holds every window element, so nothing of it outlives
  /// the window.
  static void disposeWindowElement(ElementBase* element);
  /// The widget that binds element to pane, with its graphics state made
  /// with the two inheritance flags.
  TarvoSystemPaneWidget* createSystemPaneWidget(ElementBase* element, KelvraUI::KelvraWendlinPane& pane,
                                                bool inheritBackground, bool inheritForeground);

  /// The back end made last; null once it is gone.
  static WendlinForTarvo* current();
  /// Whether the edit texts and drop-down lists of host windows get the
  /// black text pen: from the first host window element until terminate.
  static bool hasTextPenHooks();

protected:
  /// terminate without an error object.
  ~WendlinForTarvo() override;

private:
  const void* fHostConfig;
  InterfaceLevelSource fInterfaceLevel;
  Tarvo::CExecutable* fApplication = nullptr;
  TarvoEventDispatcher* fDispatcher = nullptr;
  bool fInitialized = false;
};

} // namespace Wendlin

#endif
