//===- application/browser/ScriptPanels.h - Panels that scripts add -------===//
//
// Scripts add their own panels to a browser window's columns: a "script"
// palette shows script-UI content in a ScriptTabPanel, whose pane is a
// ScriptTabFrame built from "ScriptTab.yvo" holding the ScriptTabPane
// ("Kelvra/ScriptTab/ScriptTabPane") that carries the content; a "web" or
// "vimble" palette shows a page in an HTMLTabPanel. The panels live in
// their document's hub (which deletes them) and are placed, moved and
// deleted with the hub's own operations.
//
// STAND-IN: the script pane's base is a plain framework pane holding its
// content as a script value, and HTMLTabPanel is only the panel
// descriptor; the script-UI host pane and the hosted web view take their
// place when they land.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_SCRIPTPANELS_H
#define APPLICATION_BROWSER_SCRIPTPANELS_H

#include <cstdint>

#include "application/browser/PBrowserTabHub.h"
#include "framework/views/CPane.h"

namespace KelvraUI {

class ScriptTabFrame;
class ScriptTabPane;

/// A script palette's panel: 206 by 96 at least, kind 1.
class ScriptTabPanel : public PBrowserTabPanel {
public:
  ScriptTabPanel(PBrowserTabHub& hub, const Tarvo::CString& title, const Tarvo::CString& name,
                 unsigned long enclosure, unsigned long dock, unsigned long tab, bool selected);
  ~ScriptTabPanel() override;

  /// A pane built from "ScriptTab.yvo" with the dock as parent; null when
  /// the layout gives no tab pane.
  Tarvo::CTabPane* MakePane(Tarvo::CTabDock& dock) override;
  void ActivatePanel(BrowserWindow& window) override;

  ScriptTabFrame* GetFrame() const;
  /// The frame's script pane; null while the panel has no frame.
  ScriptTabPane* GetScriptTabPane() const;
};

/// A web palette's panel: no size of its own, kind 0.
class HTMLTabPanel : public PBrowserTabPanel {
public:
  HTMLTabPanel(PBrowserTabHub& hub, const Tarvo::CString& title, const Tarvo::CString& name,
               unsigned long enclosure, unsigned long dock, unsigned long tab, bool selected);
  ~HTMLTabPanel() override;
};

/// The tab pane of a script panel.
class ScriptTabFrame : public PBrowserTabPane {
public:
  ScriptTabFrame(Tarvo::CView& parent, Tarvo::CExpressView& view, PBrowserTabPanel& panel);
  ~ScriptTabFrame() override;
  /// "ScriptTabFrame": builds nothing without a panel handed to the build.
  static Tarvo::CViewBuilderBase* GetBuilder();
  void InitializeView() override {}

  ScriptTabPane* GetScriptTabPane() const;
};

/// The pane that holds a script palette's content.
class ScriptTabPane : public Tarvo::CPane {
public:
  ScriptTabPane(Tarvo::CView& parent, Tarvo::CExpressView& view);
  ~ScriptTabPane() override;
  /// "ScriptTabPane".
  static Tarvo::CViewBuilderBase* GetBuilder();

  /// The script-UI element that fills the pane; not owned.
  void* GetScriptContent() const { return fScriptContent; }
  void SetScriptContent(void* content) { fScriptContent = content; }
  int32_t GetInitialWidth() const { return fInitialWidth; }
  int32_t GetInitialHeight() const { return fInitialHeight; }

private:
  void* fScriptContent = nullptr;
  int32_t fInitialWidth;
  int32_t fInitialHeight;
};

/// A new script panel in the hub, at the end of its list.
ScriptTabPanel* MakeScriptPanel(PBrowserTabHub& hub, const Tarvo::CString& title,
                                const Tarvo::CString& name, unsigned long enclosure,
                                unsigned long dock, unsigned long tab, bool selected);
/// The hub's web panel of that name, or a new one.
HTMLTabPanel* FindOrMakeWebPanel(PBrowserTabHub& hub, const Tarvo::CString& title,
                                 const Tarvo::CString& name, unsigned long enclosure,
                                 unsigned long dock, unsigned long tab, bool selected);

} // namespace KelvraUI

#endif
