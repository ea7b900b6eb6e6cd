//===- platform/stage/StageView.h - The web engine's side of a stage ------===//
//
// A stage (PlatStage.h) is two halves: the overlay window and its place,
// kept by the program, and the engine's view inside it, which lives in a
// module of its own (libkelvra-stage.so in the frameworks folder) that the
// first stage loads. The program thus links no part of the web engine,
// and a start that shows no stage loads none of its libraries.
//
// The module exports one function, kStageViewMaker, of type
// StageViewMaker. Only Qt, the standard library and the types of
// PlatStage.h cross between the two; neither throws across.
//
// Private to platform/stage.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_STAGE_STAGEVIEW_H
#define PLATFORM_STAGE_STAGEVIEW_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/stage/PlatStage.h"

class QKeyEvent;
class QWindow;

namespace plat {

/// What the view asks of the half of its stage that the program keeps.
class StageViewOwner {
public:
  virtual ~StageViewOwner() = default;
  /// The overlay's window, which the view's window goes into; null once
  /// the overlay has gone.
  virtual QWindow* OverlayWindow() = 0;
  /// The window the stage shows in (the host, under the overlay); null
  /// once it has gone.
  virtual QWindow* HostWindow() = 0;
  /// Whether the stage is shown (a page asks).
  virtual bool StageVisible() const = 0;
  /// A key with Command that the page does not edit with: the host
  /// window's menus have it first; true when one took it.
  virtual bool OfferKeyToMenus(QKeyEvent* key) = 0;
};

/// The engine's view of one stage, inside its overlay. Its calls are those
/// of Stage that the engine answers (see PlatStage.h); it goes with its
/// stage, leaving the overlay first.
class StageView {
public:
  virtual ~StageView() = default;
  virtual bool LoadComponent(const std::string& folder) = 0;
  virtual bool ShowPage(const std::string& address) = 0;
  virtual void SetScaleOnResize(bool scale) = 0;
  virtual bool GetScaleOnResize() const = 0;
  virtual int32_t Invoke(const std::string& request, std::string& answer) = 0;
  virtual std::optional<std::string> Evaluate(const std::string& script) = 0;
  /// The overlay took this size.
  virtual void SetSize(int width, int height) = 0;
  virtual void Focus(bool nextPart) = 0;
  virtual bool HasFocus() const = 0;
  virtual bool SendEditCommand(StageEdit command) = 0;
  virtual std::string GetAddress() const = 0;
  virtual std::string GetComponentFolder() const = 0;
};

/// Makes the view of a new stage, 1 by 1, shown inside the overlay; its
/// page's requests go to host.
using StageViewMaker = StageView* (*)(StageViewOwner& owner, StageHost& host);

/// The name under which the module exports its StageViewMaker.
inline constexpr char kStageViewMaker[] = "KelvraMakeStageView";

} // namespace plat

#endif
