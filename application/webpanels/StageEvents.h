//===- application/webpanels/StageEvents.h - A stage's requests to its host =//
//
// The stage that shows a movie pane's movie asks its host for the stage's
// properties, asks to resize or close its stage, calls the program, asks
// for a new stage and writes trace text. These are the host's answers.
// The web stage (WebStage.h, over plat::Stage) and tests, with a fake
// stage, turn their requests into a StageEvent and carry the reply back.
//
// Properties, answered only for a pane outside a browser window (inside
// one the answer is noErr without a value):
//   0 the host window is active        5 the point (10, 10)
//   1 the host window is modal         6 the host window's title
//   2 the host window's bounds, origin 7 the stage and the window visible
//     at their centre, and their size  8 0
//   3 0                                258 false
//   4 the point (1024, 1024)
// Settable: 2 (left, top, width, height), 6 (title), 7 (visible). An
// unknown number is logged and answers eventNotHandledErr.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_STAGEEVENTS_H
#define APPLICATION_WEBPANELS_STAGEEVENTS_H

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/stage/PlatStage.h"

namespace KelvraUI {

inline constexpr int32_t kStageNoErr = 0;
inline constexpr int32_t kStageEventNotHandled = -9874;
inline constexpr int32_t kStageWindowEventNotHandled = -9870;

// Values as the web stage carries them.
using plat::StagePoint;
using plat::StageRect;
using plat::StageValue;

/// The window that holds a movie pane, as the stage sees it.
class StageHostWindow {
public:
  virtual ~StageHostWindow() = default;
  virtual bool HasSystemWindow() const = 0;
  virtual bool IsActive() const = 0;
  virtual bool IsModal() const = 0;
  virtual bool IsVisible() const = 0;
  /// Desktop bounds.
  virtual void GetBounds(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const = 0;
  virtual std::string GetTitle() const = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void MoveTo(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  virtual void SizeTo(int32_t width, int32_t height) = 0;
  virtual void AutoPosition(int32_t mode) = 0;
  /// Closes the window, which deletes itself.
  virtual void CloseAndDelete() = 0;
};

/// A movie pane, as its stage's requests need it.
class StageClient {
public:
  virtual ~StageClient() = default;
  virtual bool IsOutsideBrowserWindow() const = 0;
  /// Null when the pane is in no window.
  virtual StageHostWindow* GetStageHostWindow() = 0;
  virtual void SyncStageWindow() = 0;
  /// May throw; the thrower's call is then logged and answered.
  virtual std::optional<std::string> HandleExternalCall(intptr_t context,
                                                        const std::string& request) = 0;
  /// A stand-alone stage window's pane for a movie's new stage; null when
  /// none can be made.
  virtual StageClient* MakeStageWindow() = 0;
  virtual bool HasStageView() const = 0;
};

/// The pane's answer to a call from its movie; none without a pane.
std::optional<std::string> DispatchExternalCall(intptr_t context, const std::string& request, StageClient* pane);

enum class StageEventKind { kResize, kClose, kGetProperty, kSetProperty, kCall, kNewStage, kTrace, kOther };

struct StageEvent {
  StageEventKind kind = StageEventKind::kOther;
  /// Resize: the requested size.
  std::optional<StagePoint> size;
  std::optional<uint32_t> property;
  /// Get property 7: the stage's own visibility.
  bool stageVisible = true;
  std::optional<StageValue> value;
  /// Call and trace.
  std::optional<std::string> request;
  /// New stage: the channel parameter, which must be present.
  bool hasChannel = false;
};

struct StageReply {
  std::optional<StageValue> value;
  std::optional<std::string> answer;
  StageClient* newStage = nullptr;
};

int32_t HandleStageEvent(StageClient* pane, const StageEvent& event, StageReply& reply);
int32_t HandleStageGetProperty(StageClient* pane, std::optional<uint32_t> property,
                               bool stageVisible, std::optional<StageValue>& value);
int32_t HandleStageSetProperty(StageClient* pane, std::optional<uint32_t> property,
                               const std::optional<StageValue>& value);

} // namespace KelvraUI

#endif
