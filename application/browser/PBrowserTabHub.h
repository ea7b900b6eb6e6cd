//===- application/browser/PBrowserTabHub.h - A document's panels ---------===//
//
// Every browser document owns one panel hub, PBrowserTabHub, holding the
// descriptors of all panels its window can show: the content panel and
// the side panels, in a fixed order, each with a title, an internal name
// ("foldersTab" ...) by which workspaces, menus and scripts refer to it,
// and a place (enclosure 0 left, 1 centre, 2 right, above 2 none; dock;
// tab). The places here are only starting values: the window moves
// panels and records every move in the panel's location.
//
//   PBrowserTabPanel  the base of every panel descriptor
//   PBrowserTabPane   the base of every pane that shows a panel
//   PBrowserTabs      the pane of one panel column, holding its stack
//
// The hub owns its panels; the panes are views of the window and die with
// it. Enclosures are never closed here (the framework hub's rule): the
// window shows, hides and moves panels itself.
//
// The panels' own classes live with the content pane and the side panels,
// above this folder: each component that holds one registers their makers
// at start (StandardPanelKinds.h). Without a maker (tests of this folder)
// a standard panel is a plain
// PBrowserTabPanel whose pane is built from the panel's layout when the
// program has it ("ThumbnailPane.yvo" ...), else an empty PBrowserTabPane,
// and whose ActivatePanel does nothing.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_PBROWSERTABHUB_H
#define APPLICATION_BROWSER_PBROWSERTABHUB_H

#include <cstdint>

#include "framework/docking/CTabEnclosurePane.h"
#include "framework/docking/CTabHub.h"
#include "framework/docking/CTabPane.h"
#include "framework/text/CString.h"

namespace NbCore {
class LiveObject;
} // namespace NbCore

namespace KelvraUI {

class BrowserDocument;
class BrowserPane;
class BrowserWindow;
class PBrowserTabHub;

/// The enclosure number of a panel in no column.
inline constexpr unsigned long kNoEnclosure = 100;

class PBrowserTabPanel : public Tarvo::CTabPanel {
public:
  /// Adds itself to the hub; the title key is localised.
  PBrowserTabPanel(PBrowserTabHub& hub, const char* titleKey, const Tarvo::CString& name,
                   const Tarvo::CPointL& size, const Tarvo::CPointL& minimum,
                   const Tarvo::CPointL& maximum, unsigned long enclosure, unsigned long dock,
                   unsigned long tab, bool selected, int32_t kind);
  ~PBrowserTabPanel() override;

  /// The title, in upper case unless the localised switch reads "0".
  Tarvo::CString DisplayTitle() const override;
  void GetDisplayTitle(Tarvo::CString& title) const override { title = DisplayTitle(); }
  /// A panel leaving a column remembers it first.
  void SetLocation(unsigned long enclosure, unsigned long dock, unsigned long tab) override;
  /// The pane built from the panel's layout when it has one, else an
  /// empty pane.
  Tarvo::CTabPane* MakePane(Tarvo::CTabDock& dock) override;
  /// The layout its pane is built from; empty for none.
  void SetPaneLayout(const char* name) { fPaneLayout = name; }
  /// Gives the keyboard focus to the panel's main view once it is the
  /// selected tab of its dock; nothing for the standard panels here.
  virtual void ActivatePanel(BrowserWindow& window);
  /// The window's selection changed: a panel that shows the selection
  /// follows it while it is the front tab of its dock; nothing here.
  virtual void FollowSelection(BrowserWindow& window);
  /// The window's content pane renamed an item: the Folders panel's list
  /// has its next click on a row first check that the row's item still
  /// exists; nothing here.
  virtual void ContentsRenamed(BrowserWindow& window);

  static Tarvo::CString DisplayTitleOf(const Tarvo::CString& title, bool upperCase);

  BrowserDocument* GetDocument() const;
  const Tarvo::CString& GetName() const { return fName; }
  void SetName(const Tarvo::CString& name) { fName = name; }
  unsigned long GetLastDockedEnclosure() const { return fLastDockedEnclosure; }
  PBrowserTabHub* GetBrowserHub() const { return fBrowserHub; }
  int32_t GetKind() const { return fKind; }
  bool GetShowMenuItem() const { return fShowMenuItem; }
  void SetShowMenuItem(bool on) { fShowMenuItem = on; }
  /// The script object that stands for the panel, kept alive by it; null
  /// for none.
  NbCore::LiveObject* GetScriptValue() const { return fScriptValue; }
  /// Takes its own reference and lets the earlier one go.
  void SetScriptValue(NbCore::LiveObject* value);

private:
  Tarvo::CString fName;
  const char* fPaneLayout = nullptr;
  unsigned long fLastDockedEnclosure = 0;
  PBrowserTabHub* fBrowserHub;
  int32_t fKind;
  bool fShowMenuItem = true;
  NbCore::LiveObject* fScriptValue = nullptr;
};

class PBrowserTabPane : public Tarvo::CTabPane {
public:
  PBrowserTabPane(PBrowserTabPanel& panel, Tarvo::CTabDock& dock);
  /// From a layout; the panel is the one given to the layout build.
  PBrowserTabPane(Tarvo::CView& parent, Tarvo::CExpressView& view);
  /// From a layout, showing that panel.
  PBrowserTabPane(Tarvo::CView& parent, Tarvo::CExpressView& view, PBrowserTabPanel& panel);
  ~PBrowserTabPane() override;
  static Tarvo::CViewBuilderBase* GetBuilder();

