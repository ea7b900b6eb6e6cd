// PtGlobalPalette.h - the download program's numbered colours and interface fonts.
#ifndef FETCHORA_TOVIKQT_WIDGETS_PTGLOBALPALETTE_H
#define FETCHORA_TOVIKQT_WIDGETS_PTGLOBALPALETTE_H

#include <QColor>
#include <QFont>
#include <QString>

#include <utility>
#include <vector>

class QIODevice;

// The one place where the program's colours and fonts are decided: 33
// colours known by their numbers 1 to 33, and five fonts. Built on first use
// from the built-in colours, the current locale's "colormap.txt" in the shared
// "locales" folder, and the locale's font settings; it sets the tool-tip font
// once. Members are public: dialogs read them and overwrite colours 3 and 18.
// Main thread only.
//
// Font weights follow the old 0 to 99 scale of the program's settings and
// are turned into Qt's: 50 is QFont::Normal, 63 QFont::DemiBold and 75
// QFont::Bold.
class PtGlobalPalette {
public:
  enum { kColorCount = 33 };

  // The single instance, made on first call; deleting it lets the next call
  // build a new one.
  static PtGlobalPalette* getGlobalPalette();
  ~PtGlobalPalette();
  PtGlobalPalette(const PtGlobalPalette&) = delete;
  PtGlobalPalette& operator=(const PtGlobalPalette&) = delete;

  // A font of the family and size, not italic, with the weight on the 0 to
  // 99 scale; anti-aliased when asked, else the default strategy.
  static QFont createFont(const QString& family, int pointSize, int weight, bool antialias);
  // Qt's weight for one on the 0 to 99 scale (the nearest named weight);
  // values above 99 are Qt's own weights already and pass unchanged.
  static QFont::Weight qtWeight(int weight);

  // The colour with the number 1 to 33 (the colour map's numbering); another
  // number gives a scratch invalid colour.
  QColor& color(int number);
  const QColor& color(int number) const {
    return const_cast<PtGlobalPalette*>(this)->color(number);
  }

  // The entries of a colour map, in file order: one (number, colour) pair
  // for each line whose number lies in 1 to 33. Any bytes are accepted.
  static std::vector<std::pair<int, QColor>> readColorMap(QIODevice& file);
  // The colour map of the current locale.
  static QString colorMapPath();

  // Short forms that start-up uses.
  const QString& getPrimaryFontName() const { return mPrimaryFontName; }
  int getPrimaryFontSize() const { return mPrimaryFont.pointSize(); }
  QFont getPrimaryFont(int weight) const;
  QColor getBackgroundColor() const { return mColor32; }

  //===-- Colours, in the order of their numbers' first use ----------------===//
  QColor mColor1, mColor2, mColor3, mColor4, mColor7, mColor5, mColor6, mColor9, mColor12, mColor10,
      mColor11, mColor14, mColor8, mColor13, mColor20, mColor15, mColor16, mColor22, mColor26,
      mColor27, mColor17, mColor19, mColor18, mColor23, mColor24, mColor25, mColor21, mColor28,
      mColor29, mColor30, mColor31, mColor32, mColor33;

  //===-- Fonts -------------------------------------------------------------===//
  QString mPrimaryFontName;
  QString mSmallFontName;
  QFont mPrimaryBoldFont;     // weight 75
  QFont mPrimaryFont;         // weight 50
  QFont mPrimaryDemiBoldFont; // weight 63
  QFont mSmallFont;           // weight 50
  QFont mSmallDemiBoldFont;   // weight 63

  static PtGlobalPalette* mpGlobalPalette;

private:
  PtGlobalPalette();
};

#endif
