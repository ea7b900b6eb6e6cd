//===- application/preview/CinemaMovieVMF.cpp - Animation-player files ----===//
#include "application/preview/CinemaMovieVMF.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "application/preview/CinemaPixels.h"
#include "application/preview/CinemaView.h"
#include "application/preview/CinemaViewEnvelope.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CTimer.h"

namespace KelvraUI {

namespace {

/// The surface whose view holds the item lays itself out and redraws.
void TellSurface(CinemaMovieVMF& item) {
  // Climbs from the item's view through its parents and stops at the first surface found. Without
  // one, nobody is told.
  for (Tarvo::CView* v = item.GetView(); v != nullptr; v = v->GetParent())
    if (auto* surface = dynamic_cast<CinemaViewEnvelope*>(v)) {
      surface->MovieReady();
      return;
    }
}

// One observer serves all items. SetReadyObserver replaces it, and null turns the notice off.
CinemaMovieVMF::ReadyObserver gReadyObserver = &TellSurface;

// How long the window of a "vmf" file waits between its placement and being shown.
constexpr double kShowDelaySeconds = 0.5;

// Replaces the five characters XML reserves, so text can stand inside an element or the quoted
// name attribute. Working one character at a time keeps an added ampersand from being escaped
// again: "R&D" becomes "R&amp;D".
std::string EscapeText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '\'': out += "&apos;"; break;
    case '"': out += "&quot;"; break;
    default: out += c;
    }
  }
  return out;
}

// Only the name is escaped here. The arguments go in as they are, so callers must pass finished
// XML with its text already escaped.
std::string Invoke(const std::string& name, const std::string& arguments) {
  return "<invoke name='" + EscapeText(name) + "' returntype='xml'><arguments>" + arguments + "</arguments></invoke>";
}

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// Takes both strings by value, since it lowers them in place. Only A to Z are folded; other bytes
// must match exactly.
bool ContainsAnyCase(std::string text, std::string word) {
  auto lower = [](std::string& s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
  };
  lower(text);
  lower(word);
  return text.find(word) != std::string::npos;
}

void ShowTimerProc(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void* data) {
  static_cast<CinemaMovieVMF*>(data)->ShowTimerFired();
}

} // namespace

std::string PlayerCall(const std::string& name) { return Invoke(name, std::string()); }

// to_chars ignores the locale, so the decimal separator is a point everywhere: 0.5 is sent as
// "0.5".
std::string PlayerCallWithNumber(const std::string& name, float number) {
  char digits[64];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  const std::string text = error == std::errc() ? std::string(digits, end) : std::string("0");
  return Invoke(name, "<number>" + text + "</number>");
}

std::string PlayerCallWithString(const std::string& name, const std::string& text) {
  return Invoke(name, "<string>" + EscapeText(text) + "</string>");
}

// Reads the number right after the opening tag, which is 8 characters long. A missing tag, no
// digits, an infinity or a NaN all give 0, so callers cannot tell a failed call from a true zero.
float PlayerNumberAnswer(const std::string& answer) {
  const size_t open = answer.find("<number>");
  if (open == std::string::npos)
    return 0;
  const char* begin = answer.c_str() + open + 8;
  char* end = nullptr;
  const float value = std::strtof(begin, &end);
  return end == begin || !std::isfinite(value) ? 0.0f : value;
}

// Returns the former observer so that the caller can put it back.
CinemaMovieVMF::ReadyObserver CinemaMovieVMF::SetReadyObserver(ReadyObserver observer) {
  const ReadyObserver previous = gReadyObserver;
  gReadyObserver = observer;
  return previous;
}

CinemaMovieVMF::CinemaMovieVMF(CinemaView* view, AnimationPlayerFactory factory)
    : CinemaImageBase(view, 1.0f, 1.0f), fFactory(factory) {}

// Pausing comes first because it needs the host that Unload drops. The timer is stopped because
// its callback holds a plain pointer to this item.
CinemaMovieVMF::~CinemaMovieVMF() {
  Pause();
  Unload();
  if (fShowTimer)
    fShowTimer->StopTicking();
}

// Loading -----------------------------------------------------------------------------------

bool CinemaMovieVMF::Load(const std::string& path) {
  if (fView == nullptr || fFactory == nullptr)
    return false;
  const std::string extension = cinemapixels::FileExtension(path);
  fIsVideo = extension == "vmv" || extension == "vm4";
  fIsMovie = extension == "vmf";
  std::string load = path;
  // The host does not open a video directly. It loads the VMVHarness resource, and the video's
  // path follows in a loadVideo call once the host has loaded.
  if (fIsVideo) {
    load.clear();
    if (Tarvo::CProcess* process = Tarvo::CProcess::Get()) {
      Tarvo::CDirectory resources;
      process->GetResourcesDirectory(resources);
      load = resources.Path().UTF8String() + "/VMVHarness";
    }
  }
  fHost = fFactory(fView);
  if (!fHost || !fHost->Load(load)) {
    // Dropping the host makes the other methods treat the item as having nothing loaded.
    fHost.reset();
    return false;
  }
  if (fIsVideo) {
    CallNumber(PlayerCallWithString("loadVideo", "file://" + path));
    SetVisible(false); // until the harness says it is ready
  }
  // The first size comes from the host's content. For a video, the "ready" call replaces it with
  // the size the harness reports.
  const Tarvo::CRectL content = fHost->GetContentBounds();
  fVideoWidth = static_cast<float>(content.Width());
  fVideoHeight = static_cast<float>(content.Height());
  SetTextureSize({static_cast<int32_t>(fVideoWidth), static_cast<int32_t>(fVideoHeight)});
  return true;
}

