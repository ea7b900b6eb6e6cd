//===- framework/drawing/CSystemPort.h - The drawing port ------------------===//
//
// Every view, window and off-screen image draws through a CSystemPort: the
// framework's own drawing state (current point, pattern alignment, brush,
// pen, eraser) over a platform port, 32-bit drawing coordinates cut to the
// platform's 16 bits, and one family of primitives: lines, rectangles,
// ovals, round rectangles, regions, banded frames, pixmaps and theme frames
// and buttons. Concrete ports supply the platform port and its bounds.
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DRAWING_CSYSTEMPORT_H
#define FRAMEWORK_DRAWING_CSYSTEMPORT_H

#include <cstdint>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CRegion.h"
#include "platform/port/PlatPort.h"

namespace Tarvo {

class CGraphic;
class CIcon;
class CMemoryPixmap;
class CDrawState;

class CGraphicsPort {
public:
  virtual ~CGraphicsPort() = default;
};

enum EThemeFrame : int32_t {
  kThemeFrame_None = 0,
  kThemeFrame_Focus = 1,
  kThemeFrame_EditText = 2,
  kThemeFrame_Placard = 3,
  kThemeFrame_Well = 4,
  kThemeFrame_ListBox = 5,
  kThemeFrame_PrimaryGroup = 6,
  kThemeFrame_SecondaryGroup = 7,
  kThemeFrame_Separator = 8,
  kThemeFrame_ModelessDialog = 9
};

enum ETextAlign : int32_t {
  kAlign_Default = 0,
  kAlign_Left = 1,
  kAlign_Top = 1,
  kAlign_Center = 2,
  kAlign_Right = 3,
  kAlign_Bottom = 3,
  kAlign_Full = 4
};

enum ETextTrim : int32_t { kTrim_None = 0, kTrim_Start = 1, kTrim_Middle = 2, kTrim_End = 3 };

enum ETextPos : int32_t {
  kTextPos_Top = 0,
  kTextPos_BoxTop = 1,
  kTextPos_Middle = 2,
  kTextPos_Baseline = 3,
  kTextPos_Descent = 4,
  kTextPos_Bottom = 5
};

enum : unsigned long {
  kTextDraw_Disabled = 0x02,
  kTextDraw_Wrap = 0x04,
  kTextDraw_BrushColor = 0x08,
  kTextDraw_PenColor = 0x10
};
using CTextFlags = CFlags<unsigned long>;

/// The device a port switched from; restored by RestoreDevice.
using DeviceToken = void*;

class CSystemPort : public CGraphicsPort {
public:
  CSystemPort();
  ~CSystemPort() override;
  CSystemPort(const CSystemPort&) = delete;
  CSystemPort& operator=(const CSystemPort&) = delete;

  // Device bracket and queries
  virtual plat::CGrafPtr GetOSPort() const = 0;
  virtual void* GetOSDevice() const { return nullptr; }
  virtual void GetPortBounds(CRectL& bounds) const = 0;
  virtual void GetDrawBounds(CRectL& bounds) const = 0;
  virtual CPointL PortToDrawOffset() const { return GetOrigin(); }
  virtual void SetCurrent() const;
  virtual void SetDefaults();
  virtual DeviceToken PrepareDevice() const { return nullptr; }
  virtual void RestoreDevice(DeviceToken) const {}
  virtual bool IsBusy() const { return false; }
  virtual bool IsColor() const { return PixelDepth() > 1; }
  virtual bool IsIndexed() const { return PixelDepth() <= 8; }
  virtual int32_t PixelDepth() const;

  // Origin and clip
  virtual CPointL GetOrigin() const;
  virtual void SetOrigin(const CPointL& origin);
  virtual void AddOrigin(const CPointL& d) { SetOrigin(GetOrigin() + d); }
  virtual void SubOrigin(const CPointL& d) { SetOrigin(GetOrigin() - d); }
  virtual void DefaultOrigin() { SetOrigin(CPointL(0, 0)); }
  virtual void GetClipRegion(CRegion& region) const;
  virtual void SetClipRegion(const CRegion& region);
  virtual void ClipAll();
  virtual void GetOriginAndClip(CPointL& origin, CRegion& clip) const;
  virtual void SetOriginAndClip(const CPointL& origin, const CRegion& clip);
  virtual void DefaultOriginAndClipAll();
  void DrawToPort(CRegion& region) const;
  void PortToDraw(CRegion& region) const;

