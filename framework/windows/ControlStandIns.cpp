//===- framework/windows/ControlStandIns.cpp - Push buttons and size box --===//
#include "framework/windows/ControlStandIns.h"

#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CMessage.h"
#include "framework/windows/CWindow.h"

namespace Tarvo {

CPushButton::CPushButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                         CObjID id, bool ok, bool cancel)
    : CPane(parent, frame, options, binding, id), fOK(ok), fCancel(cancel) {
  // The CPane base already has its parent here, so the window can be looked up; a button with no
  // window skips registration.
  if (CWindow* window = GetWindow())
    window->AddPushButton(this);
}

CPushButton::~CPushButton() {
  // Runs before the CPane base is destroyed, while the window can still be reached, so the window
  // does not keep a pointer to a dead button.
  if (CWindow* window = GetWindow())
    window->RemovePushButton(this);
}

void CPushButton::SetDefaultState(bool on) {
  if (on == fDefault)
    return;
  fDefault = on;
  // A hidden button only stores the flag.
  if (IsVisible())
    InvalidateView();
}

bool CPushButton::SimulatePress() {
  if (!IsVisible() || !IsAble())
    return false;
  // Counted before the command goes out, so its handler already sees this press in Presses();
  // refused presses are not counted.
  ++fPresses;
  SendCommand(CCommandMessage(this, ID()));
  return true;
}

CSizeBox::CSizeBox(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                   CObjID id, bool liveResize, bool filler)
    : CPane(parent, frame, options, binding, id), fLive(liveResize), fFiller(filler) {}

void CSizeBox::Draw(const CRegion&) {
  CSystemPort* port = GetPort();
  if (port == nullptr || fFiller)
    return;
  // Three diagonal ridges towards the corner.
  const CRectL b = Bounds();
  const CPen dark(CColor(0x808080), 1, 1);
  const CPen light(CColor(0xFFFFFF), 1, 1);
  for (int32_t i = 0; i < 3; ++i) {
    // The offsets are 4, 8 and 12. With right and bottom at 15, the first dark line runs from (11,
    // 13) to (13, 11), the last from (3, 13) to (13, 3).
    const int32_t d = 4 + 4 * i;
    port->DrawLine(b.right - d, b.bottom - 2, b.right - 2, b.bottom - d, dark);
    // Shifted one pixel towards the corner, so each dark line gets a light edge.
    port->DrawLine(b.right - d + 1, b.bottom - 2, b.right - 2, b.bottom - d + 1, light);
  }
}

} // namespace Tarvo
