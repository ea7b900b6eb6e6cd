// PtGlobalPalette.cpp - STAND-IN palette: primary font and background colour.
#include "fetchora/shell/standins/PtGlobalPalette.h"

#include "fetchora/ptplatform/gui/AppUtils.h"

// Makes one palette on first use, starting from built-in font defaults and replacing the name and
// size with language settings that pass a check. The getter and the destructor share the static
// pointer: one fills it, the other clears it.
PtGlobalPalette* PtGlobalPalette::smpInstance = nullptr;

namespace {

QString LanguageSetting(const char16_t* key)
{
  unsigned short value[256];
  if (!AppUtils::getLanguageSettingsStr(reinterpret_cast<const unsigned short*>(key), nullptr, value, 256))
    return QString();
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(value));
}

} // namespace

PtGlobalPalette* PtGlobalPalette::getGlobalPalette()
{
  if (!smpInstance)
    smpInstance = new PtGlobalPalette;
  return smpInstance;
}

PtGlobalPalette::PtGlobalPalette() : mPrimaryFontName(QStringLiteral("Sans Serif")), mPrimaryFontSize(10),
                                     mBackgroundColor(230, 230, 230)
{
  const QString name = LanguageSetting(u"PrimaryFontName");
  // A setting that is missing or empty leaves "Sans Serif" in place.
  if (!name.isEmpty())
    mPrimaryFontName = name;
  bool ok = false;
  const int size = LanguageSetting(u"PrimaryFontSize").toInt(&ok);
  // Text that is not a number, or a size outside 1 to 99, keeps the default of 10, so "0" and
  // "100" are both refused.
  if (ok && size > 0 && size < 100)
    mPrimaryFontSize = size;
}

PtGlobalPalette::~PtGlobalPalette()
{
  if (smpInstance == this)
    smpInstance = nullptr;
}

QFont PtGlobalPalette::createFont(const QString& family, int pointSize, int weight, bool antialias)
{
  QFont font(family, pointSize, weight, false);
  font.setStyleStrategy(antialias ? QFont::PreferAntialias : QFont::PreferDefault);
  return font;
}

QFont PtGlobalPalette::getPrimaryFont(QFont::Weight weight) const
{
  return createFont(mPrimaryFontName, mPrimaryFontSize, weight, true);
}
