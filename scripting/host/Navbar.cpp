//===- scripting/host/Navbar.cpp - The script class "Navbar" --------------===//
#include "scripting/host/Navbar.h"

#include <vector>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/ScriptPanels.h"
#include "scripting/host/KelvraDomDocument.h"
#include "scripting/host/ScriptClass.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/host/WendlinWrapper.h"
#include "scriptruntime/engine/Engine.h"
#include "application/browser/WindowHangers.h"

namespace KelvraScripting {

using KelvraUI::BrowserDocument;
using KelvraUI::BrowserWindow;
using NbCore::Array;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

constexpr int32_t kBrowserMode = 1;
constexpr uint32_t kVisibleOfWindow = MemberID("vsbl");

struct MemberRow {
  const char* name;
  uint32_t id;
  int32_t kind;
};
const MemberRow kNavbarMembers[] = {
    {"file", MemberID("file"), NbCore::kReadWrite},   {"height", MemberID("hght"), NbCore::kReadWrite},
    {"type", MemberID("type"), NbCore::kReadWrite},   {"jsFuncs", MemberID("jfun"), NbCore::kReadWrite},
    {"visible", MemberID("vis "), NbCore::kReadWrite}, {"id", MemberID("id  "), NbCore::kReadWrite},
    {"onResize", MemberID("onsz"), NbCore::kReadWrite}, {"execJS", MemberID("exjs"), NbCore::kMethod},
    {"print", MemberID("Prnt"), NbCore::kMethod},
};

const char* HangerOf(int32_t position) {
  return position == 1 ? "Kelvra/BrowserWindow/TopThumbHanger" : "Kelvra/BrowserWindow/BotThumbHanger";
}

} // namespace

Navbar::Navbar(BrowserDocument* document, int32_t position)
    : NbCore::LiveObject(String("Navbar"), false),
      fName(position == 1 ? "topFilesystemNavbar" : "bottomFilesystemNavbar"), fPosition(position),
      fDocument(document), fDocumentID(document != nullptr ? document->GetDocumentNumber() : -1) {
  fID = fName;
  for (const MemberRow& row : kNavbarMembers)
    defineIDForName(String(row.name), row.id, row.kind);
  CreateContent();
}

Navbar::~Navbar() = default;

NbCore::LiveObject* Navbar::Make(BrowserDocument& document, int32_t position) {
  return new Navbar(&document, position);
}

BrowserDocument* Navbar::GetDocument() const {
  return KelvraDomDocument::IsOpenDocument(fDocument, fDocumentID) ? fDocument : nullptr;
}

KelvraUI::PNavbarPane* Navbar::GetPane() const {
  BrowserDocument* document = GetDocument();
  BrowserWindow* window = document != nullptr ? document->GetWindow() : nullptr;
  return window != nullptr
             ? dynamic_cast<KelvraUI::PNavbarPane*>(window->FindChildPane(Tarvo::CObjID(HangerOf(fPosition)), true))
             : nullptr;
}

void Navbar::CreateContent() {
  WendlinWrapper* wrapper = GetWendlinWrapper();
  KelvraUI::PNavbarPane* pane = GetPane();
  BrowserDocument* document = GetDocument();
  NbCore::LiveObject* parent =
      document != nullptr && document->GetWindow() != nullptr ? document->GetWindow()->GetScriptPeer() : nullptr;
  if (wrapper == nullptr || pane == nullptr || parent == nullptr)
    return;
  fContent = Variant();
  NbCore::LiveObject* content = wrapper->CreatePaneWindow(parent, *pane, fName, true, true);
  if (content == nullptr)
    return;
  fContent.setLiveObject(content);
  content->release();
  pane->SetContent(fContent);
  Variant self;
  self.setLiveObject(this);
  pane->SetNavbar(self);
  // The bar answers to every member of its window.
  std::vector<uint32_t> ids;
  content->enumerateIDs(ids, 0xf8010000);
  for (uint32_t id : ids) {
    String name;
    if (content->getNameForID(id, name, 0x10000) != 0)
      continue;
    uint32_t found = 0;
    int32_t kind = 0;
    // The bar's own members keep their names ("visible", "id").
    if (getIDForName(name, found, kind, 0) == 0)
      continue;
    content->getIDForName(name, found, kind, 0);
    defineIDForName(name, id, kind == NbCore::kMethod ? NbCore::kMethod : NbCore::kReadWrite);
  }
}

