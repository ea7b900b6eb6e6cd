//===- application/panels/PKeywordsList.h - The Keywords panel's list -----===//
//
// The list of the Keywords panel: one row per node of the process-wide
// keyword tree (KeywordModel.h), each with a disclosure triangle (sets
// only), a check box that tells whether the files selected in the window
// carry the keyword (mark: all; dash: some; empty: none), the name
// (italic for keywords found only in files, in brackets when excluded)
// and, for sets, the number of children.
//
// The check states come from CalculateKeywordValuesThread (one per list,
// started by Recalculate, usually through the 0.25 s recalculation timer
// that waits while metadata is being written). Keywords the files carry
// and the tree lacks are added as temporary nodes under Other Keywords,
// or at their place when they are paths. Ticking a box queues the keyword
// (KeywordEdits.h) for the selected files that can take it.
//
// Editing in place: a keyword is renamed (and, when selected files carry
// it, renamed in them), a new keyword is named, a blank name removes the
// row, a sibling's name is refused with an alert. Rows are dragged onto
// other sets, or onto empty space for the top level, with the list
// scrolling near its top and bottom edges. Finding marks, reveals and
// steps through the rows whose names match the pane's find text.
//
// Every row of the tree exists as a list row; rows are built open and
// closed as their nodes' disclosed flags say.
//
// Main thread; the calculation thread never calls into the list.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_PKEYWORDSLIST_H
#define APPLICATION_PANELS_PKEYWORDSLIST_H

#include <cstdint>
#include <memory>

#include "application/panels/KeywordModel.h"
#include "application/panels/KeywordValues.h"
#include "application/panels/LivenessToken.h"
#include "framework/controls/CListSheet.h"
#include "framework/docking/CDrag.h"
#include "framework/runtime/CMessenger.h"

namespace Tarvo {
class CDrop;
class CEditString;
class CTimer;
class CViewBuilderBase;

/// A keyword row being dragged; its class alone tells a keyword drag.
class PKeywordsDrag : public CDrag {
public:
  explicit PKeywordsDrag(CView* source);
  ~PKeywordsDrag() override;
};
} // namespace Tarvo

namespace KelvraUI {

class BrowserWindow;
class KeywordItem;
class PKeywordContextMenu;
class PKeywordsList;
class PKeywordsPane;

/// Row geometry, in pixels.
inline constexpr long kKeywordRowHeight = 17;
inline constexpr long kKeywordIndent = 15;

/// The find lookup types.
enum KeywordLookupType : int32_t { kLookupContains = 0, kLookupEquals = 1, kLookupStartsWith = 2 };
/// Whether name matches the find text for the lookup type (letter case
/// ignored except in a Japanese interface).
bool KeywordNameMatches(const Tarvo::CString& find, const Tarvo::CString& name, int32_t type);

class PKeywordRoot : public Tarvo::CListSheetRoot {
public:
  explicit PKeywordRoot(Tarvo::CListSheet& sheet) : Tarvo::CListSheetRoot(sheet) {}
  /// One row per top-level node, built open.
  void BuildChildren() override;
};

class KeywordItem : public Tarvo::CListSheetNode {
public:
  enum CheckState : int32_t { kCheckAll = 0, kCheckSome = 1, kCheckNone = 2 };

  KeywordItem(Tarvo::CListSheetNode* parent, const KeywordNodeRef& node, int32_t siblingIndex);
  ~KeywordItem() override;

