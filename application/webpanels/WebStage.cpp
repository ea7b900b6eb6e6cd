//===- application/webpanels/WebStage.cpp - Movie panes' stage on the web engine =//

#include "application/webpanels/WebStage.h"

#include "application/webpanels/PublishCallback.h"

namespace KelvraUI {

namespace {

// Connects a movie pane to a plat::Stage in both directions. Make hands out a stage only when the
// platform one was created, so the other methods use fStage unchecked. LoadComponent decides
// whether the harness is loaded, and CallExternalInterface then carries out two of its calls
// itself and passes others to the page. The other way round, HandleStageRequest turns a platform
// request into a StageEvent for the pane and copies the reply back.
constexpr const char kHarnessName[] = "HTMLHarness";

// Trailing slashes go first, so "/res/HTMLHarness/" and "/res/HTMLHarness" both give
// "HTMLHarness"; a lone "/" gives an empty name.
std::string LastName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/')
    p.pop_back();
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

} // namespace

WebStage::WebStage(VimblePane& pane, plat::WindowRef window) : fPane(pane) {
  fStage = plat::Stage::Create(window, *this);
}

WebStage::~WebStage() = default;

std::unique_ptr<WebStage> WebStage::Make(VimblePane& pane, plat::WindowRef window) {
  if (window == nullptr)
    return nullptr;
  // The constructor is private, which rules out make_unique here.
  std::unique_ptr<WebStage> stage(new WebStage(pane, window));
  if (stage->fStage == nullptr)
    return nullptr;
  return stage;
}

bool WebStage::IsHarness() const { return fHarness; }

int32_t WebStage::CallExternalInterface(const std::string& request, std::string& answer) {
  if (IsHarness()) {
    PublishCallback call;
    try {
      // With the harness loaded, a request that does not parse fails here and does not reach the
      // page.
      call = ParsePublishCallback(request);
    } catch (const PublishCallbackError&) {
      return kHarnessCallFailed;
    }
    if (call.name == "setURL") {
      answer.clear();
      // Exactly one string argument is accepted; none or two fail without touching the page shown.
      return call.strings.size() == 1 && fStage->ShowPage(call.strings.front()) ? 0 : kHarnessCallFailed;
    }
    if (call.name == "setScaleOnResize") {
      answer.clear();
      // The flag is taken from the raw text, so it counts as true only in this exact spelling,
      // without spaces between the elements.
      fStage->SetScaleOnResize(request.find("<arguments><true/></arguments>") != std::string::npos);
      return 0;
    }
  }
  // Harness calls of other names also end up here and are left to the page.
  return fStage->Invoke(request, answer);
}

bool WebStage::LoadMovieFile(const std::string& path) { return fStage->LoadMovieFile(path); }

bool WebStage::LoadComponent(const std::string& folder) {
  const bool loaded = fStage->LoadComponent(folder);
  // A failed load clears the flag as well, so later calls go to the page's invoke function.
  fHarness = loaded && LastName(folder) == kHarnessName;
  return loaded;
}

void WebStage::SetVisible(bool visible) { fStage->SetVisible(visible); }

void WebStage::SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  fStage->SetBounds(left, top, right, bottom);
}

void WebStage::FocusStage(bool nextPart) { fStage->Focus(nextPart); }

bool WebStage::SendEditCommand(int32_t command) {
  switch (command) {
  case kStageCut: return fStage->SendEditCommand(plat::StageEdit::kCut);
  case kStageCopy: return fStage->SendEditCommand(plat::StageEdit::kCopy);
  case kStagePaste: return fStage->SendEditCommand(plat::StageEdit::kPaste);
  case kStageClear: return fStage->SendEditCommand(plat::StageEdit::kClear);
  case kStageSelectAll: return fStage->SendEditCommand(plat::StageEdit::kSelectAll);
  default: return false;
  }
}

int32_t WebStage::HandleStageRequest(const plat::StageRequest& request, plat::StageAnswer& answer) {
  // Fields that a kind does not use keep their default values.
  StageEvent event;
  switch (request.kind) {
  case plat::StageRequestKind::kResize:
    event.kind = StageEventKind::kResize;
    event.size = request.size;
    break;
  case plat::StageRequestKind::kClose: event.kind = StageEventKind::kClose; break;
  case plat::StageRequestKind::kGetProperty:
    event.kind = StageEventKind::kGetProperty;
    event.property = request.property;
    event.stageVisible = request.stageVisible;
    break;
  case plat::StageRequestKind::kSetProperty:
    event.kind = StageEventKind::kSetProperty;
    event.property = request.property;
    event.value = request.value;
    break;
  case plat::StageRequestKind::kCall:
    event.kind = StageEventKind::kCall;
    event.request = request.text;
    break;
  case plat::StageRequestKind::kNewStage:
    event.kind = StageEventKind::kNewStage;
    event.hasChannel = request.hasChannel;
    break;
  case plat::StageRequestKind::kTrace:
    event.kind = StageEventKind::kTrace;
    event.request = request.text;
    break;
  }
  StageReply reply;
  const int32_t status = HandleStageEvent(&fPane, event, reply);
  answer.value = reply.value;
  answer.text = reply.answer;
  return status;
}

void WebStage::StageMouseDown() { HandleStageWindowEvent(&fPane); }

VimblePane::StageMaker WebStageMaker(std::function<plat::WindowRef()> window) {
  // window is asked each time a stage is made, not when the maker is built, so a window opened
  // later is found. An empty function counts as no window, and Make then answers null.
  return [window = std::move(window)](VimblePane& pane) -> std::unique_ptr<MovieStage> {
    return WebStage::Make(pane, window ? window() : nullptr);
  };
}

} // namespace KelvraUI
