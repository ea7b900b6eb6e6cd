//===- application/preview/CinemaCaption.h - The line under a picture ------===//
//
// A caption is the text under a previewed picture: the item's name on a
// backdrop box and, above it, the label's colour with the star rating or
// the reject word. It draws itself into a 512 x 32 pixel bitmap and hands
// the bitmap to its inner item as pixels, sized so that the bitmap maps
// one to one onto view pixels at the caption's depth. Setters only mark it
// dirty: it redraws at the next animation tick while it is visible and not
// transparent (a change made meanwhile is dropped then), or at once with
// RenderNow.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_CINEMACAPTION_H
#define APPLICATION_PREVIEW_CINEMACAPTION_H

#include <cstdint>
#include <memory>

#include "application/preview/CinemaImageEnvelope.h"
#include "application/shell/InterfaceTheme.h"

namespace KelvraUI {

class Draw2DContext;

class CinemaCaption : public CinemaImageEnvelope {
public:
  static constexpr int32_t kWidth = 512;
  static constexpr int32_t kHeight = 32;

  explicit CinemaCaption(CinemaView* view);
  ~CinemaCaption() override;

  void SetPosition(const CinemaVector& point) override;
  CinemaSize GetSize() const override;
  void SetSize(const CinemaSize& size) override;
  bool AnimateStep(const Tarvo::CSystemTime& time) override;

  void SetText(const Tarvo::CString& text);
  void SetLabel(const Tarvo::CString& label);
  /// Stars 0..5; negative for a rejected item.
  void SetRating(int32_t rating);
  void RenderNow();

  // State
  const Tarvo::CString& GetText() const { return fText; }
  int32_t GetRating() const { return fRating; }
  int32_t GetCaptionWidth() const { return fCaptionWidth; }
  int32_t GetBoxWidth() const { return fBoxWidth; }
  int32_t GetTextWidth() const { return fTextWidth; }
  int32_t GetMinimumBoxWidth() const { return fMinimumBoxWidth; }
  bool IsDirty() const { return fDirty; }
  /// How many times the bitmap was drawn.
  int32_t RenderCount() const { return fRenders; }
  /// The bitmap (premultiplied words 0xAARRGGBB, rows of 2048 bytes).
  const uint8_t* GetBitmap() const;

private:
  void Render();

  std::unique_ptr<Draw2DContext> fBitmap;
  Tarvo::CString fText;
  int32_t fRating = 0;
  Tarvo::CString fLabel;
  int32_t fTextWidth = 0;
  int32_t fMinimumBoxWidth = 0;
  int32_t fCaptionWidth = 0;
  int32_t fBoxWidth = 0;
  bool fDirty = false;
  TextStyle fStyle;
  int32_t fRenders = 0;
};

} // namespace KelvraUI

#endif