  // In slot order
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  bool RolloverTest(long x, long y, long& part) override;
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x,
                 long y) override;
  bool MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click,
                      unsigned long clicks, long x, long y) override;
  Tarvo::CPointL CalculateSlotSize() override;
  bool AutoSelectChildren() const override { return false; }
  void BuildChildren() override;
  /// The neighbours in tree order (closed rows included).
  virtual KeywordItem* PreviousItem(bool descend, bool climb);
  virtual KeywordItem* NextItem(bool descend, bool climb);

  PKeywordsList* GetKeywordsList() const;
  BrowserWindow* GetBrowserWindow() const;
  /// The names below the root joined with "|".
  Tarvo::CString GetPath() const;
  const KeywordNodeRef& GetNode() const { return fNode; }
  /// The node's name.
  Tarvo::CString GetName() const;

  // The check box
  /// The check-box action with the live modifier keys.
  void ToggleKeyword();
  void ToggleKeyword(const Tarvo::CKeyboardMod& modifiers);
  /// Queues the keyword for nodes (the list's nodes when empty).
  void ApplyToSelection(const KeywordNodeVector& nodes);
  void RemoveFromSelection();
  void ApplyToAncestors(bool all, const KeywordNodeVector& nodes);
  void RemoveFromAncestors(bool all);

  int32_t fileCount = 0;
  int32_t checkState = kCheckNone;
  int32_t siblingIndex = 0;
  bool dropTarget = false;
  bool findMatch = false;

private:
  KeywordNodeRef fNode;
};

class PKeywordsList : public Tarvo::CListSheet {
public:
  /// Auto-scroll zones: near and farther from the top and bottom edges.
  enum : long { kZoneNone = 0, kZoneUp = 1, kZoneDown = 2, kZoneSlow = 16 };

  PKeywordsList(Tarvo::CView& parent, Tarvo::CExpressView& view);
  ~PKeywordsList() override;
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  // CListSheet, in slot order
  void InitializeView() override;
  Tarvo::CView* DragTarget(const Tarvo::CDrop* drop) override;
  void DragEnter(const Tarvo::CDrop* drop) override;
  void DragMove(const Tarvo::CDrop* drop) override;
  void DragLeave(const Tarvo::CDrop* drop) override;
  void DragDrop(const Tarvo::CDrop* drop) override;
  bool HandleKeyboard(const Tarvo::CKeyboardMessage& message) override;
  void SelectionChanged(bool immediately) override;
  void DrawSheetBackground(const Tarvo::CRegion& region) override;
  void HandleRollover(const Tarvo::CMouseState&) override {}
  Tarvo::CMenu* GetNothingContextMenu() override;
  Tarvo::CMenu* GetSheetSlotContextMenu(Tarvo::CListSheetSlot& slot, bool* selectFirst) override;
  bool HandleKeyNavigation(const Tarvo::CKeyboardMessage& message) override;
  bool HandleValue(const Tarvo::CValueMessage& message) override;
  Tarvo::CListSheetRoot* MakeRoot() override;
  /// Forgets the renamed, dragged and highlighted rows when they go.
  void VoidSlot(Tarvo::CListSheetSlot* slot) override;
  bool HandleOther(const Tarvo::CMessage& message) override;
  virtual void UpdateDropHighlight(const Tarvo::CDrop& drop);
  Tarvo::CEditString* MakeEditField(const Tarvo::CRectL& rect, const Tarvo::CFont& font,
                                    Tarvo::ETextAlign align) override;

  // Values
  void ScheduleRecalculation();
  /// One tick of the recalculation timer.
  void RecalculationTick();
  void Recalculate();
  void ApplyKeywordValues(const KeywordValues& values);
  /// A keyword under parentNode (Other Keywords without one); the new row
  /// when it was made persistent, else null.
  KeywordItem* AddKeyword(const Tarvo::CString& name, const KeywordNodeRef& parentNode,
                          bool persistent, bool disclosed, bool excluded, int32_t fileCount);

  // Rows
  void Rebuild();
  void ApplyDisclosure();
  void ClearCounts();
  KeywordNodeRef GetCurrentKeywordNode() const;
  KeywordItem* GetCurrentItem() const;
  KeywordItem* FindItem(const Tarvo::CString& name, const Tarvo::CString& parentName);
  KeywordItem* FindItemForNode(const KeywordNodeRef& node);
  /// The first and last rows in tree order.
  KeywordItem* FirstItem();
  KeywordItem* LastItem();
  PKeywordsPane* GetKeywordsPane() const;
  BrowserWindow* GetBrowserWindow() const;
  Tarvo::CMenu* GetContextMenu(const KeywordNodeRef& node);
  /// Selects the row showing node, find highlight off.
  void SelectNode(const KeywordNodeRef& node);

