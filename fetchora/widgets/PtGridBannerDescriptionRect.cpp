// PtGridBannerDescriptionRect.cpp - banner icon, text and instant-tag positions.
#include "fetchora/widgets/PtGridBannerDescriptionRect.h"

#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"

namespace {

// Works out which icon and string a group banner shows and where they go, from the application's
// grid arrangement and its navigator bar. Nothing is cached: each call starts from the banner's
// rectangle moved to (x, y) and asks the application and the bitmap depot again. Without an
// application the icon is -1 and the text empty, and without a depot a bitmap counts as 0 by 0.
QSize Bitmap(int id) {
  PtPixmaps* depot = TovikQt::pixDepot();
  return depot ? depot->getImage(id).size() : QSize(0, 0);
}

} // namespace

int PtGridBannerDescriptionRect::bannerIcon() const {
  const int arrangement = TovikQt::gPtApp ? TovikQt::gPtApp->getCurrentGridArrangementType() : 0;
  return arrangement == 2 ? 100 : arrangement == 3 ? 101 : -1;
}

QString PtGridBannerDescriptionRect::text() const {
  return TovikQt::gPtApp ? TovikQt::gPtApp->getNavigatorBarStringFromBarIndex(int(mBannerIndex))
                         : QString();
}

QPoint PtGridBannerDescriptionRect::bannerIconPosition(int x, int y) const {
  const int icon = bannerIcon();
  if (icon < 0)
    return QPoint(0, 0);
  const QRect r = boundingInsetFrameRect(x, y);
  // Centred in height: a 20 high icon in a 30 high frame starts 5 below the frame's top.
  return QPoint(r.left(), r.top() + (r.height() - Bitmap(icon).height()) / 2);
}

QRect PtGridBannerDescriptionRect::textPosition(const QFontMetrics&, int x, int y) const {
  QRect r = boundingInsetFrameRect(x, y);
  const int icon = bannerIcon();
  // The text gives way to the icon plus a gap of 2; with -1 it keeps the whole frame.
  if (icon > 0)
    r.setLeft(r.left() + Bitmap(icon).width() + 2);
  return r;
}

QString PtGridBannerDescriptionRect::instantTagText() const {
  return PtZString::getZString(QStringLiteral("$$$/InstantTag/InstantTag=Instant Tag"));
}

QRect PtGridBannerDescriptionRect::instantTagTextPosition(const QFontMetrics& metrics, int x,
                                                          int y) const {
  QRect r = instantTagRect(metrics, x, y);
  r.setLeft(r.left() + Bitmap(instantTagIconIndex()).width() + 8);
  return r;
}

QPoint PtGridBannerDescriptionRect::instantTagIconPosition(const QFontMetrics& metrics, int x,
                                                           int y) const {
  const QRect t = instantTagRect(metrics, x, y);
  return QPoint(t.left() + 4, t.top() + (t.height() - Bitmap(instantTagIconIndex()).height()) / 2);
}