  // Drawing state
  virtual plat::CGrafPtr DefaultDrawState();
  virtual void SetBrush(const CBrush& brush);
  virtual void SetPen(const CPen& pen);
  virtual void SetBrushWithPen(const CBrush& brush, const CPen& pen);
  virtual void SetEraser(const CBrush& brush);
  virtual void SetFont(const CFont& font);
  virtual void GetDrawState(CDrawState& state);
  virtual void SetDrawState(const CDrawState& state);
  const CFont& Font() const { return fFont; }
  virtual void SetAlign(int32_t x, int32_t y);
  virtual void DefaultAlign();
  const CBrush& Brush() const { return fBrush; }
  const CPen& Pen() const { return fPen; }
  const CBrush& Eraser() const { return fEraser; }
  CPointL CurrentPoint() const { return fCurrent; }
  CPointL AlignPoint() const { return fAlign; }

  // Lines
  virtual void RenderLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CPen& pen);
  void MoveTo(int32_t x, int32_t y) { fCurrent = CPointL(x, y); }
  void MoveTo(const CPointL& p) { MoveTo(p.x, p.y); }
  void LineTo(int32_t x, int32_t y) { DrawLine(fCurrent.x, fCurrent.y, x, y); }
  void LineTo(const CPointL& p) { LineTo(p.x, p.y); }
  void Line(int32_t dx, int32_t dy) { LineTo(fCurrent.x + dx, fCurrent.y + dy); }
  void Line(const CPointL& d) { Line(d.x, d.y); }
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    DrawLine(x1, y1, x2, y2, CPen(fPen));
  }
  void DrawLine(const CPointL& a, const CPointL& b) { DrawLine(a.x, a.y, b.x, b.y); }
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CPen& pen);
  void DrawLine(const CPointL& a, const CPointL& b, const CPen& pen) {
    DrawLine(a.x, a.y, b.x, b.y, pen);
  }

  // Shapes: each renderer takes an optional brush, pen and eraser.
  virtual void RenderRect(const CRectL& r, const CBrush* brush, const CPen* pen,
                          const CBrush* eraser);
  void FillRect(const CRectL& r) { Fill(r, CBrush(fBrush)); }
  void FillRect(const CRectL& r, const CBrush& brush) { RenderRect(r, &brush, nullptr, nullptr); }
  void StrokeRect(const CRectL& r) { StrokeRect(r, CPen(fPen)); }
  void StrokeRect(const CRectL& r, const CPen& pen) { RenderRect(r, nullptr, &pen, nullptr); }
  void DrawRect(const CRectL& r) { DrawRect(r, CBrush(fBrush), CPen(fPen)); }
  void DrawRect(const CRectL& r, const CBrush& brush, const CPen& pen) {
    RenderRect(r, &brush, &pen, nullptr);
  }
  void EraseRect(const CRectL& r) { EraseRect(r, CBrush(fEraser)); }
  void EraseRect(const CRectL& r, const CBrush& eraser) {
    RenderRect(r, nullptr, nullptr, &eraser);
  }
  void InvertRect(const CRectL& r);

  virtual void RenderOval(const CRectL& r, const CBrush* brush, const CPen* pen,
                          const CBrush* eraser);
  void FillOval(const CRectL& r) { FillOval(r, CBrush(fBrush)); }
  void FillOval(const CRectL& r, const CBrush& brush) { RenderOval(r, &brush, nullptr, nullptr); }
  void StrokeOval(const CRectL& r) { StrokeOval(r, CPen(fPen)); }
  void StrokeOval(const CRectL& r, const CPen& pen) { RenderOval(r, nullptr, &pen, nullptr); }
  void DrawOval(const CRectL& r) { DrawOval(r, CBrush(fBrush), CPen(fPen)); }
  void DrawOval(const CRectL& r, const CBrush& brush, const CPen& pen) {
    RenderOval(r, &brush, &pen, nullptr);
  }
  void EraseOval(const CRectL& r) { EraseOval(r, CBrush(fEraser)); }
  void EraseOval(const CRectL& r, const CBrush& eraser) {
    RenderOval(r, nullptr, nullptr, &eraser);
  }
  void InvertOval(const CRectL& r);

  virtual void RenderRoundRect(const CRectL& r, const CBrush* brush, const CPen* pen,
                               const CBrush* eraser, int32_t ovalWidth, int32_t ovalHeight);
  void FillRoundRect(const CRectL& r, int32_t ow, int32_t oh) {
    FillRoundRect(r, CBrush(fBrush), ow, oh);
  }
  void FillRoundRect(const CRectL& r, const CBrush& brush, int32_t ow, int32_t oh) {
    RenderRoundRect(r, &brush, nullptr, nullptr, ow, oh);
  }
  void StrokeRoundRect(const CRectL& r, int32_t ow, int32_t oh) {
    StrokeRoundRect(r, CPen(fPen), ow, oh);
  }
  void StrokeRoundRect(const CRectL& r, const CPen& pen, int32_t ow, int32_t oh) {
    RenderRoundRect(r, nullptr, &pen, nullptr, ow, oh);
  }
  void DrawRoundRect(const CRectL& r, int32_t ow, int32_t oh) {
    DrawRoundRect(r, CBrush(fBrush), CPen(fPen), ow, oh);
  }
  void DrawRoundRect(const CRectL& r, const CBrush& brush, const CPen& pen, int32_t ow,
                     int32_t oh) {
    RenderRoundRect(r, &brush, &pen, nullptr, ow, oh);
  }
  void EraseRoundRect(const CRectL& r, int32_t ow, int32_t oh) {
    EraseRoundRect(r, CBrush(fEraser), ow, oh);
  }
  void EraseRoundRect(const CRectL& r, const CBrush& eraser, int32_t ow, int32_t oh) {
    RenderRoundRect(r, nullptr, nullptr, &eraser, ow, oh);
  }
  void InvertRoundRect(const CRectL& r, int32_t ow, int32_t oh);

  virtual void RenderRegion(const CRegion& g, const CBrush* brush, const CPen* pen,
                            const CBrush* eraser);
  void FillRegion(const CRegion& g) { FillRegion(g, CBrush(fBrush)); }
  void FillRegion(const CRegion& g, const CBrush& brush) {
    RenderRegion(g, &brush, nullptr, nullptr);
  }
  void StrokeRegion(const CRegion& g) { StrokeRegion(g, CPen(fPen)); }
  void StrokeRegion(const CRegion& g, const CPen& pen) { RenderRegion(g, nullptr, &pen, nullptr); }
  void DrawRegion(const CRegion& g) { DrawRegion(g, CBrush(fBrush), CPen(fPen)); }
  void DrawRegion(const CRegion& g, const CBrush& brush, const CPen& pen) {
    RenderRegion(g, &brush, &pen, nullptr);
  }
  void EraseRegion(const CRegion& g) { EraseRegion(g, CBrush(fEraser)); }
  void EraseRegion(const CRegion& g, const CBrush& eraser) {
    RenderRegion(g, nullptr, nullptr, &eraser);
  }
  void InvertRegion(const CRegion& g);

  // Banded frames; insets are the band widths left, top, right, bottom.
  void Frame(const CRectL& outer, const CRectL& insets, const CBrush& brush);
  void Frame(const CRectL& outer, const CRectL& insets, const CBrush* left, const CBrush* top,
             const CBrush* right, const CBrush* bottom, bool flag);
  void Frame(const CRectL& outer, const CRectL& insets, const CBrush* leftEdge,
             const CBrush* topLeft, const CBrush* topEdge, const CBrush* topRight,
             const CBrush* rightEdge, const CBrush* bottomRight, const CBrush* bottomEdge,
             const CBrush* bottomLeft);

  // Text, in the port's current font or the given one (which becomes current)
  void FontMetrics(CFontMetrics& metrics) { FontMetrics(CFont(fFont), metrics); }
  void FontMetrics(const CFont& font, CFontMetrics& metrics);
  int32_t StringWidth(const CString& text, CTextFlags flags) {
    return StringWidth(text, CFont(fFont), flags);
  }
  int32_t StringWidth(const CString& text, const CFont& font, CTextFlags flags);
  CPointL TextDimensions(const CString& text, const CFont& font, int32_t width, CTextFlags flags);
  /// Shortens the text so that it fits width - 2 (at least 1), with the
  /// ellipsis where the trim says; empty when not one character fits.
  void TrimStringToFit(CString& text, int32_t width, ETextTrim trim, CTextFlags flags) {
    TrimStringToFit(text, CFont(fFont), width, trim, flags);
  }
  void TrimStringToFit(CString& text, const CFont& font, int32_t width, ETextTrim trim,
                       CTextFlags flags);
  void DrawString(const CString& text, const CPointL& point, ETextAlign align, ETextPos position,
                  CTextFlags flags) {
    DrawString(text, point, CFont(fFont), align, position, flags);
  }
  void DrawString(const CString& text, const CPointL& point, const CFont& font, ETextAlign align,
                  ETextPos position, CTextFlags flags);
  void DrawString(const CString& text, const CRectL& rect, ETextAlign horizontal,
                  ETextAlign vertical, CTextFlags flags) {
    DrawString(text, rect, CFont(fFont), horizontal, vertical, flags);
  }
  void DrawString(const CString& text, const CRectL& rect, const CFont& font, ETextAlign horizontal,
                  ETextAlign vertical, CTextFlags flags);
  void DrawTextBox(const CString& text, const CRectL& rect, ETextAlign align, CTextFlags flags) {
    DrawTextBox(text, rect, CFont(fFont), CBrush(fEraser), align, flags);
  }
  void DrawTextBox(const CString& text, const CRectL& rect, const CFont& font, ETextAlign align,
                   CTextFlags flags) {
    DrawTextBox(text, rect, font, CBrush(fEraser), align, flags);
  }
  void DrawTextBox(const CString& text, const CRectL& rect, const CFont& font, const CBrush& eraser,
                   ETextAlign align, CTextFlags flags);

  // Images
  virtual void DrawPixmap(const CMemoryPixmap& pixmap, const CRectL& source,
                          const CRectL& destination);
  virtual void FillPixmap(const CMemoryPixmap& pixmap, const CRectL& source,
                          const CRectL& destination, const CBrush& brush, bool invert);
  /// The named icon of the desktop's icon theme, centred in the rectangle;
  /// nothing when no theme has it.
  virtual void Plot(const CString& iconName, const CRectL& rect);
  /// The whole icon scaled into the rectangle, through its alpha when it
  /// has one; nothing for an empty icon.
  void Plot(const CIcon& icon, const CRectL& rect);
  /// Draws the graphic inside the device bracket, which is left also when
  /// the graphic throws.
  void DrawGraphic(const CGraphic& graphic);
  /// Plain copy of the source port's pixels, scaled when the sizes differ.
  virtual void Copy(const CSystemPort& source, const CRectL& sourceRect, const CRectL& destRect);
  /// Moves the rectangle's pixels; the exposed area goes into update.
  virtual void Scroll(const CRectL& r, int32_t dx, int32_t dy, CRegion& update);
  /// Sends what was drawn to the screen (window ports; others have none):
  /// the whole port, or the part of it given in drawing coordinates.
  virtual void FlushPortBuffer() {}
  virtual void FlushPortBuffer(const CRegion& /*region*/) {}

  // Theme drawing
  virtual void SetThemeDefaults();
  virtual void SetThemeBackground(int16_t themeBrush);
  virtual void SetThemeForeground(int16_t themeBrush);
  virtual void SetThemeTextColor(int16_t themeTextColor);
  virtual void DrawThemeFrame(const CRectL& r, EThemeFrame kind, uint32_t state, bool interior);
  virtual void DrawThemeButton(const CRectL& r, uint16_t kind, uint16_t value, uint32_t state,
                               uint16_t adornment);