  // Editing
  void NewKeyword(const KeywordNodeRef& parent, const Tarvo::CString& name, bool newKeyword,
                  bool openEditor);
  void BeginRename(KeywordItem* row);
  void EndEditing(KeywordItem* row, bool cancelled);
  /// The Cancel key while the field is open.
  void CancelRename();
  static bool ValidateRename(Tarvo::CEditString& field, void* list, bool live);
  void CommitRename(const Tarvo::CString& typed);
  void DeleteCurrentKeyword(bool confirm);
  int CheckNameConflict(const Tarvo::CString& name, Tarvo::CListSheetNode* parentRow, bool moving);
  /// The rename command's start: counter 0, flags clear.
  void StartRenameCommand();
  bool IsEditing() const { return fEditOpen; }
  bool IsNewKeyword() const { return fNewKeyword; }
  int32_t EditValueCount() const { return fEditValueCount; }

  // Dragging
  bool StartDrag(const Tarvo::CMouseClick& click);
  long GetAutoScrollZone(const Tarvo::CPointL& point) const;
  void StartAutoScroll();
  void StopAutoScroll();
  void AutoScrollTick();
  /// Pixels a tick scrolls, seconds after the scrolling started.
  static int32_t AutoScrollStep(double seconds);
  Tarvo::CTimer* GetAutoScrollTimer() const { return fScrollTimer.get(); }
  /// The row dragged, for drags that do not start from a click (tests).
  void SetDraggedItem(KeywordItem* row) { fDragged = row; }
  KeywordItem* GetDraggedItem() const { return fDragged; }
  KeywordItem* GetDropHighlight() const { return fDropHighlight; }

  // Finding
  bool MarkFindMatches(const Tarvo::CString& find, int32_t type);
  bool FindNext(const Tarvo::CString& find, bool fromFirst, int32_t type);
  bool FindPrevious(const Tarvo::CString& find, bool fromLast, int32_t type);
  void SetFindHighlight(bool on);
  bool IsFindHighlight() const { return fFindHighlight; }

  // State
  const KeywordNodeVector& GetNodes() const { return fNodes; }
  CalculateKeywordValuesThread* GetThread() const { return fThread.get(); }
  bool IsCalculating() const { return fThread && fThread->IsRunning(); }
  Tarvo::CTimer* GetRecalculationTimer() const { return fRecalcTimer.get(); }
  /// How many calculations were started.
  uint64_t GetCalculationCount() const { return fRun; }
  /// The row's left edge plus the indent of its depth.
  long RowX0(const Tarvo::CListSheetSlot& row, const Tarvo::CRectL& rect) const;

private:
  friend class KeywordItem;
  void StopThread();
  void RemoveCallbacks();
  void HandleKeywordMessage(const KeywordMessage& message);
  void NodeNotice(const Tarvo::CMessage& message);
  /// The row under the local point, or null.
  KeywordItem* ItemAt(const Tarvo::CPointL& point);
  bool PaneShowsValues() const;

  NodeNoticeLink fLink;
  KeywordNodeVector fNodes;
  std::unique_ptr<CalculateKeywordValuesThread> fThread;
  std::unique_ptr<Tarvo::CTimer> fRecalcTimer;
  std::unique_ptr<PKeywordContextMenu> fContextMenu;
  // Editing
  int32_t fEditValueCount = 0;
  bool fCancelled = false;
  bool fEditOpen = false;
  bool fNewKeyword = false;
  KeywordItem* fRenaming = nullptr;
  // Dragging
  KeywordItem* fDragged = nullptr;
  KeywordItem* fDropHighlight = nullptr;
  std::unique_ptr<Tarvo::CTimer> fScrollTimer;
  double fScrollStart = 0;
  long fZone = kZoneNone;
  std::unique_ptr<Tarvo::CDrop> fSavedDrop;
  bool fFindHighlight = false;
  bool fListening = false;
  /// The calculation whose result is awaited; results of others are
  /// dropped.
  uint64_t fRun = 0;
};

/// The Keywords list of the window; null without one.
PKeywordsList* FindKeywordsList(const BrowserWindow& window);

} // namespace KelvraUI

#endif
