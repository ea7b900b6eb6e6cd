// PtGlobalPalette.h - STAND-IN for the widget library's palette of colours and fonts.
//
// STAND-IN until "Fetchora grid and widgets" lands: only what start-up asks
// of it, the primary font (from the locale configuration when it names one)
// and the background colour.
#ifndef FETCHORA_SHELL_STANDINS_PTGLOBALPALETTE_H
#define FETCHORA_SHELL_STANDINS_PTGLOBALPALETTE_H

#include <QColor>
#include <QFont>
#include <QString>

class PtGlobalPalette {
public:
  // The one palette object, made on first use. Whoever stores it owns it;
  // deleting it lets the next call make a new one.
  static PtGlobalPalette* getGlobalPalette();
  ~PtGlobalPalette();
  PtGlobalPalette(const PtGlobalPalette&) = delete;
  PtGlobalPalette& operator=(const PtGlobalPalette&) = delete;

  // Not italic; antialiased when asked, else the default strategy.
  static QFont createFont(const QString& family, int pointSize, int weight, bool antialias);

  const QString& getPrimaryFontName() const { return mPrimaryFontName; }
  int getPrimaryFontSize() const { return mPrimaryFontSize; }
  QFont getPrimaryFont(QFont::Weight weight) const;
  // The dialogs' background: red, green and blue 230 unless configured.
  QColor getBackgroundColor() const { return mBackgroundColor; }

private:
  PtGlobalPalette();

  QString mPrimaryFontName;
  int mPrimaryFontSize;
  QColor mBackgroundColor;

  static PtGlobalPalette* smpInstance;
};

#endif
