// PtTagLayout.h - the tag categories of a cell and the entries of its tag line.
#ifndef FETCHORA_WIDGETS_PTTAGLAYOUT_H
#define FETCHORA_WIDGETS_PTTAGLAYOUT_H

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class IPtModelMediaInfo;
class QFontMetrics;

// One tag category of a media item and, when asked for, its tags in name
// order. Categories: 0 and above ordinary; -1 none (skipped); -2
// favourites, -3 hidden, -4 collections; other negative values are handled
// as ordinary categories.
struct PtTagLayoutListItem {
  enum { kNoCategory = -1, kFavorites = -2, kHidden = -3, kCollections = -4 };
  int categoryIndex = kNoCategory;
  std::vector<unsigned long> tagIds;
};

// An owning list of items, sorted by category once built.
template <class T> class PtTagList {
public:
  static int compareItems(const T& a, const T& b) { return a.categoryIndex - b.categoryIndex; }

  // Reads the media's tag ids up to the first 0 (at most 100) and groups
  // them by category; withTags keeps the ids, each category's in name order.
  void buildList(const IPtModelMediaInfo* media, bool withTags);
  void clear() { mItems.clear(); }
  bool isEmpty() const { return mItems.empty(); }
  size_t count() const { return mItems.size(); }
  T& at(size_t i) const { return *mItems[i]; }

private:
  std::vector<std::unique_ptr<T>> mItems;
};

template <>
void PtTagList<PtTagLayoutListItem>::buildList(const IPtModelMediaInfo* media, bool withTags);

// One drawable entry of a tag line: an icon (a bitmap id, or the pixmap when
// the id is -1) and the names drawn right of it.
struct TagTextLayout {
  QPoint iconPosition;
  QRect textRect;
  int iconIndex = -1;
  QPixmap pixmap;
  QString text;
  int categoryIndex = -10;
  std::vector<unsigned long> tagIds;
};

// The names of every named category (all but favourites and hidden) joined
// by ", " and their widths, shortened to share width; nothing when width is
// not positive.
void buildFormattedTagIconText(PtTagList<PtTagLayoutListItem>& list, int width,
                               const QFontMetrics& metrics, QStringList& names,
                               std::vector<int>& widths);

#endif
