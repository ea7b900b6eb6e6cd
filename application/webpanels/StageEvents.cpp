//===- application/webpanels/StageEvents.cpp - A stage's requests to its host =//

#include "application/webpanels/StageEvents.h"

#include <cmath>
#include <limits>

#include "framework/runtime/KelvraLog.h"

namespace KelvraUI {

namespace {

// Converting a double outside the integer's range is undefined in C++, so such values are clamped
// first: 3e9 gives 2147483647. NaN fails every comparison and needs its own test. Other values
// lose their fraction towards zero, so -2.7 gives -2.
int32_t Truncate(double value) {
  if (std::isnan(value))
    return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

} // namespace

int32_t HandleStageGetProperty(StageClient* pane, std::optional<uint32_t> property,
                               bool stageVisible, std::optional<StageValue>& value) {
  // The value is cleared first, so every early return and the unknown-number case leave it empty
  // rather than holding an earlier answer.
  value.reset();
  if (pane == nullptr || !pane->IsOutsideBrowserWindow())
    return kStageNoErr;
  StageHostWindow* window = pane->GetStageHostWindow();
  if (window == nullptr || !window->HasSystemWindow())
    return kStageEventNotHandled;
  // A request without a property number is treated as number 0, the active state.
  const uint32_t number = property.value_or(0);
  switch (number) {
  case 0: value = window->IsActive(); break;
  case 1: value = window->IsModal(); break;
  case 2: {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    window->GetBounds(left, top, right, bottom);
    // The subtraction is done in 64 bits because the distance between two 32-bit edges can
    // overflow 32 bits. With left 100 and right 401, the width is 301, its half is cut to 150, and
    // the centre is 250.
    const int64_t width = static_cast<int64_t>(right) - left;
    const int64_t height = static_cast<int64_t>(bottom) - top;
    value = StageRect{static_cast<double>(left + width / 2), static_cast<double>(top + height / 2),
                      static_cast<double>(width), static_cast<double>(height)};
    break;
  }
  // The typed zero selects the unsigned alternative of the variant.
  case 3: value = uint32_t{0}; break;
  case 4: value = StagePoint{1024.0, 1024.0}; break;
  case 5: value = StagePoint{10.0, 10.0}; break;
  case 6: value = window->GetTitle(); break;
  case 7: value = stageVisible && window->IsVisible(); break;
  case 8: value = uint32_t{0}; break;
  case 258: value = false; break;
  default:
    KelvraCommon::LogString("ZPEUtilities::HandleStageGetProperty(): unhandled property %d",
                            static_cast<int>(number));
    return kStageEventNotHandled;
  }
  return kStageNoErr;
}

int32_t HandleStageSetProperty(StageClient* pane, std::optional<uint32_t> property,
                               const std::optional<StageValue>& value) {
  // A missing value or a pane inside a browser window counts as success with nothing changed.
  if (pane == nullptr || !pane->IsOutsideBrowserWindow() || !value)
    return kStageNoErr;
  StageHostWindow* window = pane->GetStageHostWindow();
  if (window == nullptr)
    return kStageNoErr;
  const uint32_t number = property.value_or(0);
  switch (number) {
  case 6:
    // A value of another type yields a null pointer. The request is then ignored but still answers
    // kStageNoErr, as for the other settable properties.
    if (const auto* title = std::get_if<std::string>(&*value))
      window->SetTitle(*title);
    break;
  case 7:
    if (const auto* visible = std::get_if<bool>(&*value))
      window->SetVisible(*visible);
    break;
  case 2:
    if (const auto* r = std::get_if<StageRect>(&*value)) {
      // Here x and y are the left and top edges, not the centre that reading this property
      // returns. The sums are truncated, not their parts: x 10.5 with width 300.6 gives a right
      // edge of 311, where separate truncation would give 310.
      window->MoveTo(Truncate(r->x), Truncate(r->y), Truncate(r->x + r->width),
                     Truncate(r->y + r->height));
      window->AutoPosition(2);
    }
    break;
  default:
    KelvraCommon::LogString("ZPEUtilities::HandleStageSetProperty(): unhandled property %d",
                            static_cast<int>(number));
    return kStageEventNotHandled;
  }
  return kStageNoErr;
}

std::optional<std::string> DispatchExternalCall(intptr_t context, const std::string& request, StageClient* pane) {
  if (pane == nullptr)
    return std::nullopt;
  // Exceptions from the pane pass through here; HandleStageEvent catches them for kCall events.
  return pane->HandleExternalCall(context, request);
}

int32_t HandleStageEvent(StageClient* pane, const StageEvent& event, StageReply& reply) {
  if (pane == nullptr)
    return kStageEventNotHandled;
  // This records that a call was reached, because the handler below answers a failed call
  // differently from other failures.
  bool requestRead = false;
  try {
    switch (event.kind) {
    case StageEventKind::kResize: {
      const bool outside = pane->IsOutsideBrowserWindow();
      // Inside a browser window the pointer stays null, so only the stage is synchronised and the
      // host window keeps its size.
      StageHostWindow* window = outside ? pane->GetStageHostWindow() : nullptr;
      if (window != nullptr && event.size)
        window->SizeTo(Truncate(event.size->x), Truncate(event.size->y));
      // The stage is synchronised after the window has its new size, and positioning comes last.
      pane->SyncStageWindow();
      if (window != nullptr)
        window->AutoPosition(2);
      return kStageNoErr;
    }
    case StageEventKind::kClose:
      if (pane->IsOutsideBrowserWindow())
        if (StageHostWindow* window = pane->GetStageHostWindow())
          window->CloseAndDelete();
      return kStageNoErr;
    case StageEventKind::kGetProperty:
      return HandleStageGetProperty(pane, event.property, event.stageVisible, reply.value);
    case StageEventKind::kSetProperty:
      return HandleStageSetProperty(pane, event.property, event.value);
    case StageEventKind::kCall:
      requestRead = true;
      reply.answer = DispatchExternalCall(0, event.request.value_or(std::string()), pane);
      return kStageNoErr;
    case StageEventKind::kNewStage: {
      // The channel is checked first, so a request without one creates no window.
      if (!event.hasChannel)
        return kStageEventNotHandled;
      StageClient* stage = pane->MakeStageWindow();
      if (stage == nullptr || !stage->HasStageView())
        return kStageEventNotHandled;
      // The reply gets the new stage only once it has a view; on the failure paths above, newStage
      // is left unset.
      reply.newStage = stage;
      return kStageNoErr;
    }
    case StageEventKind::kTrace:
      KelvraCommon::LogString(Tarvo::CString::FromUTF8(event.request.value_or(std::string()) + "\n"));
      return kStageNoErr;
    case StageEventKind::kOther:
      break;
    }
  } catch (...) {
    KelvraCommon::LogString("ZPEUtilitiesStageEventHandler threw an exception");
    // A call that throws still answers kStageNoErr, with reply.answer not assigned by this event.
    // Any other kind that throws is reported as not handled.
    return requestRead ? kStageNoErr : kStageEventNotHandled;
  }
  return kStageEventNotHandled;
}

} // namespace KelvraUI
