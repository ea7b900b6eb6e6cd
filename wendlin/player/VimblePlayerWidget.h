//===- wendlin/player/VimblePlayerWidget.h - The embedded animation player ===//
//
// ZPE_Player is the host side of the player-embedding library: it makes
// the library's stage views (views of the class "com.tovik.zpe.stage"
// that the library registers), binds each to a player, loads movies and
// components, calls functions of the playing movie, answers the library's
// requests on the stage views (size, stage properties, calls from the
// movie, trace output, new stage windows) and keeps the stages one player
// owns. The library is reached only through the table of eight entry
// points the host lends the platform Wendlin object; without the table a
// player cannot be made (512, "vimbleplayer"). This program's host lends
// none, so scripts get no player; the tests lend a fake one.
//
// OS_VimblePlayerWidget is the widget of the "vimbleplayer" element: its
// view is the main stage, it sizes itself from the movie, shows a title
// beside the player, opens the stage windows the movie asks for and can
// leave Tab to the movie.
//
// The library's texts are UTF-8; a rectangle parameter ('boun', 'StPv' for
// bounds) is four floats (left, top, right, bottom) in a byte string, a
// size ('dims') an HIPoint (width, height), booleans are 0 or 1.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_PLAYER_VIMBLEPLAYERWIDGET_H
#define WENDLIN_PLAYER_VIMBLEPLAYERWIDGET_H

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/ctl/PlatCtl.h"
#include "wendlin/player/VimblePlayerElement.h"
#include "wendlin/views/HIViewWidget.h"
#include "wendlin/views/PanelWidgets.h"

namespace Wendlin {

namespace ZPE {
using Player = void*;
using Status = int32_t;
/// Entry points 3 (a movie file) and 4 (a component folder).
using LoadFn = Status (*)(Player player, const char* path);
/// Entry point 5: the player's attribute bits.
using ChangeAttributesFn = Status (*)(Player player, uint32_t attributes, uint32_t reserved);
/// Entry point 6: the player of a stage view.
using FromStageFn = Player (*)(plat::ControlRef stage);
/// Entry point 7: a call of the movie's; *result (malloc'd, may stay null)
/// is the reply, freed by the caller.
using CallExternalInterfaceFn = Status (*)(Player player, const char* request, char** result);

constexpr const char* kStageClass = "com.tovik.zpe.stage";
/// Event classes and kinds of the stage protocol.
constexpr uint32_t kEventClassStage = plat::FourCharCode("OVSt");
constexpr uint32_t kEventClassPlayer = plat::FourCharCode("OVPl");
constexpr uint32_t kResize = plat::FourCharCode("Rsz?");
constexpr uint32_t kGetProperty = plat::FourCharCode("StGp");
constexpr uint32_t kSetProperty = plat::FourCharCode("StSp");
constexpr uint32_t kDisposeStage = plat::FourCharCode("VpDs");
constexpr uint32_t kCallHost = plat::FourCharCode("VpAV");
constexpr uint32_t kTrace = plat::FourCharCode("VpTr");
constexpr uint32_t kCreateStage = plat::FourCharCode("VpCs");
/// Parameters.
constexpr uint32_t kParamDimensions = plat::FourCharCode("dims");
constexpr uint32_t kParamProperty = plat::FourCharCode("StPr");
constexpr uint32_t kParamValue = plat::FourCharCode("StPv");
constexpr uint32_t kParamRequest = plat::FourCharCode("Req ");
constexpr uint32_t kParamAnswer = plat::FourCharCode("ansr");
constexpr uint32_t kParamPlayer = plat::FourCharCode("StPl");
constexpr uint32_t kParamTransparent = plat::FourCharCode("Trp?");
constexpr uint32_t kParamDebugger = plat::FourCharCode("VlDb");
constexpr uint32_t kParamType = plat::FourCharCode("StTp");
constexpr uint32_t kParamChrome = plat::FourCharCode("StCh");
constexpr uint32_t kParamName = plat::FourCharCode("StId");
constexpr uint32_t kParamMaximizable = plat::FourCharCode("StMx");
constexpr uint32_t kParamMinimizable = plat::FourCharCode("StMi");
constexpr uint32_t kParamResizable = plat::FourCharCode("StRs");
constexpr uint32_t kParamBounds = plat::FourCharCode("boun");
constexpr uint32_t kParamCreatedStage = plat::FourCharCode("StCs");
/// Stage properties.
enum StageProperty : uint32_t { kStageActive = 0, kStageBounds = 2, kStageTitle = 6, kStageVisible = 7 };

/// A rectangle parameter's bytes, and back (false when it is none).
std::string packRect(const NbCore::Rect& r);
bool unpackRect(const std::string& bytes, NbCore::Rect& out);
} // namespace ZPE

class ZPE_Player {
public:
  struct StageRecord {
    int32_t id = 0;
    plat::ControlRef view = nullptr;
    plat::ControlRef auxiliaryView = nullptr;
    plat::WindowRef window = nullptr;
    bool pendingDelete = false;
    bool readyToDelete = false;
    plat::EventHandlerRef handler = nullptr;
  };

