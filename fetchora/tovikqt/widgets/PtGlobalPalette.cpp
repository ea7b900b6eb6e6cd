// PtGlobalPalette.cpp - the program's colours from the locale's colour map, and its fonts.
#include "fetchora/tovikqt/widgets/PtGlobalPalette.h"

#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <QToolTip>

PtGlobalPalette* PtGlobalPalette::mpGlobalPalette = nullptr;

namespace {

// The value of a language setting, empty when missing.
QString LanguageSetting(const char16_t* key) {
  unsigned short value[256];
  if (!AppUtils::getLanguageSettingsStr(reinterpret_cast<const unsigned short*>(key), nullptr,
                                        value, 256))
    return QString();
  value[255] = 0;
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(value));
}

// A decimal field; text that is not a number reads as 0.
int Field(const QStringList& fields, int index) {
  return index < fields.size() ? fields[index].toInt() : 0;
}

} // namespace

PtGlobalPalette* PtGlobalPalette::getGlobalPalette() {
  if (!mpGlobalPalette)
    mpGlobalPalette = new PtGlobalPalette;
  return mpGlobalPalette;
}

PtGlobalPalette::PtGlobalPalette()
    : mColor1(Qt::red), mColor2(Qt::yellow), mColor3(210, 210, 210), mColor4(147, 162, 202),
      mColor7(208, 217, 235), mColor5(103, 115, 157), mColor6(147, 162, 202),
      mColor9(102, 185, 102), mColor12(170, 223, 170), mColor10(65, 141, 75),
      mColor11(102, 185, 102), mColor14(70, 70, 70), mColor8(205, 155, 210),
      mColor13(180, 180, 180), mColor20(185, 193, 212), mColor15(250, 250, 250),
      mColor16(210, 210, 210), mColor22(243, 243, 243), mColor26(230, 230, 230),
      mColor27(170, 170, 170), mColor17(0, 0, 0), mColor19(159, 169, 196), mColor18(100, 100, 100),
      mColor23(62, 105, 166), mColor24(230, 230, 230), mColor25(100, 100, 100),
      mColor21(240, 243, 248), mColor28(213, 218, 228), mColor29(51, 88, 166),
      mColor30(129, 129, 129), mColor31(170, 170, 170), mColor32(230, 230, 230),
      mColor33(136, 146, 180) {
  QFile file(colorMapPath());
  if (file.exists() && file.open(QIODevice::ReadOnly))
    for (const auto& [number, colour] : readColorMap(file))
      color(number) = colour;

  const QFont appFont = QApplication::font();
  mPrimaryFontName = appFont.family();
  mSmallFontName = appFont.family();
  int primarySize = appFont.pointSize();
  int smallSize = 7;
  QString value = LanguageSetting(u"PrimaryFontName");
  if (!value.isEmpty())
    mPrimaryFontName = value;
  value = LanguageSetting(u"SmallFontName");
  if (!value.isEmpty())
    mSmallFontName = value;
  value = LanguageSetting(u"PrimaryFontSize");
  if (!value.isEmpty())
    primarySize = value.toInt();
  value = LanguageSetting(u"SmallFontSize");
  if (!value.isEmpty())
    smallSize = value.toInt();

  mPrimaryBoldFont = QFont(mPrimaryFontName, primarySize, qtWeight(75), false);
  mPrimaryFont = QFont(mPrimaryFontName, primarySize, qtWeight(50), false);
  mPrimaryDemiBoldFont = QFont(mPrimaryFontName, primarySize, qtWeight(63), false);
  mSmallFont = QFont(mSmallFontName, smallSize, qtWeight(50), false);
  mSmallDemiBoldFont = QFont(mSmallFontName, smallSize, qtWeight(63), false);

  QToolTip::setFont(mPrimaryFont);
}

PtGlobalPalette::~PtGlobalPalette() {
  if (mpGlobalPalette == this)
    mpGlobalPalette = nullptr;
}

QString PtGlobalPalette::colorMapPath() {
  return AppUtils::getSharedAssetPath(QStringLiteral("locales")) + QDir::separator() +
         LocaleSettings::mCurrentLocaleToken + QDir::separator() + QStringLiteral("colormap.txt");
}

std::vector<std::pair<int, QColor>> PtGlobalPalette::readColorMap(QIODevice& file) {
  static const QRegularExpression separator(QStringLiteral("[ \t\n]"));
  std::vector<std::pair<int, QColor>> entries;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.isEmpty())
      continue;
    const QStringList fields = line.split(separator, Qt::KeepEmptyParts);
    const int number = Field(fields, 0);
    if (number <= 0 || number > kColorCount)
      continue;
    const int red = Field(fields, 1), green = Field(fields, 2), blue = Field(fields, 3);
    QColor colour;
    // Parts outside 0 to 255 leave the colour invalid, as QColor does.
    if (red >= 0 && red <= 255 && green >= 0 && green <= 255 && blue >= 0 && blue <= 255)
      colour.setRgb(red, green, blue);
    entries.emplace_back(number, colour);
  }
  return entries;
}

QColor& PtGlobalPalette::color(int number) {
  QColor* const byNumber[kColorCount] = {
      &mColor1,  &mColor2,  &mColor3,  &mColor4,  &mColor5,  &mColor6,  &mColor7,
      &mColor8,  &mColor9,  &mColor10, &mColor11, &mColor12, &mColor13, &mColor14,
      &mColor15, &mColor16, &mColor17, &mColor18, &mColor19, &mColor20, &mColor21,
      &mColor22, &mColor23, &mColor24, &mColor25, &mColor26, &mColor27, &mColor28,
      &mColor29, &mColor30, &mColor31, &mColor32, &mColor33};
  static QColor none;
  if (number < 1 || number > kColorCount) {
    none = QColor();
    return none;
  }
  return *byNumber[number - 1];
}

QFont::Weight PtGlobalPalette::qtWeight(int weight) {
  if (weight > 99)
    return QFont::Weight(weight);
  // Midpoints between the old scale's named weights.
  if (weight < 6)
    return QFont::Thin;
  if (weight < 19)
    return QFont::ExtraLight;
  if (weight < 38)
    return QFont::Light;
  if (weight < 54)
    return QFont::Normal;
  if (weight < 60)
    return QFont::Medium;
  if (weight < 69)
    return QFont::DemiBold;
  if (weight < 78)
    return QFont::Bold;
  if (weight < 84)
    return QFont::ExtraBold;
  return QFont::Black;
}

QFont PtGlobalPalette::createFont(const QString& family, int pointSize, int weight,
                                  bool antialias) {
  QFont font(family, pointSize, qtWeight(weight), false);
  font.setStyleStrategy(antialias ? QFont::PreferAntialias : QFont::PreferDefault);
  return font;
}

QFont PtGlobalPalette::getPrimaryFont(int weight) const {
  return createFont(mPrimaryFontName, mPrimaryFont.pointSize(), weight, true);
}
