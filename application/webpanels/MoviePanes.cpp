//===- application/webpanels/MoviePanes.cpp - Movie and web panes ---------===//

#include "application/webpanels/MoviePanes.h"

#include "core/services/URL.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/KelvraLog.h"

namespace KelvraUI {

// Keeps a stage for a movie or web component in step with its pane. LoadMovie makes the stage on
// first use and loads into it; layout changes only store bounds and set fNeedsSync, and the next
// Draw passes them on through SyncStageWindow. fPlayer is a second pointer to the stage that
// fStage owns, set before a load and taken back if it fails. HTMLPane loads one harness component
// and steers it by calls on that player. Focus is kept in two flags, one per pane and one for the
// process, changed together.
bool IsMovieFilePath(const std::string& path) {
  // The length test comes first because size() - 4 is unsigned and would wrap for a shorter path,
  // making substr throw.
  if (path.size() < 4)
    return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return end == ".vmf";
}

VimblePane::VimblePane(StageHostWindow* window, StageMaker makeStage)
    : fWindow(window), fMakeStage(std::move(makeStage)) {}

VimblePane::~VimblePane() {
  DisposeStage();
  fHostCallback = nullptr;
}

bool VimblePane::CreateStage() {
  if (fStage)
    return true;
  if (fWindow == nullptr || !fMakeStage)
    return false;
  fStage = fMakeStage(*this);
  if (!fStage)
    return false;
  // Hidden until SyncStageWindow has given it bounds and then applies fVisible.
  fStage->SetVisible(false);
  return true;
}

void VimblePane::DisposeStage() {
  // The player goes with its stage here: a web stage holds its page.
  fStage.reset();
  // Also lets a later LoadMovie load again, since it does so only while fPlayer is null.
  fPlayer = nullptr;
}

bool VimblePane::LoadMovie(const std::string& path) {
  fMovieSpec = path;
  if (!CreateStage())
    return false;
  if (fPlayer == nullptr) {
    // The player is there before its movie: a movie calls the program
    // while it loads, and the program answers through the player.
    fPlayer = fStage.get();
    const bool loaded = IsMovieFilePath(path) ? fStage->LoadMovieFile(path) : fStage->LoadComponent(path);
    // The stage outlives a failed load; clearing only the player lets the next call try again on
    // it.
    if (!loaded) {
      fPlayer = nullptr;
      return false;
    }
  }
  AdjustView();
  ++fRedraws;
  return true;
}

int32_t VimblePane::CallMovieFunction(const std::string& name, const std::string& text) {
  return InvokeMovieFunctionString(fPlayer, name, text);
}

int32_t VimblePane::CallMovieFunctionWithList(const std::string& name,
                                              const std::vector<std::string>& texts) {
  return InvokeMovieFunctionList(fPlayer, name, texts);
}

void VimblePane::Draw() {
  if (fStage)
    SyncStageWindow();
}

void VimblePane::SetVisible(bool visible) {
  fVisible = visible;
  if (fStage)
    fStage->SetVisible(visible);
}

void VimblePane::SetPaneBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  fBounds[0] = left, fBounds[1] = top, fBounds[2] = right, fBounds[3] = bottom;
  AdjustView();
}

// Without a stage the flag stays set, so bounds given early are not lost: SetPaneBounds(10, 20,
// 310, 220) before the first load reaches the stage at the first draw after it.
void VimblePane::SyncStageWindow() {
  if (!fNeedsSync || !fStage)
    return;
  fNeedsSync = false;
  fStage->SetBounds(fBounds[0], fBounds[1], fBounds[2], fBounds[3]);
  fStage->SetVisible(fVisible);
}

std::optional<std::string> VimblePane::HandleExternalCall(intptr_t context,
                                                          const std::string& request) {
  if (!fHostCallback)
    return std::nullopt;
  return fHostCallback(context, request);
}

void VimblePane::ActivateStage() {
  fHasKeyboard = true;
  Tarvo::CProcess::gEmbeddedVimbleHasFocus = true;
  if (fStage)
    fStage->FocusStage(false);
}

void VimblePane::DeactivateStage() {
  fHasKeyboard = false;
  Tarvo::CProcess::gEmbeddedVimbleHasFocus = false;
}

void VimblePane::Activate() {
  if (IsOutsideBrowserWindow())
    ActivateStage();
}

bool VimblePane::HandleKeyboard(int32_t keyCode) {
  if (!Tarvo::CProcess::gEmbeddedVimbleHasFocus)
    return false;
  if (keyCode == kTabKeyCode && fStage)
    fStage->FocusStage(true);
  return true;
}

// Clear falls to the default and gets no answer, which differs from false, the answer for the four
// listed commands while the pane lacks the keyboard.
std::optional<bool> VimblePane::EnableEditCommand(int32_t command) const {
  switch (command) {
  case kStageCut:
  case kStageCopy:
  case kStagePaste:
  case kStageSelectAll: return fHasKeyboard;
  default: return std::nullopt;
  }
}

bool VimblePane::HandleEditCommand(int32_t command) {
  return fStage ? fStage->SendEditCommand(command) : false;
}

int32_t HandleStageWindowEvent(VimblePane* pane) {
  if (pane == nullptr)
    return kStageWindowEventNotHandled;
  // An exception ends here and is logged; the event is passed on with the same result either way.
  try {
    pane->ActivateStage();
  } catch (...) {
    KelvraCommon::LogString("ZPEUtilitiesWindowEventHandler threw an exception");
  }
  return kStageEventNotHandled;
}

HTMLPane::HTMLPane(StageHostWindow* window, StageMaker makeStage, std::string resources)
    : VimblePane(window, std::move(makeStage)), fResources(std::move(resources)) {}

bool HTMLPane::SetURL(const std::string& text) {
  // Once the harness is loaded its player stays set, so later calls load nothing and just send the
  // new page.
  if (!LoadMovie(fResources + "/HTMLHarness"))
    return false;
  const bool web = text.rfind("http://", 0) == 0;
  KelvraCore::URL url(Tarvo::CString::FromUTF8(text),
                      web ? KelvraCore::URL::kURLMode : KelvraCore::URL::kPathMode);
  if (InvokeMovieFunctionString(GetPlayer(), "setURL", url.AsString().UTF8String()) != 0)
    return false;
  return InvokeMovieFunctionBool(GetPlayer(), "setScaleOnResize", fScaleOnResize) == 0;
}

bool HTMLPane::SetScaleOnResize(bool scale) {
  // Kept even without a player, when the answer is false, because SetURL sends it after the page.
  fScaleOnResize = scale;
  if (GetPlayer() == nullptr)
    return false;
  return InvokeMovieFunctionBool(GetPlayer(), "setScaleOnResize", scale) == 0;
}

} // namespace KelvraUI