private:
  void ApplyTextColor(CTextFlags flags);
  void Fill(const CRectL& r, const CBrush& brush) { RenderRect(r, &brush, nullptr, nullptr); }
  // Paints, frames or erases a shape given as its region and, for the
  // frame, the region of the same shape the pen's size further in.
  void RenderShape(const plat::Rgn& shape, const plat::Rgn* inner, const CBrush* brush,
                   const CPen* pen, const CBrush* eraser);

  CPointL fCurrent;
  CPointL fAlign;
  CBrush fBrush;
  CPen fPen;
  CBrush fEraser;
  CFont fFont;
};

/// Enters a port's device bracket; leaves it also when an exception passes.
class CDeviceBracket {
public:
  explicit CDeviceBracket(const CSystemPort& port) : fPort(port), fToken(port.PrepareDevice()) {}
  ~CDeviceBracket() { fPort.RestoreDevice(fToken); }
  CDeviceBracket(const CDeviceBracket&) = delete;
  CDeviceBracket& operator=(const CDeviceBracket&) = delete;

private:
  const CSystemPort& fPort;
  DeviceToken fToken;
};

/// A theme metric: the theme's answer, else 0.
int32_t ThemeItemSize(int32_t metric);
/// The frame's width on each side (left, top, right, bottom fields).
CRectL ThemeFrameSize(EThemeFrame kind);
uint32_t MakeThemeDrawState(bool active, bool enabled, bool pressed, bool rollover);
int32_t DropDownButtonWidth(int32_t height);
void PlotDropDownButton(CSystemPort& port, const CRectL& r, uint32_t state);

} // namespace Tarvo

#endif
