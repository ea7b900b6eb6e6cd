//===- framework/docking/CTabStack.h - A column of tab docks --------------===//
//
// A stack places the docks of one enclosure one below the other at a
// common width. An enclosure that snaps (a floating palette) takes its
// stack's size: each dock keeps its own height. One that does not (a
// fixed area) imposes its size: the docks take the enclosure's width (at
// most the panels' maximum, also when it is below their minimum), the
// stack shares the enclosure's height among the docks by their remembered
// proportions, within each panel's minimum and maximum height, and the
// last dock's 7-pixel drag bar lies below the stack's bounds.
//
// Bindings decide which dock follows a window resize: after every
// arrangement the last height-sizeable dock (expanded, with a selected
// tab whose panel's maximum height exceeds its minimum) alone follows
// height changes, those above stay at the top and those below at the
// bottom; while a bar is dragged every dock is fixed.
//
// CTabBarTracker drags a dock's bar: it moves height between the docks
// above and below the bar, every height computed from the heights at the
// press, so that moving back restores them exactly.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DOCKING_CTABSTACK_H
#define FRAMEWORK_DOCKING_CTABSTACK_H

#include <cstdint>

#include "framework/runtime/CFlags.h"
#include "framework/support/CArray.h"
#include "framework/views/CPane.h"
#include "framework/views/CTracker.h"

namespace Tarvo {

class CTabDock;
class CTabEnclosure;
class CTabHub;

class CTabStack : public CPane {
public:
  enum : unsigned long { kStack_NoRecording = 1 };

  /// A child of the enclosure's stack parent, bound kBind_Sizeable when
  /// the enclosure snaps and kBind_Top | kBind_XSizeable otherwise.
  CTabStack(CTabEnclosure& enclosure, const CRectL& frame, CFlags<unsigned long> options,
            unsigned long enclosureNumber);
  ~CTabStack() override;

  // Virtual operations added, in slot order
  virtual unsigned long DockCount() const { return fDocks.Count(); }
  /// No range check.
  virtual CTabDock* GetDock(unsigned long i) const { return fDocks[i]; }
  /// A new dock at i (clamped to the count) holding the hub's panels of
  /// that location; the docks after it are renumbered.
  virtual CTabDock* InsertDock(unsigned long i);
  virtual CTabDock* AppendDock() { return InsertDock(DockCount()); }
  virtual CTabDock* PrependDock() { return InsertDock(0); }
  /// Deletes dock i with its panes and renumbers the docks after it.
  virtual void RemoveDock(unsigned long i);
  virtual bool GetSizeInfo(CPointL& size, CPointL& minimum, CPointL& maximum) const;
  /// Whether one of the docks 0..bar is height-sizeable.
  virtual bool SizeableAboveBar(unsigned long bar) const;
  /// Whether one of the docks after bar is height-sizeable.
  virtual bool SizeableBelowBar(unsigned long bar) const;
  virtual long GetCommonWidth() const;
  virtual void RecordDockProportions();
  virtual bool RecordPanelResizes() const { return !fFlags.Has(kStack_NoRecording); }
  virtual void SetRecordPanelResizes(bool on) { fFlags.Set(kStack_NoRecording, !on); }
  virtual void SnapDocks();
  virtual void ArrangeDocks();
  virtual void SetFreeBindings();
  virtual void SetSizeBindings(unsigned long k);
  virtual void SetDefaultBindings();
  virtual CTabDock* MakeDock(unsigned long i);

  CTabHub* Hub() const { return fHub; }
  CTabEnclosure* Enclosure() const { return fEnclosure; }
  unsigned long EnclosureNumber() const { return fEnclosureNumber; }
  /// Whether the dock is expanded, has a selected tab and its panel's
  /// maximum height exceeds its minimum.
  static bool IsHeightSizeable(const CTabDock& dock);
  /// The dock leaves the list (its pane is being torn down).
  void ForgetDock(CTabDock* dock);

protected:
  void DestructPane() override;

private:
  bool SizeableIn(unsigned long from, unsigned long to) const;
  void RenumberDocks(unsigned long from);

  CTabHub* fHub = nullptr;
  CTabEnclosure* fEnclosure = nullptr;
  CFlags<unsigned long> fFlags;
  unsigned long fEnclosureNumber = 0;
  CList<CTabDock> fDocks{0, 4};
  bool fTorn = false;
};

class CTabBarTracker : public CTracker {
public:
  struct TDockInfo {
    int32_t current = 0;
    int32_t previous = 0;
    int32_t start = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
  };

  /// bounded: the docks below give back only what keeps the stack's
  /// height (a fixed enclosure, or Option held over a palette).
  CTabBarTracker(CTabDock& dock, bool bounded);
  /// Ends the window's resizing if the drag began it and did not end it.
  ~CTabBarTracker() override;

  bool TrackBegin() override;
  bool TrackChange(bool moved, bool modifiersChanged) override;
  void TrackEnd(bool cancelled) override;

  const CArray<TDockInfo>& Docks() const { return fDocks; }

private:
  void EndResizing();

  CTabStack* fStack;
  CTabDock* fDock;
  CArray<TDockInfo> fDocks;
  int32_t fLastDelta = 0;
  bool fBounded;
  bool fBelowSizeable = false;
  bool fResizing = false;
};

} // namespace Tarvo

#endif
