//===- framework/drawing/CDrawState.cpp - A port's drawing state -----------===//
#include "framework/drawing/CDrawState.h"

#include "framework/drawing/CSystemPort.h"
#include "framework/support/CException.h"

namespace Tarvo {

CDrawState::CDrawState(bool keepColorPatterns) : fKeepColorPatterns(keepColorPatterns) {}

// The record owns both pattern handles, which is why it cannot be copied: two copies would dispose
// of the same handles.
CDrawState::~CDrawState() {
  DisposeOSPatternNULL(fPenPixPat);
  DisposeOSPatternNULL(fBackPixPat);
}

void CDrawState::Record(CSystemPort& port) {
  port.SetCurrent();
  plat::CGrafPtr os = port.GetOSPort();
  plat::PenState pen;
  plat::GetPenState(os, &pen);
  plat::GetForeColor(os, &fForeColor);
  plat::GetBackColor(os, &fBackColor);
  fPatternOrigin = plat::GetPatternOrigin(os);
  // The colour patterns are kept only while the port has them.
  auto keep = [&](plat::PixPatHandle& handle, bool (*get)(plat::CGrafPtr, plat::PixPatHandle)) {
    // A record may be used again, so a handle from an earlier recording must be dropped here;
    // Apply prefers a colour pattern whenever its handle is set.
    if (!fKeepColorPatterns || !get(os, nullptr)) {
      DisposeOSPatternNULL(handle);
      return;
    }
    // An existing handle is filled again rather than replaced. If the allocation fails, the
    // colours and the origin are already new while the plain pattern, pen and text fields are
    // still old.
    if (handle == nullptr) {
      handle = plat::NewPixPat(0, 0);
      if (handle == nullptr)
        RSThrow(plat::kQDMemFullErr);
    }
    get(os, handle);
  };
  keep(fPenPixPat, &plat::GetPortPenPixPat);
  keep(fBackPixPat, &plat::GetPortBackPixPat);
  fPenPat = pen.pnPat;
  fBackPat = plat::Pattern{};
  fPenSize = pen.pnSize;
  fPenMode = pen.pnMode;
  const plat::TextState text = plat::GetTextState(os);
  fTextFont = text.font;
  fTextSize = text.size;
  fTextFace = static_cast<uint8_t>(text.face);
  fTextMode = text.mode;
}

void CDrawState::Apply(CSystemPort& port) const {
  CDeviceBracket bracket(port);
  port.SetCurrent();
  plat::CGrafPtr os = port.GetOSPort();
  // The colour pattern and the plain one are alternatives. A record made without colour patterns
  // leaves both handles null, so it takes the plain branch for pen and background.
  if (fPenPixPat != nullptr)
    plat::PenPixPat(os, fPenPixPat);
  else
    plat::PenPat(os, fPenPat);
  if (fBackPixPat != nullptr)
    plat::BackPixPat(os, fBackPixPat);
  else
    plat::BackPat(os, fBackPat);
  plat::RGBForeColor(os, fForeColor);
  plat::RGBBackColor(os, fBackColor);
  plat::SetPatternOrigin(os, fPatternOrigin);
  plat::PenSize(os, fPenSize.h, fPenSize.v);
  plat::PenMode(os, fPenMode);
  plat::TextFont(os, fTextFont);
  plat::TextSize(os, fTextSize);
  plat::TextFace(os, fTextFace);
  plat::TextMode(os, fTextMode);
}

} // namespace Tarvo
