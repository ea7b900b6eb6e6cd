//===- platform/stage/PlatStage.h - Web stages over the embedded engine ---===//
//
// A stage shows a web component or a web page inside one of our windows:
// an embedded web engine view (Qt WebEngine) that fills an overlay window
// made a child of the host window (PlatOverlay.h), so that it moves,
// layers and hides with its host. Its owner places it in global
// coordinates (SetBounds) and shows or hides it.
//
// Components. A component is a folder whose "index.html" the stage loads
// as a file URL; LoadComponent waits for the load and answers whether it
// succeeded. A component reaches its host through a web channel object
// named "kelvraHost" (qrc:///qtwebchannel/qwebchannel.js), whose methods
// carry the requests of the player's stage (StageRequestKind): call (the
// external-call text, answered with the host's answer text or null),
// trace, stageProperty (number; the value, or null), setStageProperty
// (number, value), resize (width, height), close and newStage (channel
// present); the last four are answered true at once and carried out once
// the channel's message has been handled, since they may end the stage.
// Values cross as JSON: booleans, numbers, {x, y} points, {x, y, width,
// height} rectangles and strings. The host calls into the component with
// Invoke, which runs window.kelvraStage.invoke(text) in the page and
// answers its return text; a page without that function answers
// kStageNoInvokeErr. A component may navigate only inside its own folder.
//
// Movie files. No player of the animation movies exists here:
// LoadMovieFile answers false.
//
// Web pages. ShowPage loads an address as a plain web page: it gets no web
// channel, cannot open windows, runs no plug-ins and, when local, cannot
// reach remote addresses. With scale-on-resize the page is zoomed to the
// stage's width against the width it was shown at.
//
// The engine's Chromium sandbox stays on for other users. Stages need a GUI application
// (HaveWindows, PlatWin.h) and the engine's module, libkelvra-stage.so of
// the frameworks folder, which the first stage loads (PlatLibraries.h
// judges it): Create answers null without either. Run as root, where the
// engine would end the program with its sandbox on, the first stage turns
// the sandbox off (QTWEBENGINE_DISABLE_SANDBOX) unless it already is, and
// says so once on standard error.
//
// Main thread only. Invoke and LoadComponent wait for the page in a local
// event loop that takes no user input, except while a page's request is
// being answered: the engine handles nothing else then, so LoadComponent
// answers true once the load has started and Invoke answers 0 with an
// empty answer, its call made in order once the page is there.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_STAGE_PLATSTAGE_H
#define PLATFORM_STAGE_PLATSTAGE_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/win/PlatWin.h"

namespace plat {

/// The page has no window.kelvraStage.invoke, or its invoke threw.
inline constexpr int32_t kStageNoInvokeErr = -2;
/// The page did not answer (it ended, or it hangs).
inline constexpr int32_t kStageNoAnswerErr = -3;

struct StagePoint {
  double x = 0;
  double y = 0;
  bool operator==(const StagePoint&) const = default;
};

struct StageRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const StageRect&) const = default;
};

/// A property value: a boolean, a 32-bit number, a point, a rectangle or
/// a text.
using StageValue = std::variant<bool, uint32_t, StagePoint, StageRect, std::string>;

enum class StageRequestKind { kResize, kClose, kGetProperty, kSetProperty, kCall, kNewStage, kTrace };

/// One request of a component to its host.
struct StageRequest {
  StageRequestKind kind = StageRequestKind::kCall;
  /// Resize: the size asked for.
  StagePoint size;
  std::optional<uint32_t> property;
  /// Get property: whether the stage itself is visible.
  bool stageVisible = true;
  /// Set property: the new value, when the page gave one it could be read as.
  std::optional<StageValue> value;
  /// Call and trace: the text.
  std::string text;
  /// New stage: whether the channel parameter was given.
  bool hasChannel = false;
};

class Stage;

/// The engine's module loaded in place of the frameworks folder's (tests
/// run outside the program's folders); before the first Create.
void SetStageModulePath(const std::string& path);

struct StageAnswer {
  std::optional<StageValue> value;
  std::optional<std::string> text;
  /// New stage: the stage made for it.
  Stage* newStage = nullptr;
};

/// The owner of a stage: answers its page's requests and hears clicks.
class StageHost {
public:
  virtual ~StageHost() = default;
  /// The status goes back to the page only as success or failure.
  virtual int32_t HandleStageRequest(const StageRequest& request, StageAnswer& answer) = 0;
  /// A mouse button went down in the stage.
  virtual void StageMouseDown() = 0;
};

enum class StageEdit { kCut, kCopy, kPaste, kClear, kSelectAll };

class Stage {
public:
  /// A hidden stage over host (an overlay child of it, 1 by 1 at the
  /// host's top-left). Null without a GUI or for an unknown host window.
  static std::unique_ptr<Stage> Create(WindowRef host, StageHost& owner);
  ~Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  /// The overlay window that holds the view.
  WindowRef GetWindow() const;

  /// Loads folder/index.html; false when the folder or page is missing or
  /// the load fails.
  bool LoadComponent(const std::string& folder);
  /// Always false: no movie player exists here.
  bool LoadMovieFile(const std::string& path);
  /// Shows an http, https or file address as a web page; false for any
  /// other scheme or a failing load. Does not wait for the page.
  bool ShowPage(const std::string& address);
  void SetScaleOnResize(bool scale);
  bool GetScaleOnResize() const;

  /// Runs window.kelvraStage.invoke(request); 0 and the answer (its text,
  /// empty for null or undefined) on success.
  int32_t Invoke(const std::string& request, std::string& answer);
  /// Runs a script in the page and answers its result as text (tests and
  /// diagnostics); nullopt when the page did not answer.
  std::optional<std::string> Evaluate(const std::string& script);

  /// Global coordinates.
  void SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void SetVisible(bool visible);
  bool IsVisible() const;
  /// Gives the view the keyboard focus; nextPart moves it on to the page's
  /// next focusable part (as Tab would).
  void Focus(bool nextPart);
  bool HasFocus() const;
  /// The page's own edit action.
  bool SendEditCommand(StageEdit command);

  /// The address shown, empty before a load.
  std::string GetAddress() const;
  /// The component folder loaded last; empty while a web page shows.
  std::string GetComponentFolder() const;

  class Impl;

private:
  explicit Stage(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> fImpl;
};

} // namespace plat

#endif
