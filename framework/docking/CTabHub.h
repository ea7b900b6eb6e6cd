//===- framework/docking/CTabHub.h - Panels and their owner ---------------===//
//
// Tabbed palettes ("panels") are described once by panel descriptors that
// live as long as their window, and shown on demand as tabs of docks in
// stacks inside enclosures. A descriptor carries the panel's title, its
// current, initial, minimum and maximum size, whether it is the selected
// tab of its dock, and its location: enclosure, dock and tab number.
//
// The hub owns the descriptors of one window and answers which panels sit
// where. Which enclosures exist and whether they are open is the
// application's choice: the base hub counts every enclosure as open,
// never tears a tab off and opens or closes nothing.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DOCKING_CTABHUB_H
#define FRAMEWORK_DOCKING_CTABHUB_H

#include <cstdint>

#include "framework/runtime/CFlags.h"
#include "framework/runtime/CPoint.h"
#include "framework/support/CArray.h"
#include "framework/text/CString.h"

namespace Tarvo {

class CMenu;
class CTabDock;
class CTabPane;
class CTabPanel;

class CTabHub {
public:
  CTabHub();
  CTabHub(const CTabHub&) = delete;
  CTabHub& operator=(const CTabHub&) = delete;

  // Virtual operations, in slot order
  /// Disposes of the panels.
  virtual ~CTabHub();
  virtual bool CanTearOff() const { return false; }
  virtual unsigned long PanelCount() const { return fPanels.Count(); }
  /// No range check: i < PanelCount().
  virtual CTabPanel* GetPanel(unsigned long i) const { return fPanels[i]; }
  /// Appends the panel and makes this its hub.
  virtual void AddPanel(CTabPanel& panel);
  /// Releases the panel without deleting it.
  virtual void RemovePanel(CTabPanel& panel);
  /// 1 + the largest dock number of the enclosure's panels; 0 for none.
  virtual unsigned long DockCount(unsigned long enclosure) const;
  /// 1 + the largest tab number of the dock's panels; 0 for none.
  virtual unsigned long TabCount(unsigned long enclosure, unsigned long dock) const;
  /// The first panel in list order with that location, or null.
  virtual CTabPanel* TabPanel(unsigned long enclosure, unsigned long dock, unsigned long tab) const;
  /// Selects tab t among the panels of the dock and deselects the others.
  virtual void SetSelectedTab(unsigned long enclosure, unsigned long dock, unsigned long tab);
  virtual bool IsEnclosureOpen(unsigned long) const { return true; }
  virtual bool IsEnclosureClosed(unsigned long) const { return false; }
  virtual unsigned long FindFreeEnclosure() const { return 0; }
  virtual void OpenEnclosure(unsigned long) const {}
  /// Opens the enclosure at a global point.
  virtual void OpenEnclosureAt(unsigned long, const CPointL&) const {}
  virtual void CloseEnclosure(unsigned long) const {}
  virtual void ToggleEnclosure(unsigned long) const {}
  /// Releases every panel (so that none calls back), deletes them all and
  /// empties the list.
  virtual void DisposePanels();

private:
  CList<CTabPanel> fPanels{0, 4};
};

class CTabPanel {
public:
  enum : unsigned long { kPanel_Selected = 1 };

  /// Stores the size as current and initial size and the limits as given,
  /// localises the title, and adds itself to the hub.
  CTabPanel(CTabHub& hub, const CString& title, const CPointL& size, const CPointL& minimum,
            const CPointL& maximum, unsigned long enclosure, unsigned long dock, unsigned long tab,
            bool selected);
  CTabPanel(const CTabPanel&) = delete;
  CTabPanel& operator=(const CTabPanel&) = delete;

  // Virtual operations, in slot order
  /// Deletes the undocked pane and leaves the hub it still has.
  virtual ~CTabPanel();
  /// The text shown on the tab; the title here.
  virtual CString DisplayTitle() const { return fTitle; }
  virtual void GetDisplayTitle(CString& title) const { title = DisplayTitle(); }
  virtual CString Title() const { return fTitle; }
  virtual void GetTitle(CString& title) const { title = fTitle; }
  /// Localises t; a changed title redraws the tabs of the dock showing it.
  virtual void SetTitle(const CString& t);
  /// The menu of the dock's flyout button; none here.
  virtual CMenu* GetFlyoutMenu() { return nullptr; }
  virtual void SetHub(CTabHub* hub) { fHub = hub; }
  virtual void SetPane(CTabPane* pane) { fPane = pane; }
  /// Takes ownership of a pane taken out of its dock.
  virtual void SetUndocked(CTabPane* pane) { fUndocked = pane; }
  /// Deletes the undocked pane, if any.
  virtual void ClearUndocked();
  virtual void SetEnclosure(unsigned long e) { fEnclosure = e; }
  virtual void SetDock(unsigned long d) { fDock = d; }
  virtual void SetTab(unsigned long t) { fTab = t; }
  virtual void SetLocation(unsigned long enclosure, unsigned long dock, unsigned long tab);
  virtual void SetSelected(bool selected) {
    selected ? fFlags.Set(kPanel_Selected) : fFlags.Clear(kPanel_Selected);
  }
  /// The minimum when w is below it, else at most the maximum.
  virtual void SetWidth(long w);
  virtual void SetHeight(long h);
  virtual void SetSize(const CPointL& size);
  /// Stores the limits (a maximum below the minimum is raised to it) and
  /// the clamped size as current and initial size.
  virtual void SetSizeInfo(const CPointL& size, const CPointL& minimum, const CPointL& maximum);
  virtual bool IsShown();
  virtual bool IsHidden();
  virtual void Show();
  virtual void Hide();
  virtual void Toggle();
  /// A new pane of this panel in the dock.
  virtual CTabPane* MakePane(CTabDock& dock);

  CTabHub* Hub() const { return fHub; }
  CTabPane* Pane() const { return fPane; }
  CTabPane* Undocked() const { return fUndocked; }
  CPointL Size() const { return fSize; }
  CPointL InitialSize() const { return fInitialSize; }
  CPointL MinimumSize() const { return fMinimum; }
  CPointL MaximumSize() const { return fMaximum; }
  long Width() const { return fSize.x; }
  long Height() const { return fSize.y; }
  bool IsSelected() const { return fFlags.Has(kPanel_Selected); }
  unsigned long Enclosure() const { return fEnclosure; }
  unsigned long Dock() const { return fDock; }
  unsigned long Tab() const { return fTab; }

  static long ClampWidth(long w, long minimum, long maximum) {
    return w < minimum ? minimum : (w < maximum ? w : maximum);
  }

private:
  CTabHub* fHub = nullptr;
  CTabPane* fPane = nullptr;
  CTabPane* fUndocked = nullptr;
  CString fTitle;
  CPointL fSize;
  CPointL fInitialSize;
  CPointL fMinimum;
  CPointL fMaximum;
  CFlags<unsigned long> fFlags;
  unsigned long fEnclosure = 0;
  unsigned long fDock = 0;
  unsigned long fTab = 0;
};

} // namespace Tarvo

#endif
