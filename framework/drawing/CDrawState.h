//===- framework/drawing/CDrawState.h - A port's drawing state -------------===//
//
// A snapshot of a platform port's drawing state: pen and background
// patterns (colour patterns too when the record was made to keep them),
// colours, pattern origin, pen size and mode, and the text settings.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DRAWING_CDRAWSTATE_H
#define FRAMEWORK_DRAWING_CDRAWSTATE_H

#include "platform/port/PlatPort.h"

namespace Tarvo {

class CSystemPort;

class CDrawState {
public:
  /// keepColorPatterns: also record the port's colour patterns.
  explicit CDrawState(bool keepColorPatterns = true);
  ~CDrawState();
  CDrawState(const CDrawState&) = delete;
  CDrawState& operator=(const CDrawState&) = delete;

  void Record(CSystemPort& port);
  void Apply(CSystemPort& port) const;

  plat::PixPatHandle fPenPixPat = nullptr;
  plat::PixPatHandle fBackPixPat = nullptr;
  plat::Pattern fPenPat;
  plat::Pattern fBackPat;
  plat::RGBColor fForeColor;
  plat::RGBColor fBackColor;
  plat::Point fPatternOrigin;
  plat::Point fPenSize; // v = height, h = width
  int16_t fPenMode = plat::patCopy;
  int16_t fTextFont = 0;
  int16_t fTextSize = 12;
  uint8_t fTextFace = 0;
  int16_t fTextMode = 1;

private:
  bool fKeepColorPatterns;
};

} // namespace Tarvo

#endif