void Navbar::SetBarState(int32_t position, int32_t kind, bool visible, int32_t height) {
  BrowserDocument* document = GetDocument();
  BrowserWindow* window = document != nullptr ? document->GetWindow() : nullptr;
  if (window == nullptr)
    return;
  fHeight = height;
  fKind = kind;
  fVisible = visible;
  if (window->GetContentMode() != kBrowserMode)
    return;
  if (position == 1) {
    if (!visible)
      window->Hangers().HideTopNavbarFrame();
    else if (kind == kScriptUI)
      window->Hangers().ShowTopNavbarFrame(height);
    else if (kind == kWeb)
      window->Hangers().ShowTopNavbarFrameEmpty(height);
  } else if (position == 2) {
    if (!visible)
      window->Hangers().HideBottomNavbarFrame();
    else if (kind == kScriptUI)
      window->Hangers().ShowBottomNavbarFrame(height);
    else if (kind == kWeb)
      window->Hangers().ShowBottomNavbarFrameEmpty(height);
  }
}

int32_t Navbar::Get(uint32_t id, Variant& result) {
  switch (id) {
  case MemberID("file"): result.setString(fFile); return 0;
  case MemberID("hght"): result.setInteger(fHeight); return 0;
  case MemberID("id  "): result.setString(fID); return 0;
  case MemberID("type"):
    result.setString(String(fKind == kScriptUI ? "wendlin" : fKind == kWeb ? "html" : "invalid"));
    return 0;
  case MemberID("vis "): result.setBool(fVisible); return 0;
  case MemberID("jfun"): return fKind == kWeb && GetDocument() == nullptr ? kScriptGone : 0;
  case MemberID("onsz"):
    if (RiReravi::Engine* engine = GetScriptEngine(); engine != nullptr && Content() != nullptr)
      engine->getProperty(fContent, Variant(String("onResize")), result, 0);
    return 0;
  default:
    if (NbCore::LiveObject* content = Content())
      return content->get(id, result, nullptr);
    return NbCore::LiveObject::get(id, result, nullptr);
  }
}

int32_t Navbar::Put(uint32_t id, const Variant& value) {
  switch (id) {
  case MemberID("file"):
    fFile = value.toString();
    return fKind == kWeb && GetDocument() == nullptr ? kScriptGone : 0;
  case MemberID("hght"):
    if (value.getInteger() != fHeight)
      SetBarState(fPosition, fKind, fVisible, value.getInteger());
    return 0;
  case MemberID("id  "): fID = value.toString(); return 0;
  case MemberID("type"): {
    const String word = value.toString();
    if (word == String("wendlin")) {
      if (fKind == kScriptUI)
        return 0;
      KelvraUI::PNavbarPane* pane = GetPane();
      if (pane != nullptr && pane->GetContent().getLiveObject() == nullptr)
        CreateContent();
      SetBarState(fPosition, kScriptUI, fVisible, fHeight);
      return 0;
    }
    if (word == String("html")) {
      if (fKind != kWeb)
        SetBarState(fPosition, kWeb, fVisible, fHeight);
      return 0;
    }
    return kScriptBadValue;
  }
  case MemberID("vis "):
    SetBarState(fPosition, fKind, value.getBool(), fHeight);
    if (fKind == kScriptUI && Content() != nullptr)
      return Content()->put(kVisibleOfWindow, value, nullptr);
    return 0;
  case MemberID("jfun"): return fKind == kWeb && GetDocument() == nullptr ? kScriptGone : 0;
  case MemberID("onsz"):
    if (RiReravi::Engine* engine = GetScriptEngine(); engine != nullptr && Content() != nullptr)
      engine->putProperty(fContent, Variant(String("onResize")), value, 0);
    return 0;
  default:
    if (NbCore::LiveObject* content = Content())
      return content->put(id, value, nullptr);
    return NbCore::LiveObject::put(id, value, nullptr);
  }
}

int32_t Navbar::Call(uint32_t id, const Array& arguments, Variant& result) {
  switch (id) {
  case MemberID("exjs"):
  case MemberID("Prnt"): return fKind == kWeb && GetDocument() == nullptr ? kScriptGone : 0;
  default:
    if (NbCore::LiveObject* content = Content())
      return content->call(id, arguments, result, nullptr);
    return NbCore::LiveObject::call(id, arguments, result, nullptr);
  }
}

int32_t Navbar::get(uint32_t id, Variant& result, NbCore::Error* error) {
  result.doErase();
  const int32_t code = RunGuarded([&] { return Get(id, result); }, &result, error);
  return setError(code, id, error, false);
}

int32_t Navbar::put(uint32_t id, const Variant& value, NbCore::Error* error) {
  const int32_t code = RunGuarded([&] { return Put(id, value); }, nullptr, error);
  return setError(code, id, error, false);
}

int32_t Navbar::call(uint32_t id, const Array& arguments, Variant& result, NbCore::Error* error) {
  result.doErase();
  const int32_t code = RunGuarded([&] { return Call(id, arguments, result); }, &result, error);
  return setError(code, id, error, false);
}

} // namespace KelvraScripting
