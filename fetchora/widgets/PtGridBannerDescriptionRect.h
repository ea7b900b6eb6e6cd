// PtGridBannerDescriptionRect.h - the geometry and content of one group banner.
#ifndef FETCHORA_WIDGETS_PTGRIDBANNERDESCRIPTIONRECT_H
#define FETCHORA_WIDGETS_PTGRIDBANNERDESCRIPTIONRECT_H

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QFontMetrics;

// A full-width banner at the head of a group: its rectangle, the icon at its
// left, where its text goes and its (absent) instant-tag area. Positions take
// the banner's top-left corner (x, y) in view coordinates; rectangles are
// inclusive.
class PtGridBannerDescriptionRect {
public:
  PtGridBannerDescriptionRect(QSize size, unsigned int bannerIndex)
      : mBannerIndex(bannerIndex), mRect(QPoint(0, 0), size) {}
  virtual ~PtGridBannerDescriptionRect() = default;

  QRect boundingRect(int x, int y) const { return mRect.translated(x, y); }
  QRect boundingInsetFrameRect(int x, int y) const {
    return boundingRect(x, y).adjusted(1, 1, -1, -1);
  }
  // The bitmap id of the banner's icon from the grid arrangement, -1 none.
  virtual int bannerIcon() const;
  virtual QString text() const;
  QPoint bannerIconPosition(int x, int y) const;
  virtual QRect textPosition(const QFontMetrics& metrics, int x, int y) const;

  bool hasInstantTag() const { return false; }
  int instantTagIconIndex() const { return 85; }
  QString instantTagText() const;
  QRect instantTagRect(const QFontMetrics&, int, int) const { return QRect(); }
  QRect instantTagTextPosition(const QFontMetrics& metrics, int x, int y) const;
  QPoint instantTagIconPosition(const QFontMetrics& metrics, int x, int y) const;

  unsigned int bannerIndex() const { return mBannerIndex; }

protected:
  unsigned int mBannerIndex;
  QRect mRect;
};

#endif
