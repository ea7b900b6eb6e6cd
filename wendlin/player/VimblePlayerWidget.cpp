//===- wendlin/player/VimblePlayerWidget.cpp - The embedded animation player ===//
#include "wendlin/player/VimblePlayerWidget.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/PlatWinLayer.h"
#include "scriptruntime/nbcore/FileSpec.h"
#include "scriptruntime/nbcore/Localizer.h"
#include "wendlin/carbon/OSWendlin.h"
#include "wendlin/carbon/ViewWidgetRegistry.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/player/ExternalInterfaceMessage.h"
#include "wendlin/player/VimblePlayerWidgetTesting.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"

using NbCore::Array;
using NbCore::Rect;
using NbCore::String;
using NbCore::Variant;

namespace Wendlin {

// The entry points the tests set in place of the player's
// (VimblePlayerWidgetTesting.cpp).
const void* const* gTestPlayerEntryPoints = nullptr;

namespace {

/// The library is not available (argument: the element type).
constexpr int32_t kErrNoPlayerLibrary = 512;
constexpr int32_t kTabKeyCode = 48;

using MessagePtr = std::unique_ptr<ExternalInterfaceMessage, void (*)(ExternalInterfaceMessage*)>;
MessagePtr Message(ExternalInterfaceMessage* m) {
  return MessagePtr(m, [](ExternalInterfaceMessage* made) { made->destroy(); });
}

// Looks up a slot of the player's function table and casts it to Fn. Nothing checks that the type
// fits the index, so the two must agree at each use: 3 loads a movie, 4 a component, 5 changes
// attributes, 6 finds a stage's player, 7 calls a movie function. The result is null without a
// table, and callers must test it.
template <typename Fn>
Fn Entry(int index) {
  const void* const* table = ZPE_Player::entryPoints();
  return table ? reinterpret_cast<Fn>(const_cast<void*>(table[index])) : nullptr;
}

const char* StatusText(ZPE::Status status) {
  switch (status) {
  case 3:
  case 4:
  case 5: return "internal player error";
  case 6: return "requested operation has not been implemented";
  case 10: return "unsupported hardware/software configuration";
  case 32: return "unknown VimbleScript error";
  case 65536: return "out of memory";
  case 65537: return "internal player exception";
  default: return "unknown";
  }
}

[[noreturn]] void Fail(const char* text) {
  throw RuntimeError(kErrGeneral, Variant(String(text)));
}

// Turns a size into whole pixels: 12.7 gives 12, -3 gives 0. The negated test sends NaN to 0 as
// well. 4294967295.0f is really 2^32 as a float, so whatever lies below it fits; a cast outside
// the range would be undefined behaviour.
uint32_t Clamp(float v) {
  if (!(v > 0)) {
    return 0;
  }
  return v >= 4294967295.0f ? 4294967295u : static_cast<uint32_t>(v);
}

bool Flag(plat::EventRef event, uint32_t name) {
  uint32_t v = 0;
  return event->GetParameter(name, v) && v != 0;
}

// The two types order their edges differently: left, top, right, bottom becomes top, left, bottom,
// right. So {10, 20, 110, 70} turns into {20, 10, 70, 110}, with fractions cut off.
plat::CtlRect ToCtl(const Rect& r) {
  return plat::CtlRect{int32_t(r.top), int32_t(r.left), int32_t(r.bottom), int32_t(r.right)};
}

// The events a stage's handler is installed for, in createStage() and attachStage(). A new case in
// handleStageEvent() is reached only if its event is listed here too.
constexpr plat::EventTypeSpec kStageEvents[] = {
    {ZPE::kEventClassStage, ZPE::kResize},       {ZPE::kEventClassStage, ZPE::kGetProperty},
    {ZPE::kEventClassStage, ZPE::kSetProperty},  {ZPE::kEventClassStage, ZPE::kDisposeStage},
    {ZPE::kEventClassPlayer, ZPE::kCallHost},    {ZPE::kEventClassPlayer, ZPE::kTrace},
    {ZPE::kEventClassPlayer, ZPE::kCreateStage}, {plat::kEventClassControl, plat::kEventControlDispose},
};

} // namespace

namespace ZPE {

// Event parameters carry a rectangle as 16 raw bytes: four floats in the order left, top, right,
// bottom. unpackRect() must read the same order.
std::string packRect(const Rect& r) {
  const float v[4] = {float(r.left), float(r.top), float(r.right), float(r.bottom)};
  return std::string(reinterpret_cast<const char*>(v), sizeof v);
}

bool unpackRect(const std::string& bytes, Rect& out) {
  float v[4];
  // Any other length is refused, and out keeps what it held. memcpy is used because the string's
  // buffer need not be aligned for floats.
  if (bytes.size() != sizeof v) {
    return false;
  }
  std::memcpy(v, bytes.data(), sizeof v);
  out = Rect{v[0], v[1], v[2], v[3]};
  return true;
}

} // namespace ZPE

// The player host ------------------------------------------------------------------------------------

const void* const* ZPE_Player::entryPoints() {
  return gTestPlayerEntryPoints ? gTestPlayerEntryPoints : playerFunctionTable();
}

ZPE_Player::ZPE_Player() = default;

ZPE_Player::~ZPE_Player() {
  releaseScriptInterface();
  // Marked first: deleteStageRecord() would otherwise only queue a record whose window is to be
  // disposed of, and the queue is not worked off after this.
  for (auto& [id, record] : fStages) {
    record->readyToDelete = true;
  }
  // The ids are copied because removeStage() erases from fStages, which would upset a loop over
  // the map itself.
  std::vector<int32_t> ids;
  for (const auto& [id, record] : fStages) {
    ids.push_back(id);
  }
  for (int32_t id : ids) {
    removeStage(id, true);
  }
  fPendingDeletes.clear();
}

void ZPE_Player::checkStatus(ZPE::Status status) {
  if (status == 0) {
    return;
  }
  char text[160];
  // The cast to 32 bits keeps a negative status from printing as sixteen hex digits where long has
  // 64 bits. Status 6 reads "VimblePlayer error 0x6: requested operation has not been
  // implemented".
  std::snprintf(text, sizeof text, "VimblePlayer error 0x%lx: %s", static_cast<unsigned long>(uint32_t(status)),
                StatusText(status));
  Fail(text);
}

plat::ControlRef ZPE_Player::createPlayer(plat::ControlRef parent, plat::WindowRef window, int32_t stageId,
                                          bool debugger, bool debugAttributes) {
  // Tested before a view is made, since attachStage() would skip the attributes silently without
  // this entry.
  if (!Entry<ZPE::ChangeAttributesFn>(5)) {
    throw RuntimeError(kErrNoPlayerLibrary, Variant(String("vimbleplayer")));
  }
  plat::ControlRef view = nullptr;
  try {
    view = createStage(nullptr, stageId, parent, window, Rect{0, 0, 1, 1}, false, debugger);
  } catch (const RuntimeError& e) {
    // A missing library keeps its own code, so the caller can tell it from other RuntimeErrors,
    // which all become one general error.
    if (e.getCode() == kErrNoPlayerLibrary) {
      throw;
    }
    Fail("error creating VimblePlayer");
  }
  attachStage(view, stageId, false, debugAttributes);
  return view;
}

void ZPE_Player::attachStage(plat::ControlRef view, int32_t id, bool installHandler, bool debug) {
  // From here on loadMovie(), loadComponent() and callMovieFunction() go to this stage.
  fCurrentStage = view;
  if (installHandler) {
    if (StageRecord* record = findStage(id); record && !record->handler) {
      throwIfOSError(plat::InstallEventHandler(plat::GetControlEventTarget(view), &stageHandler,
                                               std::size(kStageEvents), kStageEvents, this, &record->handler));
    }
  }
  if (auto change = Entry<ZPE::ChangeAttributesFn>(5)) {
    checkStatus(change(playerFromStage(view), debug ? 6 : 2, 0));
  }
}

ZPE::Player ZPE_Player::playerFromStage(plat::ControlRef view) {
  auto from = Entry<ZPE::FromStageFn>(6);
  return from ? from(view) : nullptr;
}

plat::ControlRef ZPE_Player::stageView(int32_t id) {
  StageRecord* record = findStage(id);
  return record ? record->view : nullptr;
}

ZPE_Player::StageRecord* ZPE_Player::findStage(int32_t id) {
  auto it = fStages.find(id);
  return it == fStages.end() ? nullptr : it->second.get();
}

ZPE_Player::StageRecord* ZPE_Player::findStageByView(plat::ControlRef view) {
  for (auto& [id, record] : fStages) {
    if (record->view == view) {
      return record.get();
    }
  }
  return nullptr;
}

// Ids given out by the widget start at 1, so 0 can stand for an unknown view; looking up 0 then
// finds nothing.
int32_t ZPE_Player::stageIdOfView(plat::ControlRef view) {
  StageRecord* record = findStageByView(view);
  return record ? record->id : 0;
}

bool ZPE_Player::isStageActive(int32_t id) {
  bool on = false;
  return queryStageActive(id, on) && on;
}

void ZPE_Player::setStageActive(int32_t id, bool on) {
  StageRecord* record = findStage(id);
  if (!record) {
    return;
  }
  // A stage with a window can be brought to the front but not put back: off does nothing there.
  // Without a window the keyboard focus is given to the view or taken away from it.
  if (record->window) {
    if (on) {
      plat::SelectWindow(record->window);
    }
    return;
  }
  plat::SetKeyboardFocus(plat::GetControlOwner(record->view), record->view,
                         on ? plat::kControlButtonPart : plat::kControlNoPart);
}

// Four routes, in this order: a web address as it stands, a folder as a component, a file with a
// descriptor beside it as the component of its folder, and any other file as a movie. All go to
// fCurrentStage, so a stage must be attached first.
void ZPE_Player::loadMovie(const String& path) {
  auto load = Entry<ZPE::LoadFn>(3);
  if (!load) {
    throw RuntimeError(kErrNoPlayerLibrary, Variant(String("vimbleplayer")));
  }
  // A web address is the player's to fetch, as it stands.
  String rest = path;
  const String scheme = rest.split(u':').toLower();
  // The test for a colon keeps a file called just "http" on the file route.
  if (path.find(u':') != String::npos && (scheme == String("http") || scheme == String("https"))) {
    checkStatus(load(playerFromStage(fCurrentStage), path.encode().c_str()));
    return;
  }
  const NbCore::FileSpec spec(path, false);
  if (spec.getAttributes() & NbCore::FileSpec::kFolder) {
    loadComponent(spec.getPath());
    return;
  }
  // A component's descriptor beside the movie, named after its root name.
  const NbCore::FileSpec folder = spec.getParent();
  // For a file with the root name "intro" this looks for "intro-app.xml" in the same folder; when
  // that is a file, the folder is loaded, not the movie that was named.
  const NbCore::FileSpec descriptor(folder.getPath() + String("/") + spec.getRootName() + String("-app.xml"), false);
  if ((descriptor.getAttributes() & NbCore::FileSpec::kExists) &&
      !(descriptor.getAttributes() & NbCore::FileSpec::kFolder)) {
    loadComponent(folder.getPath());
    return;
  }
  checkStatus(load(playerFromStage(fCurrentStage), spec.getPath().encode().c_str()));
}

void ZPE_Player::loadComponent(const String& path) {
  auto load = Entry<ZPE::LoadFn>(4);
  if (!load) {
    throw RuntimeError(kErrNoPlayerLibrary, Variant(String("vimbleplayer")));
  }
  checkStatus(load(playerFromStage(fCurrentStage), path.encode().c_str()));
}

String ZPE_Player::callMovieFunction(const String& request) {
  auto call = Entry<ZPE::CallExternalInterfaceFn>(7);
  if (!call) {
    throw RuntimeError(kErrNoPlayerLibrary, Variant(String("vimbleplayer")));
  }
  // The player allocates the reply and this side frees it with std::free. That happens before
  // checkStatus(), which may throw, so a reply that comes with an error status is freed too.
  char* reply = nullptr;
  const ZPE::Status status = call(playerFromStage(fCurrentStage), request.encode().c_str(), &reply);
  String result;
  if (reply) {
    result = String(reply);
    std::free(reply);
  }
  checkStatus(status);
  return result;
}

plat::WindowRef ZPE_Player::createStageWindow(uint32_t type, uint32_t chrome, bool, bool maximizable,
                                              bool minimizable, bool resizable, bool closeBox, const Rect& bounds) {
  const uint32_t windowClass = type == 2 ? plat::kFloatingWindowClass : plat::kDocumentWindowClass;
  uint32_t attributes = plat::kWindowCompositingAttribute | plat::kWindowStandardHandlerAttribute;
  // Without chrome the three box flags are not looked at; resizable counts either way. The window
  // is shown before it has a stage.
  if (chrome) {
    if (closeBox) {
      attributes |= plat::kWindowCloseBoxAttribute;
    }
    if (minimizable) {
      attributes |= plat::kWindowCollapseBoxAttribute;
    }
    if (maximizable) {
      attributes |= plat::kWindowFullZoomAttribute;
    }
  } else {
    attributes |= plat::kWindowNoTitleBarAttribute;
  }
  if (resizable) {
    attributes |= plat::kWindowResizableAttribute | plat::kWindowLiveResizeAttribute;
  }
  plat::Rect content;
  content.left = int16_t(bounds.left);
  content.top = int16_t(bounds.top);
  content.right = int16_t(bounds.right);
  content.bottom = int16_t(bounds.bottom);
  plat::WindowRef window = nullptr;
  throwIfOSError(plat::CreateNewWindow(windowClass, attributes, content, &window));
  plat::ShowWindow(window);
  return window;
}

// Makes a view in a fixed order: create, show, embed, set the frame, install the handler,
// register. The frame comes after embedding because a view's frame is measured in its parent. The
// handler is given this as its data, so it must be removed before this host goes; the record keeps
// it for that.
plat::ControlRef ZPE_Player::createStage(ZPE::Player player, int32_t id, plat::ControlRef parent,
                                         plat::WindowRef window, const Rect& bounds, bool transparent,
                                         bool debugger) {
  plat::ControlRef view = nullptr;
  const plat::OSStatus status = plat::CreateControlOfClass(
      ZPE::kStageClass, window, 0,
      [&](plat::Event& init) {
        init.SetParameter(ZPE::kParamPlayer, uint32_t(reinterpret_cast<uintptr_t>(player)));
        init.SetParameter(ZPE::kParamTransparent, uint32_t(transparent));
        init.SetParameter(ZPE::kParamDebugger, uint32_t(debugger));
      },
      &view);
  if (status == plat::errUnknownControl) {
    // The library that registers the class is missing.
    throw RuntimeError(kErrNoPlayerLibrary, Variant(String("vimbleplayer")));
  }
  if (status != 0) {
    throw RuntimeError(kErrGeneral, Variant(double(status)));
  }
  if (!view) {
    Fail("unknown error from VimblePlayer");
  }
  throwIfOSError(plat::SetControlVisibility(view, true, false));
  if (parent) {
    throwIfOSError(plat::EmbedControl(view, parent));
  }
  plat::HIViewSetFrame(view, ToCtl(bounds));
  plat::EventHandlerRef handler = nullptr;
  if (plat::InstallEventHandler(plat::GetControlEventTarget(view), &stageHandler, std::size(kStageEvents),
                                kStageEvents, this, &handler) != 0) {
    Fail("error configuring VimblePlayer");
  }
  registerStage(id, window, view)->handler = handler;
  return view;
}

// made is read before the move and stays good, as the map owns the record through a pointer and
// does not relocate it. An id in use has its record replaced.
ZPE_Player::StageRecord* ZPE_Player::registerStage(int32_t id, plat::WindowRef window, plat::ControlRef view) {
  auto record = std::make_unique<StageRecord>();
  record->id = id;
  record->window = window;
  record->view = view;
  StageRecord* made = record.get();
  fStages[id] = std::move(record);
  return made;
}

// Collected first, since deleteStageRecord() takes the record out of fPendingDeletes while it
// works. Records not yet marked ready stay queued.
void ZPE_Player::processPendingDeletes() {
  std::vector<StageRecord*> ready;
  for (StageRecord* record : fPendingDeletes) {
    if (record->readyToDelete) {
      ready.push_back(record);
    }
  }
  for (StageRecord* record : ready) {
    deleteStageRecord(record, true);
  }
}

void ZPE_Player::removeStage(int32_t id, bool disposeWindow) {
  if (StageRecord* record = findStage(id)) {
    deleteStageRecord(record, disposeWindow);
  }
}

// With disposeWindow a record not marked ready is only queued, for processPendingDeletes() or the
// destructor to finish. Without it the record goes at once and its window is left standing. Once
// the last line has run the record is destroyed, so a caller must not use its pointer again.
void ZPE_Player::deleteStageRecord(StageRecord* record, bool disposeWindow) {
  if (!record->readyToDelete && disposeWindow) {
    if (!record->pendingDelete) {
      record->pendingDelete = true;
      fPendingDeletes.push_back(record);
    }
    return;
  }
  // The handler goes before the window does; otherwise disposing of the window's controls would
  // send the dispose event back into handleStageEvent() for this very record.
  if (record->handler) {
    plat::RemoveEventHandler(record->handler);
    record->handler = nullptr;
  }
  if (disposeWindow && record->window) {
    plat::DisposeWindowControls(record->window);
    plat::DisposeWindow(record->window);
  }
  std::erase(fPendingDeletes, record);
  // A current stage that is gone must not be passed to the player by the next load or call.
  if (fCurrentStage == record->view) {
    fCurrentStage = nullptr;
  }
  fStages.erase(record->id);
}

// Answers one call from the movie. getFunctionName() parses the request, and bad XML throws up to
// stageHandler(). An error code from callHost() and an undefined result end alike, with no answer.
// A result of 5 goes back as a number element holding 5.
String ZPE_Player::handleCallFromMovie(const String& request, bool& answered) {
  answered = false;
  MessagePtr call = Message(ExternalInterfaceMessage::fromXml(request, true));
  const String name = call->getFunctionName();
  const Array arguments = call->getArguments();
  Variant result;
  if (callHost(name, arguments, result) != 0 || result.isUndefined()) {
    return String();
  }
  answered = true;
  return Message(ExternalInterfaceMessage::fromValue(result))->toXml();
}

int32_t ZPE_Player::callHost(const String&, const Array&, Variant&) {
  return kErrUnknownMethod;
}

plat::ControlRef ZPE_Player::createStageForMovie(ZPE::Player, const String&, uint32_t&, uint32_t&, bool&, bool&,
                                                 bool&, bool&, const Rect&) {
  return nullptr;
}

// The return value says whether the stage is known; out says whether it is active, which only a
// stage in a window can be.
bool ZPE_Player::queryStageActive(int32_t id, bool& out) {
  StageRecord* record = findStage(id);
  if (!record) {
    return false;
  }
  out = record->window && plat::ActiveWindow() == record->window;
  return true;
}

// In a window the bounds are those of its content, without the frame; else they are the view's own
// frame in its parent. setStageBounds() uses the same two measures, so what is read here can be
// set there.
bool ZPE_Player::getStageBounds(int32_t id, Rect& out) {
  StageRecord* record = findStage(id);
  if (!record) {
    return false;
  }
  if (record->window) {
    plat::Rect r;
    plat::GetWindowBounds(record->window, plat::kWindowContentRgn, &r);
    out = Rect{double(r.left), double(r.top), double(r.right), double(r.bottom)};
  } else {
    const plat::CtlRect f = plat::HIViewGetFrame(record->view);
    out = Rect{double(f.left), double(f.top), double(f.right), double(f.bottom)};
  }
  return true;
}

bool ZPE_Player::setStageBounds(int32_t id, const Rect& r) {
  StageRecord* record = findStage(id);
  if (!record) {
    return false;
  }
  if (record->window) {
    plat::Rect content;
    content.left = int16_t(r.left);
    content.top = int16_t(r.top);
    content.right = int16_t(r.right);
    content.bottom = int16_t(r.bottom);
    throwIfOSError(plat::SetWindowBounds(record->window, plat::kWindowContentRgn, content));
  } else {
    plat::HIViewSetFrame(record->view, ToCtl(r));
  }
  return true;
}

NbCore::LiveObject* ZPE_Player::getScriptInterface(const String& packageName) {
  // A script interface needs a stage, a package name and the player's
  // script bridge; no bridge ships here, so its version is 0 and there is
  // none to make.
  (void)packageName;
  return nullptr;
}

// r and reference share one coordinate system. The auxiliary view, if set, takes reference as its
// frame, and the stage is placed relative to its corner: r {30, 40, 130, 90} with reference {10,
// 10, 210, 210} gives {20, 30, 120, 80}. Stages with a window are refused.
bool ZPE_Player::setStageBoundsRelative(int32_t id, const Rect& r, const Rect& reference) {
  StageRecord* record = findStage(id);
  if (!record || record->window) {
    return false;
  }
  if (record->auxiliaryView) {
    plat::HIViewSetFrame(record->auxiliaryView, ToCtl(reference));
  }
  return setStageBounds(id, Rect{r.left - reference.left, r.top - reference.top, r.right - reference.left,
                                 r.bottom - reference.top});
}

bool ZPE_Player::isStageEnabled(int32_t id) {
  StageRecord* record = findStage(id);
  return record && plat::IsControlActive(record->view);
}

void ZPE_Player::setStageEnabled(int32_t id, bool enabled) {
  if (StageRecord* record = findStage(id)) {
    enabled ? plat::ActivateControl(record->view) : plat::DeactivateControl(record->view);
  }
}

// A stage without a window counts as opaque, and so does an unknown id. setStageAlpha() ignores
// both.
double ZPE_Player::getStageAlpha(int32_t id) {
  StageRecord* record = findStage(id);
  return record && record->window ? plat::GetWindowAlpha(record->window) : 1.0;
}

void ZPE_Player::setStageAlpha(int32_t id, double alpha) {
  StageRecord* record = findStage(id);
  if (record && record->window) {
    plat::SetWindowAlpha(record->window, static_cast<float>(alpha));
  }
}

void ZPE_Player::getStageFrameInsets(int32_t id, Rect& out) {
  out = Rect{0, 0, 0, 0};
  StageRecord* record = findStage(id);
  if (!record || !record->window) {
    return;
  }
  plat::Rect content;
  plat::Rect structure;
  plat::GetWindowBounds(record->window, plat::kWindowContentRgn, &content);
  plat::GetWindowBounds(record->window, plat::kWindowStructureRgn, &structure);
  // Four widths, not the edges of a rectangle: content {100, 122, 500, 400} inside structure {100,
  // 100, 500, 400} gives {0, 22, 0, 0}, a title bar of 22 and no other border.
  out = Rect{double(content.left - structure.left), double(content.top - structure.top),
             double(structure.right - content.right), double(structure.bottom - content.bottom)};
}

void ZPE_Player::setStageAuxiliaryView(int32_t id, plat::ControlRef view) {
  if (StageRecord* record = findStage(id)) {
    record->auxiliaryView = view;
  }
}

bool ZPE_Player::runStageModal(int32_t, bool, bool modal) {
  if (!modal) {
    return true;
  }
  WendlinBase* wendlin = WendlinBase::get();
  if (wendlin) {
    wendlin->changeModalDepth(1);
  }
  {
    NbCore::DialogModality application;
  }
  if (wendlin) {
    wendlin->changeModalDepth(-1);
  }
  return true;
}

bool ZPE_Player::getStageMaximumSize(int32_t, double& width, double& height) {
  width = height = 100000.0;
  return true;
}

bool ZPE_Player::getStageMinimumSize(int32_t, double& width, double& height) {
  width = height = 0.0;
  return true;
}

bool ZPE_Player::getStageTitle(int32_t id, String& out) {
  StageRecord* record = findStage(id);
  if (!record) {
    return false;
  }
  // A stage without a window succeeds with out untouched, so the title query in handleStageEvent()
  // is answered with an empty title.
  if (record->window) {
    out = String(plat::CopyWindowTitle(record->window).c_str());
  }
  return true;
}

bool ZPE_Player::setStageTitle(int32_t id, const String& title) {
  StageRecord* record = findStage(id);
  if (!record) {
    return false;
  }
  if (record->window) {
    plat::SetWindowTitle(record->window, title.encode());
  }
  return true;
}

bool ZPE_Player::queryStageVisible(int32_t id, bool& out) {
  StageRecord* record = findStage(id);
  if (!record) {
    return false;
  }
  out = record->window ? plat::IsWindowVisible(record->window) : plat::HIViewIsVisible(record->view);
  return true;
}

bool ZPE_Player::setStageVisible(int32_t id, bool visible) {
  StageRecord* record = findStage(id);
  if (!record) {
    return false;
  }
  if (record->window) {
    visible ? plat::ShowWindow(record->window) : plat::HideWindow(record->window);
  } else {
    throwIfOSError(plat::SetControlVisibility(record->view, visible, false));
  }
  return true;
}

plat::OSStatus ZPE_Player::stageHandler(plat::EventHandlerCallRef call, plat::EventRef event, void* data) {
  try {
    return static_cast<ZPE_Player*>(data)->handleStageEvent(call, event);
  } catch (...) {
    // Nothing leaves an event handler.
    return eventInternalErr;
  }
}

// Serves the events in kStageEvents for the stages of this host. 0 means handled; next() passes
// the event on, which is also the way out when a needed parameter is missing or a property is
// asked of an unknown stage. For an unknown view id is 0, so those lookups fail by themselves.
plat::OSStatus ZPE_Player::handleStageEvent(plat::EventHandlerCallRef call, plat::EventRef event) {
  auto* e = const_cast<plat::Event*>(event);
  plat::ControlRef stage = plat::GetEventControl(event);
  StageRecord* record = stage ? findStageByView(stage) : nullptr;
  const int32_t id = record ? record->id : 0;
  auto next = [&] { return plat::CallNextEventHandler(call, event); };
  if (event->Class() == plat::kEventClassControl) {
    onStageDisposed();
    const plat::OSStatus status = next();
    // Looked up again, because the calls above may have removed the record already.
    if ((record = findStageByView(stage))) {
      // The view's target goes with its handlers.
      record->handler = nullptr;
      // With false the record goes at once instead of being queued, and no window is disposed of
      // from within the event.
      deleteStageRecord(record, false);
    }
    return status;
  }
  if (event->Class() == ZPE::kEventClassStage) {
    switch (event->Kind()) {
    case ZPE::kResize: {
      plat::HIPoint size;
      if (!event->GetParameter(ZPE::kParamDimensions, size)) {
        return next();
      }
      uint32_t w = Clamp(size.x);
      uint32_t h = Clamp(size.y);
      // Only the current stage sets the movie size. It is read back because setMovieSize() can put
      // the element's own size in place of the one asked for, and the frame below must follow the
      // size that counts.
      if (stage && stage == fCurrentStage) {
        setMovieSize(w, h);
        getMovieSize(w, h);
      }
      if (!record) {
        return next();
      }
      const plat::CtlRect f = plat::HIViewGetFrame(stage);
      // The top left corner stays. The limit of INT32_MAX / 2 leaves room to add f.top or f.left
      // without overflow, as Clamp() lets through values up to 4294967295.
      plat::HIViewSetFrame(stage, plat::CtlRect{f.top, f.left, f.top + int32_t(std::min<uint32_t>(h, INT32_MAX / 2)),
                                                f.left + int32_t(std::min<uint32_t>(w, INT32_MAX / 2))});
      return 0;
    }
    case ZPE::kGetProperty: {
      uint32_t property = 0;
      if (!event->GetParameter(ZPE::kParamProperty, property)) {
        return next();
      }
      bool flag = false;
      Rect bounds;
      String title;
      switch (property) {
      case ZPE::kStageActive:
        if (!queryStageActive(id, flag)) {
          return next();
        }
        e->SetParameter(ZPE::kParamValue, uint32_t(flag));
        return 0;
      case ZPE::kStageBounds:
        if (!getStageBounds(id, bounds)) {
          return next();
        }
        e->SetParameter(ZPE::kParamValue, ZPE::packRect(bounds));
        return 0;
      case ZPE::kStageTitle:
        if (!getStageTitle(id, title)) {
          return next();
        }
        e->SetParameter(ZPE::kParamValue, title.encode());
        return 0;
      case ZPE::kStageVisible:
        if (!queryStageVisible(id, flag)) {
          return next();
        }
        e->SetParameter(ZPE::kParamValue, uint32_t(flag));
        return 0;
      default: return next();
      }
    }
    case ZPE::kSetProperty: {
      uint32_t property = 0;
      if (!event->GetParameter(ZPE::kParamProperty, property)) {
        return next();
      }
      uint32_t flag = 0;
      std::string text;
      Rect bounds;
      switch (property) {
      case ZPE::kStageTitle:
        // The conditions run from left to right, so without a value nothing is set, and an unknown
        // stage leads to next().
        return event->GetParameter(ZPE::kParamValue, text) && setStageTitle(id, String(text.c_str())) ? 0 : next();
      case ZPE::kStageVisible:
        return event->GetParameter(ZPE::kParamValue, flag) && setStageVisible(id, flag != 0) ? 0 : next();
      case ZPE::kStageBounds:
        return event->GetParameter(ZPE::kParamValue, text) && ZPE::unpackRect(text, bounds) &&
                       setStageBounds(id, bounds)
                   ? 0
                   : next();
      default: return next();
      }
    }
    case ZPE::kDisposeStage:
      // The movie may close stages it opened, but not the current one. next() runs first, while
      // the stage still exists.
      if (stage && stage != fCurrentStage) {
        const plat::OSStatus status = next();
        plat::DisposeControl(stage);
        return status;
      }
      return next();
    default: return next();
    }
  }
  if (event->Class() == ZPE::kEventClassPlayer) {
    std::string request;
    switch (event->Kind()) {
    case ZPE::kCallHost: {
      if (!event->GetParameter(ZPE::kParamRequest, request)) {
        return next();
      }
      bool answered = false;
      const String answer = handleCallFromMovie(String(request.c_str()), answered);
      if (answered) {
        e->SetParameter(ZPE::kParamAnswer, answer.encode());
      }
      return 0;
    }
    case ZPE::kTrace:
      if (!event->GetParameter(ZPE::kParamRequest, request)) {
        return next();
      }
      trace(String(request.c_str()));
      return 0;
    case ZPE::kCreateStage: {
      uint32_t type = 0;
      uint32_t chrome = 0;
      // Parameters the event lacks leave their zeros. type, chrome and the flags are passed on by
      // reference, and what createStageForMovie() settled on is written back below.
      event->GetParameter(ZPE::kParamType, type);
      event->GetParameter(ZPE::kParamChrome, chrome);
      std::string name;
      event->GetParameter(ZPE::kParamName, name);
      bool maximizable = Flag(event, ZPE::kParamMaximizable);
      bool minimizable = Flag(event, ZPE::kParamMinimizable);
      bool resizable = Flag(event, ZPE::kParamResizable);
      bool transparent = Flag(event, ZPE::kParamTransparent);
      std::string packed;
      Rect bounds;
      if (event->GetParameter(ZPE::kParamBounds, packed)) {
        ZPE::unpackRect(packed, bounds);
      }
      plat::ControlRef made = createStageForMovie(playerFromStage(stage), String(name.c_str()), type, chrome,
                                                  transparent, maximizable, minimizable, resizable, bounds);
      {
        // The view as the control parameters carry one.
        plat::Event carrier(0, 0, 0);
        plat::SetEventControl(carrier, made);
        uint32_t serial = 0;
        carrier.GetParameter(plat::kEventParamControlRef, serial);
        e->SetParameter(ZPE::kParamCreatedStage, serial);
      }
      if (made) {
        e->SetParameter(ZPE::kParamType, type);
        e->SetParameter(ZPE::kParamChrome, chrome);
        e->SetParameter(ZPE::kParamMaximizable, uint32_t(maximizable));
        e->SetParameter(ZPE::kParamMinimizable, uint32_t(minimizable));
        e->SetParameter(ZPE::kParamResizable, uint32_t(resizable));
        e->SetParameter(ZPE::kParamTransparent, uint32_t(transparent));
      }
      return 0;
    }
    default: return next();
    }
  }
  return next();
}

// The widget --------------------------------------------------------------------------------------------

OS_VimblePlayerWidget::OS_VimblePlayerWidget(ElementBase* element) : MacOS_HIViewWidget(element) {
  bool debugger = false;
  String packageName;
  if (element) {
    const NbCore::HashTable& properties = element->getCreationProperties();
    const Variant* tabs = properties.find("letPlayerHandleTabs", false);
    fLetPlayerHandleTabs = tabs && tabs->getBool();
    const Variant* debug = properties.find("enableDebugger", false);
    debugger = debug && debug->getBool();
    if (const Variant* package = properties.find("packageName", false)) {
      packageName = toText(*package);
    }
  }
  // Stage 1 is the widget's own; stages the movie opens count on from here.
  fStageCount = 1;
  plat::ControlRef stage = createPlayer(nullptr, getWindowRef(), 1, debugger, debugger);
  attachView(stage, true);
  setGState(new MacOS_HIViewWidgetGState(this));
  // packageName stays empty without an element, so element is not null inside this block.
  if (NbCore::LiveObject* bridge = packageName.empty() ? nullptr : getScriptInterface(packageName)) {
    uint32_t id = 0;
    element->createIDForName(String("vimblescript"), id);
    Variant value;
    value.setLiveObject(bridge);
    element->put(id, value, nullptr);
  }
  fTitle.attach(this, 0);
}

// Stage records not marked ready are only queued by this; the ZPE_Player destructor, which runs
// later, marks what is left and removes it.
OS_VimblePlayerWidget::~OS_VimblePlayerWidget() {
  detachView(true);
}

UIWidgetInterface* OS_VimblePlayerWidget::getInterface(int32_t kind) {
  if (kind == kPlayerInterface) {
    // The cast names the interface type because the caller gets a UIWidgetInterface and casts it
    // down to that same type.
    return static_cast<UIWidgetVimblePlayerInterface*>(this);
  }
  return MacOS_HIViewWidget::getInterface(kind);
}

void OS_VimblePlayerWidget::getPreferredSize(uint32_t& width, uint32_t& height) {
  uint32_t w = 0;
  uint32_t h = 0;
  getMovieSize(w, h);
  // While either side of the movie size is 0, the base's size serves. The title layout then works
  // out the size of control and title together, which is what the caller gets.
  if (w == 0 || h == 0) {
    MacOS_HIViewWidget::getPreferredSize(w, h);
  }
  fTitle.setControlSize(w, h);
  double tw = 0;
  double th = 0;
  fTitle.getNaturalSize(tw, th);
  width = Clamp(float(tw));
  height = Clamp(float(th));
}

void OS_VimblePlayerWidget::getBounds(Rect& out) {
  out = fTitle.getFrame();
}

void OS_VimblePlayerWidget::setBounds(const Rect& bounds) {
  // The layout divides bounds between title and stage; the stage then gets its share. getBounds()
  // returns the whole, title included.
  fTitle.layoutInFrame(bounds);
  if (plat::ControlRef view = getContentView()) {
    setStageBoundsOf(stageIdOfView(view), fTitle.getControlRect());
  }
}

void OS_VimblePlayerWidget::setEnabled(bool enabled) {
  MacOS_HIViewWidget::setEnabled(enabled);
  fTitle.requestRedraw();
}

bool OS_VimblePlayerWidget::handleInputCharEvent(NativeEvent& event, const KeyState& keys) {
  // Tab alone or with Shift; with any other modifier the key takes the normal way.
  const bool tab = keys.getKeyCode() == kTabKeyCode && (keys.hasNoModifiers() || keys.modifiersEqual(kModShift));
  if (tab && fLetPlayerHandleTabs) {
    // The key stays with the movie; the focus does not move.
    int32_t status = 0;
    callNextHandler(event, status);
    return true;
  }
  return MacOS_HIViewWidget::handleInputCharEvent(event, keys);
}

void OS_VimblePlayerWidget::detachView(bool dispose) {
  releaseScriptInterface();
  // Covers the stages the movie opened as well. Ids already gone are no trouble, as removeStage()
  // ignores an unknown one.
  for (int32_t id = 1; id <= fStageCount; ++id) {
    removeStage(id, dispose);
  }
  MacOS_HIViewWidget::detachView(dispose);
}

String OS_VimblePlayerWidget::invokePlayerFunction(const String& request) {
  ElementBase* element = getElement();
  if (element) {
    element->logHandlerCall(String("invokeVimbleFunction: request parameters '") + request + String("'"), "");
  }
  const String result = callMovieFunction(request);
  if (element) {
    element->logHandlerCall(result.empty() ? String("invokeVimbleFunction: no result returned")
                                           : String("invokeVimbleFunction: result '") + result + String("'"),
                            "");
  }
  return result;
}

void OS_VimblePlayerWidget::setMovieSize(uint32_t width, uint32_t height) {
  if (ElementBase* element = getElement()) {
    Variant size;
    // "size" is asked first and "psiz" only if it has no value. A Dimension found there wins over
    // the movie's size, side by side: a negative side leaves the movie's. So 300 by -1 against 550
    // by 400 gives 300 by 400.
    for (const uint32_t id : {NbCore::MemberID("size"), NbCore::MemberID("psiz")}) {
      if (element->hasPropertyValue(id)) {
        element->getPropertyValue(id, size);
        break;
      }
    }
    NbCore::LiveObject* object = size.getLiveObject();
    if (auto* dimension = object ? static_cast<Dimension*>(object->getAs(kDimensionID)) : nullptr) {
      int32_t w = 0;
      int32_t h = 0;
      dimension->getWidthHeight(w, h);
      width = w >= 0 ? uint32_t(w) : width;
      height = h >= 0 ? uint32_t(h) : height;
    }
  }
  ZPE_Player::setMovieSize(width, height);
}

int32_t OS_VimblePlayerWidget::callHost(const String& name, const Array& arguments, Variant& result) {
  if (name.empty()) {
    return kErrUnknownMethod;
  }
  // A handler that fails returns its code before a result is logged, and handleCallFromMovie()
  // then gives no answer.
  if (const int32_t code = callScriptHandler(name, arguments, result, false)) {
    return code;
  }
  if (ElementBase* element = getElement()) {
    element->logHandlerCall(result.isUndefined() ? String("Vimble ExternalInterface.call: no result returned")
                                                 : String("Vimble ExternalInterface.call: result '") +
                                                       result.toString() + String("'"),
                            "");
  }
  return 0;
}

plat::ControlRef OS_VimblePlayerWidget::createStageForMovie(ZPE::Player player, const String&, uint32_t& type,
                                                            uint32_t& chrome, bool& transparent, bool& maximizable,
                                                            bool& minimizable, bool& resizable, const Rect& asked) {
  Rect bounds = asked;
  // Only the left edge is tested: -5 or 2001 puts the window at 100, 100 with 300 by 300 pixels.
  if (bounds.left < 0 || bounds.left > 2000) {
    bounds = Rect{100, 100, 400, 400};
  }
  plat::WindowRef window =
      createStageWindow(type, chrome, transparent, maximizable, minimizable, resizable, true, bounds);
  if (!window) {
    return nullptr;
  }
  // The stage fills the window's content, from its origin.
  const Rect local{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
  // Numbers are not reused, so each stage keeps an id of its own and detachView() can reach them
  // all by counting.
  ++fStageCount;
  return createStage(player, fStageCount, nullptr, window, local, transparent, false);
}

void OS_VimblePlayerWidget::onStageDisposed() {
  // The stage view goes: the widget lets go of it.
  MacOS_HIViewWidget::detachView(false);
}

UIWidget* makeVimblePlayerWidget(ElementBase* element, void* native) {
  // The widget makes its own view, so it cannot be put round an existing one.
  if (native) {
    throw RuntimeError(kErrNoObject);
  }
  return new OS_VimblePlayerWidget(element);
}

} // namespace Wendlin