// Also serves for commands, whose answers are ignored. Without a host nothing is sent and the
// result is 0.
float CinemaMovieVMF::CallNumber(const std::string& request) {
  return fHost ? PlayerNumberAnswer(fHost->Call(request)) : 0.0f;
}

// Placement ---------------------------------------------------------------------------------

void CinemaMovieVMF::SetPosition(const CinemaVector& position) {
  CinemaImageBase::SetPosition(position);
  PositionWindow();
}

void CinemaMovieVMF::SetSize(const CinemaSize& size) {
  CinemaImageBase::SetSize(size);
  PositionWindow();
}

// Uses the base setters rather than the overrides above, so the window is placed, and the
// placement counted, once instead of twice.
void CinemaMovieVMF::SetSizeAndPosition(const CinemaSize& size, const CinemaVector& position) {
  CinemaImageBase::SetSize(size);
  CinemaImageBase::SetPosition(position);
  PositionWindow();
}

void CinemaMovieVMF::SetOpacity(float opacity) {
  if (fHost)
    fHost->SetAlpha(opacity);
}

bool CinemaMovieVMF::IsVisible() const {
  return CinemaImageBase::IsVisible() && fTextureSize.width > 1 && fTextureSize.height > 1 && fHost &&
         fHost->IsHostWindowVisible();
}

void CinemaMovieVMF::PositionWindow() {
  if (!fHost || fView == nullptr)
    return;
  const float ppu = fView->GetPixelsPerUnitAtDepth(GetZ());
  const uint32_t width = cinemapixels::PixelLength(ppu * fSize.width), height = cinemapixels::PixelLength(ppu * fSize.height);
  const Tarvo::CPointL centre = fView->WorldToScreenRounded(GetPosition());
  const Tarvo::CPointL offset = fView->LocalToGlobalOffset();
  // Sums in 64 bits so that adding the offset cannot overflow before the clamp. With a centre of
  // 500, an offset of 100 and a width of 321, left is 440 and right 761: the odd pixel goes to the
  // right.
  const int64_t left = int64_t(centre.x) + offset.x - width / 2, top = int64_t(centre.y) + offset.y - height / 2;
  auto clamp32 = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
  };
  const Tarvo::CRectL bounds(clamp32(left), clamp32(top), clamp32(left + width), clamp32(top + height));
  // The first placement comes while the item is being set up.
  if (++fPositionCalls == 1)
    return;
  // Load hides a video until it is ready, so earlier placements are counted but do not reach the
  // host.
  if (!IsVisible())
    return;
  fHost->SetContentBounds(bounds);
  if (fIsMovie) {
    if (!fShowTimer)
      fShowTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(kShowDelaySeconds), &ShowTimerProc, this);
    // A running timer is left alone: placements at 0 and 0.3 seconds still show the window about
    // 0.5 seconds after the first.
    if (!fShowTimer->IsTicking())
      fShowTimer->StartTicking();
  } else if (fIsVideo) {
    fWindowShown = true;
    fHost->BringToFront();
    Activate();
  }
}

// Stopping the timer first gives one showing per start; a later placement can start it again. The
// host is checked because Unload does not stop the timer.
void CinemaMovieVMF::ShowTimerFired() {
  if (fShowTimer)
    fShowTimer->StopTicking();
  if (!fHost)
    return;
  fWindowShown = true;
  fHost->BringToFront();
  fHost->ShowWindow();
  fHost->SelectWindow();
}

bool CinemaMovieVMF::IsShowTimerTicking() const { return fShowTimer && fShowTimer->IsTicking(); }

void CinemaMovieVMF::BringWindowToFront() {
  if (fHost)
    fHost->BringToFront();
}

// Calls from the movie ----------------------------------------------------------------------

