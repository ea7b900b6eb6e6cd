//===- platform/text/PlatFont.h - Font families, theme fonts, text ---------===//
//
// Fonts over Qt's font database. Family numbers are handed out here: 0 is
// the system user-interface font, 1 the application font; every other
// installed family gets the next number on first look-up, and an unknown
// name gives 1. Sizes are pixels. Text is measured and laid out with
// QTextLayout (one line, or wrapped at a width) and drawn antialiased (grey
// coverage, the same text the menu bar shows) into a port through its clip.
// Needs a QGuiApplication; main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_TEXT_PLATFONT_H
#define PLATFORM_TEXT_PLATFONT_H

#include <cstdint>
#include <memory>
#include <string>

#include "platform/port/PlatPort.h"

namespace plat {

constexpr uint16_t kThemeCurrentPortFont = 200;

/// Family number of a family name; unknown names give 1.
int16_t FMGetFontFamilyFromName(const std::string& name);
/// The family's name; empty for a number never handed out.
std::string FMGetFontFamilyName(int16_t family);

/// Theme fonts: 0 and 4 (bold) the system font at 13, 1 and 2 (bold) at
/// 11, others at 13. False for 200 (the port's current font).
bool GetThemeFont(uint16_t themeFont, std::string* name, int16_t* size, int16_t* style);

struct FontInfo {
  int16_t ascent = 0;
  int16_t descent = 0;
  int16_t widMax = 0;
  int16_t leading = 0;
};
/// Metrics of the port's current text font.
void GetFontInfo(CGrafPtr port, FontInfo* info);

/// Width and height of UTF-8 text in the port's text font: one line when
/// wrapWidth < 0, else wrapped at wrapWidth. False when there is no font
/// engine.
bool GetThemeTextDimensions(CGrafPtr port, const std::string& utf8, int32_t wrapWidth,
                            int32_t* width, int32_t* height);

enum : int16_t { teFlushDefault = 0, teCenter = 1, teFlushRight = -1 };
/// Draws the text into box in the port's foreground colour, one line or
/// wrapped at the box's width, within the port's clip.
void DrawThemeTextBox(CGrafPtr port, const std::string& utf8, const Rect& box, bool wrap,
                      int16_t just);

/// Text laid out once, unwrapped, in the port's text font at the time it
/// is made: measured, then drawn as DrawThemeTextBox draws it unwrapped
/// and flush left, without laying it out again.
class TextLine {
public:
  TextLine(CGrafPtr port, const std::string& utf8);
  ~TextLine();
  TextLine(const TextLine&) = delete;
  TextLine& operator=(const TextLine&) = delete;

  /// What GetThemeTextDimensions gives for the text unwrapped; 0 x 0 when
  /// there is no font engine.
  int32_t Width() const { return fWidth; }
  int32_t Height() const { return fHeight; }
  /// Draws it into box in the port's foreground colour, within the clip.
  void Draw(CGrafPtr port, const Rect& box) const;

private:
  struct Layout;
  std::unique_ptr<Layout> fLayout;
  int32_t fWidth = 0;
  int32_t fHeight = 0;
};

/// The text laid out in the port's text font. The lines last asked for on
/// this thread (a few hundred) are kept, so that text drawn again, as a
/// window's labels are on every repaint, is not laid out again.
std::shared_ptr<const TextLine> GetTextLine(CGrafPtr port, const std::string& utf8);

} // namespace plat

#endif
