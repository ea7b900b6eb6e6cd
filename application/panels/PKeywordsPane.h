//===- application/panels/PKeywordsPane.h - The Keywords panel's pane -----===//
//
// The pane of a browser window's Keywords panel: the Keywords list
// (PKeywordsList.h) with a find field and its lookup control, previous
// and next buttons, New Keyword, New Sub Keyword and Delete buttons, a
// busy indicator and the label "Assigned Keywords: " with the keywords of
// the selected files. It receives the commands of the Keywords flyout
// menu, of the keyword context menu and of its buttons: it makes, renames,
// deletes, excludes and includes keywords, expands and collapses sets,
// finds keywords in the list or opens the find dialog, imports and
// exports the keyword text, and writes typed keywords to the selected
// files or removes all of theirs.
//
// The find text is matched 0.2 s after the last change (the find timer);
// the busy indicator shows nothing for a calculation shorter than a tick
// (0.1 s) and, after it stops, animates eight more frames.
//
// Typed text is split at "," and ";" into trimmed keywords, whatever its
// length or content.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_PKEYWORDSPANE_H
#define APPLICATION_PANELS_PKEYWORDSPANE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "application/browser/PBrowserTabHub.h"
#include "application/panels/KeywordModel.h"
#include "application/panels/PanelWorker.h"
#include "core/cache/KelvraNode.h"
#include "framework/controls/CMenuPopup.h"
#include "framework/menus/CMenu.h"

namespace Tarvo {
class CEditString;
class CStaticImage;
class CStaticText;
class CTimer;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class BrowserWindow;
class PKeywordsList;
class PKeywordsPane;

/// The shared flyout menu of the Keywords panels ("Kelvra/Menu/Keywords").
class PKeywordsMenu : public Tarvo::CMenu {
public:
  PKeywordsMenu();
  /// The item id base + index of "Kelvra/KeywordsMenu/Base" (a range of 11).
  static Tarvo::CItemID Item(unsigned long index);
};

/// The find field's lookup menu: Contains, Equals, Starts With.
class KeywordLookupMenu : public Tarvo::CMenu {
public:
  KeywordLookupMenu();
  static Tarvo::CItemID Item(unsigned long index);
};

/// The menu of a right click in the Keywords list.
class PKeywordContextMenu : public Tarvo::CMenu {
public:
  PKeywordContextMenu();
  ~PKeywordContextMenu() override;
  /// Empties the menu, then fills it for the keyword (or none).
  void Populate(const KeywordNodeRef& keyword);
};

/// The lookup arrow and clear button around the find field.
class KeywordFindFlyoutPopup : public Tarvo::CFlyoutPopup {
public:
  KeywordFindFlyoutPopup(Tarvo::CView& parent, Tarvo::CExpressView& view);
  ~KeywordFindFlyoutPopup() override;
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  // In slot order
  void Draw(const Tarvo::CRegion& region) override;
  void MouseEnter(const Tarvo::CMouseState&) override {}
  void MouseMove(const Tarvo::CMouseState&) override {}
  void MouseMoveContextual(const Tarvo::CMouseState&) override {}
  void MouseLeave() override {}
  void Click(const Tarvo::CMouseClick& click) override;
  bool IsPressLocation(const Tarvo::CPointL& point) const override;
  void CalcPopupLocation(const Tarvo::CRectL& rect, Tarvo::CPointL& point, double& menuX,
                         double& menuY) const override;
  virtual bool PassMenu(const Tarvo::CMenuMessage& message);
  virtual bool PassCommand(const Tarvo::CCommandMessage& message);

  bool HandleMenu(const Tarvo::CMenuMessage& message) override { return PassMenu(message); }
  bool HandleCommand(const Tarvo::CCommandMessage& message) override {
    return PassCommand(message);
  }

  void SetPane(PKeywordsPane* pane) { fPane = pane; }
  PKeywordsPane* GetPane() const { return fPane; }

private:
  PKeywordsPane* fPane = nullptr;
};

class PKeywordsPane : public PBrowserTabPane {
public:
  enum BusyState : uint32_t {
    kIdle = PanelBusyIndicator::kIdle,
    kStarting = PanelBusyIndicator::kStarting,
    kRunning = PanelBusyIndicator::kRunning,
    kStopping = PanelBusyIndicator::kStopping
  };

