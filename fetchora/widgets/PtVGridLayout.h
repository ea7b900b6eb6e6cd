// PtVGridLayout.h - the thumbnail grid's metrics, layout calculators and iterators.
#ifndef FETCHORA_WIDGETS_PTVGRIDLAYOUT_H
#define FETCHORA_WIDGETS_PTVGRIDLAYOUT_H

#include <QSize>

#include <vector>

// What a layout is computed from. groupEnds holds one entry per group: the
// number of items in that group and all groups before it (a plain grid has
// one entry, the number of items).
struct GridMetrics {
  int thumbnailWidth = 0; // picture width; -1: the largest that fits (one column)
  int viewWidth = 0;
  int viewHeight = 0;
  unsigned int displayFlags = 0;
  std::vector<unsigned int> groupEnds;

  bool operator!=(const GridMetrics& other) const {
    return thumbnailWidth != other.thumbnailWidth || viewWidth != other.viewWidth ||
           viewHeight != other.viewHeight || displayFlags != other.displayFlags ||
           groupEnds != other.groupEnds;
  }
  bool operator==(const GridMetrics& other) const { return !(*this != other); }
};

enum eGridObjectType { kGridObjectThumbnail = 0, kGridObjectBanner = 1 };

// Where one object of the grid lies, in reading order. x is the column's
// left edge before the calculator's left offset is added.
struct PtGridLayoutPosition {
  int index = 0;        // media index, or a banner's group number
  int ordinal = 0;      // objects (banners and cells) before this one
  int indexInGroup = 0; // 0 for a banner
  int type = kGridObjectThumbnail;
  int group = 0;
  int row = 0; // cell rows only, banner rows are not counted
  int column = 0;
  int x = 0;
  int y = 0;
  int mediaIndex = 0; // on a banner: its group's first item

  void reset() { *this = PtGridLayoutPosition(); }
};

// The first four fields of a position; (-1, -1, -1, cell) is "none".
struct GridIndexDescription {
  int index = -1;
  int ordinal = -1;
  int indexInGroup = -1;
  int type = kGridObjectThumbnail;

  GridIndexDescription() = default;
  GridIndexDescription(int i, int o, int g, int t)
      : index(i), ordinal(o), indexInGroup(g), type(t) {}
  explicit GridIndexDescription(const PtGridLayoutPosition& p)
      : index(p.index), ordinal(p.ordinal), indexInGroup(p.indexInGroup), type(p.type) {}
  bool isEmpty() const {
    return index == -1 && ordinal == -1 && indexInGroup == -1 && type == kGridObjectThumbnail;
  }
};

class PtVGridLayoutIter;

// Lays all items out row after row: cell size, columns, whole visible rows,
// the offset that centres cells in their columns, and the canvas size.
class PtVGridLayoutCalculator {
public:
  PtVGridLayoutCalculator() = default;
  // Iterators and calculators are deleted through their virtual destructors.
  virtual ~PtVGridLayoutCalculator() = default;

  // Stores different metrics and recomputes columns, rows and offset.
  void setMetrics(const GridMetrics& metrics);
  const GridMetrics& metrics() const { return mMetrics; }

  virtual int totalRows() const;
  virtual int logicalHeight() const;
  virtual int logicalWidth() const;
  virtual int thumbnailHeight() const { return getThumbnailSize().height(); }
  virtual int thumbnailWidth() const { return getThumbnailSize().width(); }
  virtual int fixedThumbnailWidth() const;
  virtual int fixedThumbnailHeight() const;
  virtual unsigned int maxThumbnailWidth() const;
  virtual QSize getThumbnailSize() const;
  virtual int bannerWidth() const { return 0; }
  virtual int bannerHeight() const { return 0; }
  virtual void calcDisplayRowsAndColumns();
  // A new iterator the caller owns; start() or a set() places it.
  virtual PtVGridLayoutIter* iterator() const;

  QSize bannerSize() const { return QSize(bannerWidth(), bannerHeight()); }
  int rowHeight() const { return getThumbnailSize().height(); }
  bool isInitialized() const;