  ZPE_Player();
  virtual ~ZPE_Player();
  ZPE_Player(const ZPE_Player&) = delete;
  ZPE_Player& operator=(const ZPE_Player&) = delete;

  /// The main stage in window: 512 without the library's table.
  virtual plat::ControlRef createPlayer(plat::ControlRef parent, plat::WindowRef window, int32_t stageId,
                                        bool debugger, bool debugAttributes);
  virtual void attachStage(plat::ControlRef view, int32_t id, bool installHandler, bool debug);
  virtual ZPE::Player playerFromStage(plat::ControlRef view);
  virtual plat::ControlRef stageView(int32_t id);
  virtual StageRecord* findStage(int32_t id);
  virtual StageRecord* findStageByView(plat::ControlRef view);
  virtual int32_t stageIdOfView(plat::ControlRef view);
  virtual void getMovieSize(uint32_t& width, uint32_t& height) {
    width = fMovieWidth;
    height = fMovieHeight;
  }
  virtual void setMovieSize(uint32_t width, uint32_t height) {
    fMovieWidth = width;
    fMovieHeight = height;
  }
  virtual bool isStageActive(int32_t id);
  virtual void setStageActive(int32_t id, bool on);
  virtual bool getStageBoundsOf(int32_t id, NbCore::Rect& out) { return getStageBounds(id, out); }
  virtual bool setStageBoundsOf(int32_t id, const NbCore::Rect& r) { return setStageBounds(id, r); }
  /// Embedded stages: the auxiliary view's frame becomes reference and the
  /// stage takes r counted from reference's corner.
  virtual bool setStageBoundsRelative(int32_t id, const NbCore::Rect& r, const NbCore::Rect& reference);
  virtual bool isStageEnabled(int32_t id);
  virtual void setStageEnabled(int32_t id, bool enabled);
  /// A window stage's alpha; 1 for others.
  virtual double getStageAlpha(int32_t id);
  virtual void setStageAlpha(int32_t id, double alpha);
  /// How far a window stage's frame reaches past its content; all 0 for
  /// others.
  virtual void getStageFrameInsets(int32_t id, NbCore::Rect& out);
  virtual void setStageAuxiliaryView(int32_t id, plat::ControlRef view);
  /// Runs no loop: true; a modal one counts as a modal level of the
  /// toolkit and of the application for the call.
  virtual bool runStageModal(int32_t id, bool show, bool modal);
  virtual bool getStageMaximumSize(int32_t id, double& width, double& height);
  virtual bool getStageMinimumSize(int32_t id, double& width, double& height);
  /// A folder loads as a component, so does a movie beside its
  /// "<root>-app.xml" descriptor (its folder); anything else as a movie.
  virtual void loadMovie(const NbCore::String& path);
  virtual void loadComponent(const NbCore::String& path);
  virtual NbCore::String callMovieFunction(const NbCore::String& request);
  /// The movie's script interface for a package: it comes with the
  /// player library's script bridge, and with no bridge (its version
  /// answers 0, as here) there is none: null.
  virtual NbCore::LiveObject* getScriptInterface(const NbCore::String& packageName);
  virtual void releaseScriptInterface() {}
  virtual plat::WindowRef createStageWindow(uint32_t type, uint32_t chrome, bool transparent, bool maximizable,
                                            bool minimizable, bool resizable, bool closeBox,
                                            const NbCore::Rect& bounds);
  virtual plat::ControlRef createStage(ZPE::Player player, int32_t id, plat::ControlRef parent, plat::WindowRef window,
                                       const NbCore::Rect& bounds, bool transparent, bool debugger);
  virtual StageRecord* registerStage(int32_t id, plat::WindowRef window, plat::ControlRef view);
  virtual void processPendingDeletes();
  virtual NbCore::String handleCallFromMovie(const NbCore::String& request, bool& answered);
  virtual void removeStage(int32_t id, bool disposeWindow);
  virtual void deleteStageRecord(StageRecord* record, bool disposeWindow);