  /// The panel shown; null once it is gone or when it is of another kind.
  PBrowserTabPanel* GetBrowserPanel() const;
  BrowserDocument* GetDocument() const;
};

/// The pane of one panel column: its stack gets one dock per dock index
/// the hub's panels use in that column (at least one).
class PBrowserTabs : public Tarvo::CTabEnclosurePane {
public:
  PBrowserTabs(Tarvo::CView& parent, Tarvo::CExpressView& view, PBrowserTabHub* hub);
  ~PBrowserTabs() override;
  static Tarvo::CViewBuilderBase* GetBuilder();

  Tarvo::CPointL GetMinSize() const override { return {0, 0}; }
  Tarvo::CPointL GetMaxSize() const override { return {2147483647, 2147483647}; }
};

class PBrowserTabHub : public Tarvo::CTabHub {
public:
  /// With the ten standard panels, in their order.
  explicit PBrowserTabHub(BrowserDocument* document);
  ~PBrowserTabHub() override;

  BrowserDocument* GetDocument() const { return fDocument; }

  // Panes of the standard panels; null while the panel has no pane.
  PBrowserTabPane* GetContentPane() const { return PaneOf(fContentPanel); }
  PBrowserTabPane* GetFoldersPane() const { return PaneOf(fFoldersPanel); }
  PBrowserTabPane* GetFilterPane() const { return PaneOf(fFilterPanel); }
  PBrowserTabPane* GetMetadataPane() const { return PaneOf(fMetadataPanel); }
  PBrowserTabPane* GetKeywordsPane() const { return PaneOf(fKeywordsPanel); }
  PBrowserTabPane* GetPreviewPane() const { return PaneOf(fPreviewPanel); }
  PBrowserTabPane* GetInspectorPane() const { return PaneOf(fInspectorPanel); }
  PBrowserTabPane* GetCollectionsPane() const { return PaneOf(fCollectionsPanel); }
  /// Always null: no diagnostics panel is made.
  PBrowserTabPane* GetDiagnosticsPane() const { return PaneOf(fDiagnosticsPanel); }
  PBrowserTabPane* GetExportPane() const { return PaneOf(fExportPanel); }

  // The descriptors of the panels.
  PBrowserTabPanel* GetContentPanel() const { return fContentPanel; }
  PBrowserTabPanel* GetInspectorPanel() const { return fInspectorPanel; }
  PBrowserTabPanel* GetFoldersPanel() const { return fFoldersPanel; }
  PBrowserTabPanel* GetFavoritesPanel() const { return fFavoritesPanel; }
  PBrowserTabPanel* GetMetadataPanel() const { return fMetadataPanel; }
  PBrowserTabPanel* GetKeywordsPanel() const { return fKeywordsPanel; }
  PBrowserTabPanel* GetFilterPanel() const { return fFilterPanel; }

  /// The first panel of that name (letter case counts); null for "".
  PBrowserTabPanel* FindPanel(const Tarvo::CString& name) const;
  /// "unknown" for null or a panel of another kind.
  static Tarvo::CString GetPanelName(const Tarvo::CTabPanel* panel);

  // Placing panels in the document's window ----------------------------------------------
  void InsertPanelIntoDock(PBrowserTabPanel* panel, unsigned long enclosure, bool select,
                           bool expand);
  void MovePanelTo(PBrowserTabPanel* panel, unsigned long enclosure, unsigned long dock,
                   unsigned long tab, bool select, bool expand);
  void AddPanelToDock(PBrowserTabPanel* panel, unsigned long enclosure, unsigned long dock,
                      bool select, bool expand);
  void RemovePanelFromDock(PBrowserTabPanel* panel);
  void DeletePanel(PBrowserTabPanel* panel);

private:
  static PBrowserTabPane* PaneOf(const PBrowserTabPanel* panel);
  Tarvo::CTabStack* StackOf(unsigned long enclosure) const;

  BrowserDocument* fDocument;
  PBrowserTabPanel* fContentPanel = nullptr;
  PBrowserTabPanel* fFoldersPanel = nullptr;
  PBrowserTabPanel* fFilterPanel = nullptr;
  PBrowserTabPanel* fMetadataPanel = nullptr;
  PBrowserTabPanel* fKeywordsPanel = nullptr;
  PBrowserTabPanel* fFavoritesPanel = nullptr;
  PBrowserTabPanel* fPreviewPanel = nullptr;
  PBrowserTabPanel* fInspectorPanel = nullptr;
  PBrowserTabPanel* fCollectionsPanel = nullptr;
  PBrowserTabPanel* fDiagnosticsPanel = nullptr;
  PBrowserTabPanel* fExportPanel = nullptr;
};

/// The document's hub, made with the standard panels on first request.
PBrowserTabHub* GetOrCreateTabHub(BrowserDocument* document);

/// The window's content pane, made over the whole of the pane and taking
/// the keys; owned by the pane.
BrowserPane* MakeWindowContentPane(Tarvo::CPane& pane, BrowserWindow& window);

// The standard panels' titles, localised.
Tarvo::CString ContentTabTitle();
Tarvo::CString FoldersTabTitle();
Tarvo::CString FavoritesTabTitle();
Tarvo::CString MetadataTabTitle();
Tarvo::CString KeywordsTabTitle();
Tarvo::CString FilterTabTitle();
Tarvo::CString PreviewTabTitle();
Tarvo::CString InspectorTabTitle();
Tarvo::CString CollectionsTabTitle();
Tarvo::CString ExportTabTitle();

} // namespace KelvraUI

#endif
