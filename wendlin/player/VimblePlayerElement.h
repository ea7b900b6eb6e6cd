//===- wendlin/player/VimblePlayerElement.h - The animation player element ===//
//
// The element type "vimbleplayer" embeds an animation player in a script
// window. Scripts load a movie (a file, or an http or https address) and
// call functions the movie exposes ("invokePlayerFunction"); the movie
// calls functions the script stored on the element. Both directions speak
// the player's external-interface XML (ExternalInterfaceMessage.h) through
// the player widget's interface (kind 5).
//
// The first creation argument is the movie, loaded whenever the element's
// widget and children are made; the second the creation properties
// ("letPlayerHandleTabs", "enableDebugger", "packageName", read by the
// widget). Without a widget every method fails with -33.
//
// Loading: http and https addresses (any case) pass unchanged; anything
// else, a "file://" prefix taken off, names a file that must exist (48);
// nothing is run.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_PLAYER_VIMBLEPLAYERELEMENT_H
#define WENDLIN_PLAYER_VIMBLEPLAYERELEMENT_H

#include <cstdint>

#include "wendlin/element/ElementBase.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

constexpr uint32_t kVimblePlayerElementID = 0x4D202029;

/// What the player element asks of its widget (interface kind 5).
class UIWidgetVimblePlayerInterface : public UIWidgetInterface {
public:
  virtual void loadMovie(const NbCore::String& path) = 0;
  /// The reply's XML to an invoke message; empty for none.
  virtual NbCore::String invokePlayerFunction(const NbCore::String& request) = 0;
};

class VimblePlayerElement : public ElementBase {
public:
  /// The prototype; registers the class and its type.
  explicit VimblePlayerElement(WidgetCreator creator);

  using ElementBase::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  ElementBase* createElement(ElementBase* parent, const NbCore::String& typeName,
                             const NbCore::Array& arguments) override;
  /// The base's, then the movie is loaded when one was given.
  int32_t initializeChildren(NbCore::Error* error) override;

  const NbCore::Variant& movie() const { return fMovie; }
  /// The path or address "loadMovie" hands the player for a; throws 48 for
  /// a file that does not exist.
  static NbCore::String moviePathFor(const NbCore::Variant& a);

protected:
  ~VimblePlayerElement() override;

private:
  VimblePlayerElement(ElementBase* parent, const NbCore::String& typeName, const NbCore::Array& arguments);
  void attachGroups();

  NbCore::Variant fMovie;
};

/// Lets the platform factory make the player's prototype with creator.
void installPlayerElement(WidgetCreator creator);

} // namespace Wendlin

#endif