void CinemaMovieVMF::HandleExternalCall(const std::string& request) {
  // The tests look for a word anywhere in the request and the first match wins, so one holding
  // both "ready" and "seek" counts as ready.
  if (Contains(request, "ready")) {
    fTotalTime = CallNumber(PlayerCall("getTotalTime"));
    fVideoWidth = CallNumber(PlayerCall("getVideoWidth"));
    fVideoHeight = CallNumber(PlayerCall("getVideoHeight"));
    SetTextureSize({static_cast<int32_t>(fVideoWidth), static_cast<int32_t>(fVideoHeight)});
    // Size and visibility must be set before the observer runs, because the layout it triggers
    // places the window, and PositionWindow skips an invisible item.
    SetVisible(true);
    fReady = true;
    if (gReadyObserver != nullptr)
      gReadyObserver(*this);
    // Carries out a Play that came before the harness was ready. It needs fReady set, or Play
    // would only record the request again.
    if (fPlayRequested)
      Play();
  } else if (Contains(request, "seek")) {
    // A seek has finished. With none waiting, the time actually reached is read back; otherwise
    // the waiting target is sent now and the state returns to kSeeking until the next "seek" call.
    if (fSeekState == kSeeking) {
      fSeekState = kSeekIdle;
      fCurrentTime = CallNumber(PlayerCall("getCurrentTime"));
    } else if (fSeekState == kSeekPending) {
      fSeekState = kSeeking;
      fCurrentTime = fPendingSeek;
      fPendingSeek = 0;
      CallNumber(PlayerCallWithNumber("setCurrentTime", fCurrentTime));
    }
  } else if (ContainsAnyCase(request, "complete")) {
    if (fLooping)
      Play();
    else
      Pause();
  }
}

// Playback ----------------------------------------------------------------------------------

void CinemaMovieVMF::Play() {
  if (!fHost)
    return;
  // Recorded even when nothing can be sent yet, so that the "ready" call can start the video.
  fPlayRequested = true;
  if (fIsVideo && fReady)
    CallNumber(PlayerCall("playVideo"));
}

void CinemaMovieVMF::Pause() {
  // Cleared even without a host, so a Pause before the video is ready withdraws an earlier Play.
  fPlayRequested = false;
  if (fHost && fIsVideo)
    CallNumber(PlayerCall("pauseVideo"));
}

void CinemaMovieVMF::SetVolume(int32_t value, int32_t scale) {
  // The harness takes volume as a fraction: 50 of 100 is sent as 0.5. A zero scale is ignored, as
  // it would divide by zero.
  if (fHost && fIsVideo && scale != 0)
    CallNumber(PlayerCallWithNumber("setVolume", static_cast<float>(value) / static_cast<float>(scale)));
}

void CinemaMovieVMF::GetVolume(int32_t& value, int32_t& scale) {
  if (fIsVideo) {
    // The fraction becomes whole percent, cut off rather than rounded: 0.755 gives 75 of 100.
    value = static_cast<int32_t>(CallNumber(PlayerCall("getVolume")) * 100);
    scale = 100;
  } else {
    value = scale = 0;
  }
}

void CinemaMovieVMF::SetPosition(int32_t value, int32_t scale) {
  if (!fIsVideo || scale == 0)
    return;
  // Scales the request to the movie's length: 25 of 100 in a movie of length 200 gives 50.
  const float target = static_cast<float>(value) * fTotalTime / static_cast<float>(scale);
  if (target == fCurrentTime)
    return;
  // Only one seek is under way at a time, and just the newest target waits behind it. Dragging
  // through 10, 20 and 30 while the seek to 10 runs sends 10 and then 30.
  switch (fSeekState) {
  case kSeekIdle:
    fCurrentTime = target;
    fSeekState = kSeeking;
    CallNumber(PlayerCallWithNumber("setCurrentTime", target));
    break;
  case kSeeking:
    fSeekState = kSeekPending;
    fPendingSeek = target;
    break;
  case kSeekPending:
    fPendingSeek = target;
    break;
  }
}

void CinemaMovieVMF::GetPosition(int32_t& value, int32_t& scale) {
  if (!fIsVideo) {
    value = scale = 0;
    return;
  }
  // The harness is asked only when no seek runs. During a seek the newest target is reported
  // instead, so the position does not jump back to the old place.
  if (fHost && fSeekState == kSeekIdle)
    fCurrentTime = CallNumber(PlayerCall("getCurrentTime"));
  value = static_cast<int32_t>(std::trunc(fSeekState == kSeekPending ? fPendingSeek : fCurrentTime));
  // The scale is the movie's length in the unit of value, both cut to whole numbers: 12.9 of 60.4
  // is reported as 12 of 60.
  scale = static_cast<int32_t>(std::trunc(fTotalTime));
}

void CinemaMovieVMF::Update() {
  if (fHost) {
    fHost->ShowWindow();
    fHost->SelectWindow();
  }
}

void CinemaMovieVMF::Activate() {
  if (fHost)
    fHost->ShowWindow();
}

void CinemaMovieVMF::Deactivate() {
  if (fHost)
    fHost->HideWindow();
}

// Can be called repeatedly: after the first call the host is null, so the destructor's own call
// does nothing.
void CinemaMovieVMF::Unload() {
  if (!fHost)
    return;
  fHost->Dispose();
  fHost.reset();
}

} // namespace KelvraUI
