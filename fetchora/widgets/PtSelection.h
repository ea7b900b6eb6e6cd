// PtSelection.h - a grid's selection with its anchor, and the keyboard movement rules over a
// layout.
#ifndef FETCHORA_WIDGETS_PTSELECTION_H
#define FETCHORA_WIDGETS_PTSELECTION_H

#include "fetchora/ptplatform/gui/PtSelectionList.h"
#include "fetchora/widgets/PtVGridLayout.h"

#include <Qt>

// The selected 1-based media indexes of a grid and the anchor, the fixed
// end of range extension and the start of keyboard movement (0: none).
class PtSelection {
public:
  virtual ~PtSelection() = default;

  bool isSelected(unsigned long index) const { return mList.isSelected(index); }
  void clear();
  // The anchor becomes the start of the lowest range, 0 for an empty list.
  void setSelectionList(const PtSelectionList& list);
  // With clearFirst the list is emptied and the anchor reset first; an
  // anchor of 0 then becomes b (anchorAtB) or a.
  void addRange(unsigned a, unsigned b, bool clearFirst, bool anchorAtB);
  // The click rule: Shift extends from the anchor (adding to the list with
  // Control as well), Control toggles one index, neither selects it alone.
  void add(unsigned index, Qt::KeyboardModifiers modifiers);

  const PtSelectionList& list() const { return mList; }
  unsigned anchor() const { return mAnchor; }
  void setAnchor(unsigned anchor) { mAnchor = anchor; }

private:
  PtSelectionList mList;
  unsigned mAnchor = 0;
};

enum eSelectionModifier {
  kSelectLeft = 0,
  kSelectRight = 1,
  kSelectLineUp = 2,
  kSelectLineDown = 3,
  kSelectPageUp = 4,
  kSelectPageDown = 5,
  kSelectFirst = 6,
  kSelectLast = 7,
};

// One keyboard step over a selection in a layout. Each operation changes
// the selection and returns the 0-based media index to bring into view;
// extend is true while Shift is held. Without an anchor every operation but
// first and last selects the media of the given position alone.
class PtVGridSelectionHelper {
public:
  PtVGridSelectionHelper(PtSelection* selection, const PtVGridLayoutCalculator* calculator);
  virtual ~PtVGridSelectionHelper() = default;

  virtual unsigned left(const GridIndexDescription& desc, bool extend);
  virtual unsigned right(const GridIndexDescription& desc, bool extend);
  virtual unsigned first(bool extend);
  virtual unsigned last(bool extend);
  virtual unsigned moveSelectionDown(const GridIndexDescription& desc, bool extend, int distance);
  virtual unsigned moveSelectionUp(const GridIndexDescription& desc, bool extend, int distance);

  unsigned lineUp(const GridIndexDescription& desc, bool extend);
  unsigned lineDown(const GridIndexDescription& desc, bool extend);
  unsigned pageUp(const GridIndexDescription& desc, bool extend);
  unsigned pageDown(const GridIndexDescription& desc, bool extend);
  // The ends of the selected run holding the anchor; both the anchor when
  // it is not selected.
  void getSelectionRangeEnds(unsigned anchor, unsigned& low, unsigned& high) const;

protected:
  unsigned count() const;
  // Selects the given position's media alone when there is no anchor.
  bool startWithoutAnchor(const GridIndexDescription& desc, unsigned& result);
  // Moves right along the iterator's row while the columns stay at or
  // below column.
  static void walkToColumn(PtVGridLayoutIter& iter, int column);

  PtSelection* mSelection;
  const PtVGridLayoutCalculator* mCalculator;
};

#endif
