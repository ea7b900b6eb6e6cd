//===- scripting/host/TabbedPalette.cpp - The script class "TabbedPalette" -===//
#include "scripting/host/TabbedPalette.h"

#include <algorithm>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/ScriptPanels.h"
#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabDrag.h"
#include "framework/docking/CTabEnclosure.h"
#include "framework/docking/CTabStack.h"
#include "scripting/host/KelvraDomDocument.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/WendlinWrapper.h"
#include "application/browser/WindowSidePanels.h"

namespace KelvraScripting {

using KelvraUI::BrowserDocument;
using KelvraUI::BrowserWindow;
using KelvraUI::PBrowserTabHub;
using KelvraUI::PBrowserTabPanel;
using NbCore::Array;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;

namespace {

// Gives scripts a handle on one tab panel of a browser window. Initialize builds the panel from
// the constructor's arguments and places it in a dock, while ForPanel wraps a panel that already
// exists. Attach links panel and palette both ways, and GetPanel checks that link again on each
// use, because the palette owns neither the document nor the panel. The member handlers use
// GetPanel's answer unchecked, so IsGone has to be asked before them. Ids missing from this table
// go on to the script-UI window when the palette has one.
const NbCore::LivePropertyInfo kPaletteMembers[] = {
    {"content", MemberID("cntn"), 0x10061, "Object"},
    {"title", MemberID("titl"), 0x10062, "String"},
    {"id", MemberID("id  "), 0x10062, "String"},
    {"showMenuItem", MemberID("shmn"), 0x10062, "Boolean"},
    {"type", MemberID("type"), 0x10061, "String"},
    {"url", MemberID("url "), 0x10062, "String"},
    {"visible", MemberID("vsbl"), 0x10062, "Boolean"},
    {"remove", MemberID("remv"), 0x10065, "undefined"},
    {"setLocation", MemberID("selo"), 0x10065, "undefined"},
    {nullptr, 0, 0, nullptr},
};

constexpr char kFilePrefix[] = "file://";

/// The address less a leading "file://" (exact case).
CString WithoutFilePrefix(const CString& url) {
  const std::string text = url.UTF8String();
  return text.rfind(kFilePrefix, 0) == 0 ? ToCString(text.substr(7)) : url;
}

// Null when there is no window, no such column or no stack, so callers test the result. A side
// other than 0 or 1 means the right column.
Tarvo::CTabStack* StackOfSide(BrowserWindow* window, unsigned long side) {
  if (window == nullptr)
    return nullptr;
  KelvraUI::PBrowserTabs* tabs = side == 0   ? window->GetLeftTabs()
                                 : side == 1 ? window->GetCenterTabs()
                                             : window->GetRightTabs();
  return tabs != nullptr ? tabs->GetStack() : nullptr;
}

// Lets Initialize give up at any check; initialize catches the error and turns it back into its
// code.
[[noreturn]] void Fail(int32_t code) { throw NbCore::Error(code, String()); }

} // namespace

TabbedPalette::TabbedPalette() : ScriptClass("TabbedPalette", kPaletteMembers) {}

TabbedPalette::TabbedPalette(BrowserDocument* document, PBrowserTabPanel* panel) : TabbedPalette() {
  fType = String("kelvra");
  Attach(document, panel);
}

// The panel must not be null. A script value that is missing or not a TabbedPalette leads to a new
// palette, which Attach then stores on the panel in its place.
TabbedPalette* TabbedPalette::ForPanel(BrowserDocument* document, PBrowserTabPanel* panel) {
  if (auto* known = dynamic_cast<TabbedPalette*>(panel->GetScriptValue())) {
    known->addRef();
    return known;
  }
  return new TabbedPalette(document, panel);
}

// The document's number is kept beside the pointer because a bare pointer cannot tell whether the
// document is still open; GetPanel passes both to IsOpenDocument before it touches the document.
void TabbedPalette::Attach(BrowserDocument* document, PBrowserTabPanel* panel) {
  fDocument = document;
  fDocumentID = document != nullptr ? document->GetDocumentNumber() : -1;
  fPanel = panel;
  if (panel != nullptr)
    panel->SetScriptValue(this);
}

PBrowserTabPanel* TabbedPalette::GetPanel() const {
  if (fPanel == nullptr || !KelvraDomDocument::IsOpenDocument(fDocument, fDocumentID))
    return nullptr;
  // The panel still stands in the document's hub with this palette.
  PBrowserTabHub* hub = fDocument->GetWindow() != nullptr ? fDocument->GetWindow()->GetTabHub() : nullptr;
  if (hub == nullptr)
    return nullptr;
  // The stored pointer is only compared until the hub is found to list it, since a deleted panel
  // must not be dereferenced. After a match the panel must still name this palette as its script
  // value, so a palette that another one has replaced counts as gone.
  for (unsigned long i = 0; i < hub->PanelCount(); ++i)
    if (hub->GetPanel(i) == fPanel)
      return fPanel->GetScriptValue() == this ? fPanel : nullptr;
  return nullptr;
}

// The comparison is exact, so "Right" with a capital also means the left column.
unsigned long TabbedPalette::SideFromWord(const String& word) {
  if (word == String("center"))
    return 1;
  if (word == String("right"))
    return 2;
  return 0;
}

unsigned long TabbedPalette::DockIndexFromValue(const Variant& value, unsigned long docks) {
  // The conversion works on a copy, because the number is read from the untouched value below.
  Variant text = value;
  text.doToString(10);
  if (text.getString() == String("middle"))
    return docks / 2;
  if (text.getString() == String("bottom"))
    return docks - 1;
  // A negative number wraps to a huge index, which MoveToDock cuts down to the last dock. With 3
  // docks, -1 ends as 2, "middle" gives 1 and "bottom" gives 2.
  return static_cast<unsigned long>(static_cast<long>(value.getInteger()));
}

unsigned long TabbedPalette::DockCountOf(unsigned long side) const {
  BrowserWindow* window = fDocument != nullptr ? fDocument->GetWindow() : nullptr;
  Tarvo::CTabStack* stack = StackOfSide(window, side);
  // The fallback of 1 makes both "middle" (1 / 2) and "bottom" (1 - 1) come out as dock 0.
  return stack != nullptr ? stack->DockCount() : 1;
}

// Keeps exceptions from reaching the script engine: an NbCore::Error is answered by its code and
// copied to the caller if that code is not 0, and anything else becomes kScriptFailed.
int32_t TabbedPalette::initialize(const Array& arguments, NbCore::Error* error) {
  try {
    return Initialize(arguments);
  } catch (const NbCore::Error& e) {
    if (error != nullptr && e.getCode() != 0)
      *error = e;
    return e.getCode();
  } catch (...) {
    return kScriptFailed;
  }
}

int32_t TabbedPalette::Initialize(const Array& arguments) {
  if (arguments.length() < 4)
    Fail(kScriptBadArguments);
  KelvraDomDocument* script = nullptr;
  if (GetScriptArgument(arguments[0], script) != 0 || script->GetDocument() == nullptr)
    Fail(kScriptBadArguments);
  BrowserDocument* document = script->GetDocument();
  const CString title = VariantToCString(arguments[1]);
  PBrowserTabHub* hub = KelvraUI::GetOrCreateTabHub(document);
  if (hub == nullptr)
    Fail(kScriptFailed);
  // Ids are unique within a hub, so one already in use is refused before any field of this palette
  // changes.
  const CString id = VariantToCString(arguments[2]);
  if (hub->FindPanel(id) != nullptr)
    Fail(kScriptBadArguments);
  const String type = ToNbString(VariantToCString(arguments[3]));
  if (type != String("web") && type != String("script") && type != String("vimble"))
    Fail(kScriptBadArguments);
  fType = type;
  fDocument = document;
  fDocumentID = document->GetDocumentNumber();
  const bool isScript = type == String("script");
  if (!isScript && arguments.length() > 4)
    fURL = VariantToCString(arguments[4]);
  // The side word's place depends on the type: "script" has no address, so its side is argument 4;
  // "web" has the address at 4 and the side at 5; "vimble" has one more argument between them,
  // which puts the side at 6. A missing side means left.
  const uint32_t sideArgument = isScript ? 4 : type == String("web") ? 5 : 6;
  const unsigned long side =
      arguments.length() > sideArgument ? SideFromWord(ToNbString(VariantToCString(arguments[sideArgument]))) : 0;

  BrowserWindow* window = document->GetWindow();
  // Remembers a side column that was closed. It is opened while the panel is placed and filled,
  // and closed again at the end; the center column has no such switch.
  bool reclose = false;
  if (window != nullptr && side != 1) {
    reclose = side == 0 ? !window->IsLeftSideOpen() : !window->IsRightSideOpen();
    window->SidePanels().SetSideColumnOpen(true, false, side == 2);
  }
  // An empty column gets its first dock before positions are worked out; with a count of 0,
  // "bottom" would wrap below zero.
  if (Tarvo::CTabStack* stack = StackOfSide(window, side); stack != nullptr && stack->DockCount() == 0)
    stack->AppendDock();

  PBrowserTabPanel* panel = nullptr;
  uint32_t positionArgument = 0;
  if (isScript) {
    panel = KelvraUI::MakeScriptPanel(*hub, title, id, 1, 0, 0, false);
    positionArgument = 5;
  } else {
    panel = KelvraUI::FindOrMakeWebPanel(*hub, title, id, 1, 0, 0, false);
    // A "vimble" palette reads its dock from the side word's argument.
    positionArgument = 6;
  }
  // Linked before the panel enters a dock, so a ForPanel call from then on finds this palette and
  // does not make a "kelvra" one.
  Attach(document, panel);
  const unsigned long dock = arguments.length() > positionArgument
                                 ? DockIndexFromValue(arguments[positionArgument], DockCountOf(side))
                                 : 0;
  hub->AddPanelToDock(panel, side, dock, true, true);

  // Only the web view gets the shortened address; fURL keeps the script's own text, which reading
  // "url" gives back.
  if (auto* web = dynamic_cast<KelvraUI::HTMLTabPanel*>(panel); web != nullptr && fURL.Bytes() > 0)
    web->SetURL(WithoutFilePrefix(fURL));
  if (auto* scriptPanel = dynamic_cast<KelvraUI::ScriptTabPanel*>(panel)) {
    KelvraUI::ScriptTabPane* pane = scriptPanel->GetScriptTabPane();
    WendlinWrapper* wrapper = GetWendlinWrapper();
    if (pane != nullptr && wrapper != nullptr && window != nullptr) {
      if (NbCore::LiveObject* content =
              wrapper->CreatePaneWindow(window->GetScriptPeer(), *pane, ToNbString(title), true, true)) {
        Variant held;
        held.setLiveObject(content);
        // The reference from CreatePaneWindow is given back once the Variant holds the window.
        // After SetScriptContent the pane keeps it alive, and fContent is an uncounted pointer.
        content->release();
        pane->SetScriptContent(held);
        fContent = content;
      }
    }
  }
  if (reclose)
    window->SidePanels().SetSideColumnOpen(false, false, side == 2);
  return 0;
}

int32_t TabbedPalette::GetMember(uint32_t id, Variant& result) {
  PBrowserTabPanel* panel = GetPanel();
  switch (id) {
  case MemberID("cntn"):
    // A palette without a script window still answers 0 here and leaves the result as it was;
    // "url" does the same for a panel that is not a web panel.
    if (fContent != nullptr)
      result.setLiveObject(fContent);
    return 0;
  case MemberID("id  "): result.setString(ToNbString(panel->GetName())); return 0;
  case MemberID("shmn"): result.setBool(panel->GetShowMenuItem()); return 0;
  case MemberID("titl"): result.setString(ToNbString(panel->Title())); return 0;
  case MemberID("type"): result.setString(fType); return 0;
  case MemberID("url "):
    if (dynamic_cast<KelvraUI::HTMLTabPanel*>(panel) != nullptr)
      result.setString(ToNbString(fURL));
    return 0;
  case MemberID("vsbl"): result.setBool(panel->IsShown()); return 0;
  default:
    // Other ids are asked of the script-UI window, so a script can read that window's properties
    // straight from the palette. PutMember passes writes on in the same way.
    if (fContent != nullptr)
      return fContent->get(id, result, nullptr);
    return kNotServed;
  }
}

int32_t TabbedPalette::PutMember(uint32_t id, const Variant& value) {
  PBrowserTabPanel* panel = GetPanel();
  switch (id) {
  case MemberID("id  "): panel->SetName(VariantToCString(value)); return 0;
  case MemberID("shmn"): panel->SetShowMenuItem(value.getBool()); return 0;
  case MemberID("titl"): panel->SetTitle(VariantToCString(value)); return 0;
  case MemberID("url "): {
    fURL = VariantToCString(value);
    BrowserWindow* window = fDocument->GetWindow();
    auto* web = dynamic_cast<KelvraUI::HTMLTabPanel*>(panel);
    // The address is always stored, but the page loads now only if the panel is a web panel and is
    // shown.
    if (web != nullptr && window != nullptr && window->SidePanels().IsPanelShown(panel->GetName()))
      web->SetURL(WithoutFilePrefix(fURL));
    return 0;
  }
  case MemberID("vsbl"): SetVisible(value.getBool()); return 0;
  default:
    if (fContent != nullptr)
      return fContent->put(id, value, nullptr);
    return kNotServed;
  }
}

// Showing has two forms: a panel outside the columns is brought back through the side panels,
// while one that sits in a column behind another tab only has its tab selected.
void TabbedPalette::SetVisible(bool visible) {
  PBrowserTabPanel* panel = GetPanel();
  BrowserWindow* window = fDocument->GetWindow();
  if (window == nullptr)
    return;
  // A panel in no column (hidden) comes back where it was; a hide always
  // hides.
  if (panel->Enclosure() > 2 && visible) {
    window->SidePanels().ShowPanel(panel->GetName(), true);
    return;
  }
  if (!visible) {
    window->SidePanels().ShowPanel(panel->GetName(), false);
    return;
  }
  if (panel->IsShown())
    return;
  // Enclosure() is 0, 1 or 2 here, the same numbers as the sides, because larger ones returned
  // above when showing.
  Tarvo::CTabStack* stack = StackOfSide(window, panel->Enclosure());
  if (panel->Pane() != nullptr && stack != nullptr && stack->Enclosure() != nullptr) {
    panel->Pane()->Select();
    stack->Enclosure()->UpdateStack();
  }
}

void TabbedPalette::MoveToDock(unsigned long side, unsigned long dock) {
  PBrowserTabPanel* panel = GetPanel();
  BrowserWindow* window = fDocument->GetWindow();
  Tarvo::CTabStack* stack = StackOfSide(window, side);
  if (stack == nullptr || stack->DockCount() == 0 || panel->Pane() == nullptr)
    return;
  // The test for an empty stack has to come first, since DockCount() - 1 would wrap at 0 and the
  // clamp would let any index through.
  Tarvo::CTabDock* target = stack->GetDock(std::min(dock, stack->DockCount() - 1));
  Tarvo::CTabEvent::Post(*panel->Pane(), *target, Tarvo::kTabDrag_Into);
}

int32_t TabbedPalette::CallMember(uint32_t id, const Array& arguments, Variant& result) {
  PBrowserTabPanel* panel = GetPanel();
  switch (id) {
  case MemberID("remv"): {
    if (PBrowserTabHub* hub = panel->GetBrowserHub()) {
      // Both pointers are cleared before the deletion, so GetPanel already answers null while the
      // hub takes the panel down; the local copy still names the panel to delete.
      fContent = nullptr;
      fPanel = nullptr;
      hub->DeletePanel(panel); // lets the palette go: this call's caller holds it
    }
    return 0;
  }
  case MemberID("selo"): {
    if (arguments.length() == 0)
      return kScriptBadArguments;
    const unsigned long side = SideFromWord(ToNbString(VariantToCString(arguments[0])));
    const unsigned long dock = arguments.length() >= 2 ? DockIndexFromValue(arguments[1], DockCountOf(side)) : 0;
    // A hidden panel is shown first because MoveToDock does nothing for a panel without a pane.
    // The index was worked out before that, and MoveToDock clamps it to the docks present
    // afterwards.
    if (!panel->IsShown() && fDocument->GetWindow() != nullptr)
      fDocument->GetWindow()->SidePanels().ShowPanel(panel->GetName(), true);
    MoveToDock(side, dock);
    return 0;
  }
  default:
    if (fContent != nullptr) {
      fContent->call(id, arguments, result, nullptr);
      return NbCore::LiveObject::call(id, arguments, result, nullptr);
    }
    return 0;
  }
}

} // namespace KelvraScripting
