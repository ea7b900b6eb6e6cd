//===- scripting/host/TabbedPalette.h - The script class "TabbedPalette" ---===//
//
// A TabbedPalette is a panel of a browser window that a script made, or one
// of the window's own panels as a script lists them. Scripts make three
// types: "web" (a page at an address), "vimble" (an animation that the
// same web view loads by address) and "script" (a script-UI window that the
// script fills with controls, in the panel's ScriptTabPane). The script
// places the panel in one of the window's three columns (side words
// "left", "center", "right"; any other word is the left) and in one of the
// column's docks, and retitles, reloads, shows, hides, moves and removes
// it.
//
//   new TabbedPalette(document, title, id, "web", url, side, dock)
//   new TabbedPalette(document, title, id, "script", side, dock)
//   new TabbedPalette(document, title, id, "vimble", url, unused, side)
//
// A dock position is a number, "middle" (the middle dock) or "bottom" (the
// last one), clamped to the docks there are (a negative one is the last).
// A palette made on a closed side column leaves it closed.
//
// The panel keeps its palette alive; the palette holds the panel weakly:
// once the window has closed or "remove" ran, every member answers 2.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_TABBEDPALETTE_H
#define SCRIPTING_HOST_TABBEDPALETTE_H

#include <cstdint>

#include "framework/text/CString.h"
#include "scripting/host/ScriptClass.h"

namespace KelvraUI {
class BrowserDocument;
class PBrowserTabPanel;
} // namespace KelvraUI

namespace KelvraScripting {

class TabbedPalette : public ScriptClass {
public:
  TabbedPalette();
  /// Stands for a panel of the window's own ("kelvra"); becomes the
  /// panel's script value.
  TabbedPalette(KelvraUI::BrowserDocument* document, KelvraUI::PBrowserTabPanel* panel);

  /// The palette of a panel: its script value, or a new "kelvra" one (one
  /// reference for the caller either way).
  static TabbedPalette* ForPanel(KelvraUI::BrowserDocument* document, KelvraUI::PBrowserTabPanel* panel);

  /// 0 left, 1 center, 2 right; any other word 0.
  static unsigned long SideFromWord(const NbCore::String& word);
  /// A dock index for a position value in a column of docks docks (1 when
  /// unknown): "middle" docks / 2, "bottom" docks - 1, else the integer.
  static unsigned long DockIndexFromValue(const NbCore::Variant& value, unsigned long docks);

  /// The panel while it is in its open window; null once it is gone.
  KelvraUI::PBrowserTabPanel* GetPanel() const;

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<TabbedPalette>(out); }
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

protected:
  bool IsGone() const override { return GetPanel() == nullptr; }
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;
  int32_t CallMember(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result) override;

private:
  int32_t Initialize(const NbCore::Array& arguments);
  void Attach(KelvraUI::BrowserDocument* document, KelvraUI::PBrowserTabPanel* panel);
  /// The number of docks in the side's column; 1 when unknown.
  unsigned long DockCountOf(unsigned long side) const;
  void SetVisible(bool visible);
  void MoveToDock(unsigned long side, unsigned long dock);

  KelvraUI::BrowserDocument* fDocument = nullptr;
  int32_t fDocumentID = -1;
  NbCore::String fType;
  KelvraUI::PBrowserTabPanel* fPanel = nullptr;
  /// The script-UI window of a "script" palette; the pane keeps it alive.
  NbCore::LiveObject* fContent = nullptr;
  Tarvo::CString fURL;
};

} // namespace KelvraScripting

#endif