  unsigned int columns() const { return mColumns; }
  int visibleRows() const { return mVisibleRows; }
  int leftOffset() const { return mLeftOffset; }
  // viewWidth / columns, 0 without columns.
  int columnWidth() const { return mColumns ? mMetrics.viewWidth / int(mColumns) : 0; }

protected:
  GridMetrics mMetrics;
  unsigned int mColumns = 0;
  int mVisibleRows = 0;
  int mLeftOffset = 0;
};

// Each group starts with a full-width banner 22 pixels high, and its items
// start on a new row. With grouping disabled it is the plain layout with
// banners 0 high.
class PtVGridHBannersLayoutCalculator : public PtVGridLayoutCalculator {
public:
  enum { kBannerHeight = 22 };

  int totalRows() const override;
  int logicalHeight() const override;
  int bannerWidth() const override { return mMetrics.viewWidth; }
  int bannerHeight() const override { return mGroupingDisabled ? 0 : int(kBannerHeight); }
  PtVGridLayoutIter* iterator() const override;

  void disableBannerGroupingSupport(bool disabled);
  bool isGroupingDisabled() const { return mGroupingDisabled; }

protected:
  bool mGroupingDisabled = false;
};

// Walks the plain layout's cells in reading order and places itself by
// point, index or remembered position. It copies what it needs from the
// calculator, so it must not outlive a change of metrics.
class PtVGridLayoutIter {
public:
  explicit PtVGridLayoutIter(const PtVGridLayoutCalculator* calculator);
  virtual ~PtVGridLayoutIter() = default;

  virtual const PtGridLayoutPosition* start();
  virtual void set(const GridIndexDescription& description);
  virtual void set(const PtGridLayoutPosition& position);
  virtual void set(unsigned int index, eGridObjectType type);
  virtual void set(unsigned int ordinal);
  virtual void set(unsigned int x, unsigned int y, eGridObjectType type);
  virtual void set(unsigned int x, unsigned int y);
  virtual const PtGridLayoutPosition* pos() const { return &mPosition; }
  virtual bool atEnd() const;
  virtual void advanceToNextRow();
  virtual void advanceToEndOfRow();
  virtual bool visible(unsigned int, eGridObjectType) const { return true; }
  virtual void advanceToNextObject();

  // Places the cell of mPosition.mediaIndex.
  void setPositionDataFromMediaIndex();
  bool operator<=(const GridIndexDescription& d) const { return d.ordinal >= mPosition.ordinal; }
  bool operator>=(const GridIndexDescription& d) const { return mPosition.ordinal >= d.ordinal; }

protected:
  unsigned int itemCount() const { return mGroupEnds.empty() ? 0 : mGroupEnds.front(); }

  unsigned int mColumns = 0;
  unsigned int mRowHeight = 0;
  unsigned int mColumnWidth = 0;
  std::vector<unsigned int> mGroupEnds;
  PtGridLayoutPosition mPosition;
};

// Walks the banner layout: each group's banner, then its cells.
class PtVGridHBannerLayoutIter : public PtVGridLayoutIter {
public:
  explicit PtVGridHBannerLayoutIter(const PtVGridLayoutCalculator* calculator);

  const PtGridLayoutPosition* start() override;
  void set(const GridIndexDescription& description) override;
  using PtVGridLayoutIter::set;
  void set(unsigned int index, eGridObjectType type) override;
  void set(unsigned int ordinal) override;
  void set(unsigned int x, unsigned int y, eGridObjectType type) override;
  void set(unsigned int x, unsigned int y) override;
  bool atEnd() const override;
  void advanceToNextRow() override;
  void advanceToEndOfRow() override;
  bool visible(unsigned int, eGridObjectType) const override { return true; }
  void advanceToNextObject() override;

protected:
  // The media index one past the current group.
  unsigned int groupEnd() const;
  void walkTo(unsigned int x, unsigned int y, bool anyType, eGridObjectType type);

  int mBannerHeight = 0;
};

#endif
