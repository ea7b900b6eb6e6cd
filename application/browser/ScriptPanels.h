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
// The script pane is a script-UI host pane (KelvraWendlinPane) that holds
// its content as a script value.
//
// A web panel's pane comes from the remote-panel services of its
// document (RemotePanelServices::MakeWebTabPane); without one the pane is
// an empty tab pane. SetURL hands the address to the pane's web view.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_SCRIPTPANELS_H
#define APPLICATION_BROWSER_SCRIPTPANELS_H

#include <cstdint>
#include <string>

#include "application/browser/PBrowserTabHub.h"
#include "framework/views/CFramePane.h"
#include "framework/views/CPane.h"
#include "scriptbridge/pane/KelvraWendlinPane.h"
#include "scriptruntime/nbcore/Variant.h"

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

/// What a web panel asks of its pane.
class WebTabPaneAccess {
public:
  virtual ~WebTabPaneAccess() = default;
  /// Shows the page of text (an "http://" URL or an absolute path); may
  /// throw for a text that is neither.
  virtual bool SetURL(const std::string& text) = 0;
  virtual bool SetScaleOnResize(bool scale) = 0;
};

/// A web palette's panel: no size of its own, kind 0.
class HTMLTabPanel : public PBrowserTabPanel {
public:
  HTMLTabPanel(PBrowserTabHub& hub, const Tarvo::CString& title, const Tarvo::CString& name,
               unsigned long enclosure, unsigned long dock, unsigned long tab, bool selected);
  ~HTMLTabPanel() override;

  /// The services' web pane, else an empty tab pane.
  Tarvo::CTabPane* MakePane(Tarvo::CTabDock& dock) override;
  /// The pane's web view; null before MakePane or without one.
  WebTabPaneAccess* GetHTMLPane() const;

  /// Loads the address into the panel's web view: nothing for an empty
  /// address or while the panel has no pane. An address the view refuses
  /// is logged.
  void SetURL(const Tarvo::CString& address);
  /// False without a web view.
  bool SetScaleOnResize(bool scale);
  /// The address loaded last; empty before.
  const Tarvo::CString& GetLoadedURL() const { return fLoaded; }

private:
  Tarvo::CString fLoaded;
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
class ScriptTabPane : public KelvraWendlinPane {
public:
  ScriptTabPane(Tarvo::CView& parent, Tarvo::CExpressView& view);
  ~ScriptTabPane() override;
  /// "ScriptTabPane".
  static Tarvo::CViewBuilderBase* GetBuilder();

  /// The script-UI window that fills the pane, kept alive by the pane.
  const NbCore::Variant& GetScriptContent() const { return fScriptContent; }
  void SetScriptContent(const NbCore::Variant& content) { fScriptContent = content; }
  int32_t GetInitialWidth() const { return fInitialWidth; }
  int32_t GetInitialHeight() const { return fInitialHeight; }

private:
  NbCore::Variant fScriptContent;
  int32_t fInitialWidth;
  int32_t fInitialHeight;
};

/// The pane of one navigation bar of a browser window
/// ("Kelvra/BrowserWindow/TopThumbHanger", "BotThumbHanger"): it hosts the
/// bar's script-UI window and keeps the bar and its content alive.
class PNavbarPane : public KelvraWendlinPane {
public:
  PNavbarPane(Tarvo::CView& parent, Tarvo::CExpressView& view);
  ~PNavbarPane() override;
  /// "PNavbarPane".
  static Tarvo::CViewBuilderBase* GetBuilder();

  const Tarvo::CFont& LabelFont() const override;
  const Tarvo::CFont& BoldLabelFont() const override;
  const Tarvo::CFont& ControlFont() const override;
  const Tarvo::CFont& PushButtonFont() const override;

  const NbCore::Variant& GetContent() const { return fContent; }
  void SetContent(const NbCore::Variant& content) { fContent = content; }
  const NbCore::Variant& GetNavbar() const { return fNavbar; }
  void SetNavbar(const NbCore::Variant& navbar) { fNavbar = navbar; }
  int32_t GetInitialWidth() const { return fInitialWidth; }
  int32_t GetInitialHeight() const { return fInitialHeight; }

private:
  NbCore::Variant fContent;
  NbCore::Variant fNavbar;
  int32_t fInitialHeight;
  int32_t fInitialWidth;
};

/// A frame pane that layouts can name ("PalettePane"), with the small
/// interface fonts.
class PalettePane : public Tarvo::CFramePane {
public:
  PalettePane(Tarvo::CView& parent, Tarvo::CExpressView& view);
  static Tarvo::CViewBuilderBase* GetBuilder();

  const Tarvo::CFont& LabelFont() const override;
  const Tarvo::CFont& BoldLabelFont() const override;
  const Tarvo::CFont& ControlFont() const override;
  const Tarvo::CFont& PushButtonFont() const override;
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