  // Host callbacks
  virtual int32_t callHost(const NbCore::String& name, const NbCore::Array& arguments, NbCore::Variant& result);
  virtual plat::ControlRef createStageForMovie(ZPE::Player player, const NbCore::String& name, uint32_t& type,
                                               uint32_t& chrome, bool& transparent, bool& maximizable,
                                               bool& minimizable, bool& resizable, const NbCore::Rect& bounds);
  virtual void trace(const NbCore::String& text) { (void)text; }
  virtual void onStageDisposed() { releaseScriptInterface(); }

  // Stage properties
  virtual bool queryStageActive(int32_t id, bool& out);
  virtual bool getStageBounds(int32_t id, NbCore::Rect& out);
  virtual bool setStageBounds(int32_t id, const NbCore::Rect& r);
  virtual bool getStageTitle(int32_t id, NbCore::String& out);
  virtual bool setStageTitle(int32_t id, const NbCore::String& title);
  virtual bool queryStageVisible(int32_t id, bool& out);
  virtual bool setStageVisible(int32_t id, bool visible);

  plat::ControlRef currentStage() const { return fCurrentStage; }
  size_t pendingDeleteCount() const { return fPendingDeletes.size(); }

  /// The eight entry points: those tests lend
  /// (wendlin/player/VimblePlayerWidgetTesting.h), else the host's (the
  /// platform Wendlin object's copy).
  static const void* const* entryPoints();

private:
  static plat::OSStatus stageHandler(plat::EventHandlerCallRef call, plat::EventRef event, void* data);
  plat::OSStatus handleStageEvent(plat::EventHandlerCallRef call, plat::EventRef event);
  void checkStatus(ZPE::Status status);

  plat::ControlRef fCurrentStage = nullptr;
  uint32_t fMovieWidth = 0;
  uint32_t fMovieHeight = 0;
  std::map<int32_t, std::unique_ptr<StageRecord>> fStages;
  std::vector<StageRecord*> fPendingDeletes;
};

class OS_VimblePlayerWidget : public MacOS_HIViewWidget, public ZPE_Player, public UIWidgetVimblePlayerInterface {
public:
  explicit OS_VimblePlayerWidget(ElementBase* element);
  ~OS_VimblePlayerWidget() override;

  UIWidgetInterface* getInterface(int32_t kind) override;
  void getPreferredSize(uint32_t& width, uint32_t& height) override;
  void getBounds(NbCore::Rect& out) override;
  void setBounds(const NbCore::Rect& bounds) override;
  void setEnabled(bool enabled) override;
  NbCore::String getTitle() override { return fTitle.title(); }
  void setTitle(const NbCore::String& title) override { fTitle.setTitle(title); }
  bool handleInputCharEvent(NativeEvent& event, const KeyState& keys) override;
  void detachView(bool dispose) override;

  // The element's interface
  void loadMovie(const NbCore::String& path) override { ZPE_Player::loadMovie(path); }
  NbCore::String invokePlayerFunction(const NbCore::String& request) override;

  // The player's host callbacks
  void setMovieSize(uint32_t width, uint32_t height) override;
  int32_t callHost(const NbCore::String& name, const NbCore::Array& arguments, NbCore::Variant& result) override;
  plat::ControlRef createStageForMovie(ZPE::Player player, const NbCore::String& name, uint32_t& type,
                                       uint32_t& chrome, bool& transparent, bool& maximizable, bool& minimizable,
                                       bool& resizable, const NbCore::Rect& bounds) override;
  void onStageDisposed() override;

  int32_t stageCount() const { return fStageCount; }
  bool letsPlayerHandleTabs() const { return fLetPlayerHandleTabs; }

private:
  OS_TitleLayoutManager fTitle{1};
  int32_t fStageCount = 0;
  bool fLetPlayerHandleTabs = false;
};

/// The creator of player widgets; a native object is refused with -33.
UIWidget* makeVimblePlayerWidget(ElementBase* element, void* native);

} // namespace Wendlin

#endif