  PKeywordsPane(Tarvo::CView& parent, Tarvo::CExpressView& view, PBrowserTabPanel& panel);
  ~PKeywordsPane() override;
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  // In slot order
  void InitializeView() override;
  bool HandleKeyboard(const Tarvo::CKeyboardMessage& message) override;
  void DoShow() override;
  bool HandleMenu(const Tarvo::CMenuMessage& message) override;
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;
  bool HandleValue(const Tarvo::CValueMessage& message) override;
  bool HandleOther(const Tarvo::CMessage& message) override;

  // Views
  PKeywordsList* GetKeywordsList() const;
  Tarvo::CEditString* GetFindField() const;
  Tarvo::CStaticText* GetAssignedLabel() const;
  KeywordFindFlyoutPopup* GetLookupControl() const;

  // Find
  Tarvo::CString GetFindText() const;
  void ClearFind();
  void FindTextChanged(const Tarvo::CValueMessage& message);
  void RestartFindTimer();
  /// The find timer's firing.
  void FindTimerFired();
  void FindNext();
  void FindPrevious();
  int32_t GetLookupType() const;
  void SetLookupType(int32_t type);
  bool MatchesFound() const { return fMatchesFound; }
  Tarvo::CTimer* GetFindTimer() const { return fFindTimer.get(); }

  // Labels and buttons
  void UpdateButtons();
  void SetAssignedKeywords(const Tarvo::CString& summary);
  void UpdateLabelColor();
  Tarvo::CString GetAssignedText() const;
  void PrepareKeywordsMenu(const Tarvo::CMenuMessage& message);
  void PrepareLookupMenu(const Tarvo::CMenuMessage& message);

  // Commands
  void NewKeyword();
  void NewSubKeyword();
  bool HandleReturn();
  void ApplyTypedKeywords();
  void SetSelectionKeywords(const Tarvo::CString& text);
  void RemoveAllKeywords();
  void ExportKeywords();
  void ImportKeywords(bool replace);
  void OpenSearchDialog();

  // Busy indicator
  void StartBusy() { fBusy.Start(); }
  void StopBusy() { fBusy.Stop(); }
  void BusyTick() { fBusy.Tick(); }
  uint32_t GetBusyState() const { return static_cast<uint32_t>(fBusy.GetState()); }
  bool IsBusyIconShown() const { return fBusy.IsShown(); }
  Tarvo::CTimer* GetBusyTimer() const { return fBusy.GetTimer(); }

private:
  BrowserWindow* GetBrowserWindow() const;
  Tarvo::CStaticImage* GetBusyIcon() const;
  void SetButtonEnabled(const char* id, bool enabled);
  /// The writable nodes of the list's node list.
  std::vector<boost::shared_ptr<KelvraCore::KelvraNode>> WritableNodes() const;
  void Expand(const KeywordNodeRef& node, bool open);

  PanelBusyIndicator fBusy;
  std::unique_ptr<Tarvo::CTimer> fFindTimer;
  Tarvo::CString fFindText;
  std::unique_ptr<KeywordLookupMenu> fLookupMenu;
  bool fMatchesFound = false;
  bool fListening = false;
};

/// Splits typed keyword text: "," counts as ";", pieces are trimmed of
/// blanks at both ends.
std::vector<Tarvo::CString> SplitKeywordText(const Tarvo::CString& text);
/// The export file name: ".txt" appended to a name without a dot.
Tarvo::CString KeywordExportFileName(const Tarvo::CString& typed);

/// The Keywords pane of the window; null without one.
PKeywordsPane* FindKeywordsPane(const BrowserWindow& window);
/// Ends the keyword name editing of the pane, when it is a Keywords pane
/// whose list is editing, without committing the typed name.
void FinishKeywordEditing(Tarvo::CPane& pane);

} // namespace KelvraUI

#endif
