//===- scripting/host/KelvraDomDocument.cpp - The script class "Document" -===//

#include "scripting/host/KelvraDomDocument.h"

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserDocuments.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/panels/PlacesModel.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/UILanguage.h"
#include "core/cache/KelvraNode.h"
#include "framework/controls/CStaticText.h"
#include "framework/runtime/CApplication.h"
#include "framework/runtime/CProcess.h"
#include "scripting/host/Favorites.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/host/ScriptThumbnail.h"
#include "scripting/host/Stacks.h"
#include "scripting/host/TabbedPalette.h"
#include "scriptruntime/engine/Engine.h"
#include "application/browser/WindowSidePanels.h"
#include "application/browser/WindowWorkspaceState.h"

namespace KelvraScripting {

using KelvraUI::BrowserDocument;
using KelvraUI::BrowserNodeAdapter;
using KelvraUI::BrowserWindow;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;

namespace {

// These flag words go into the third column of the member table below. A row whose flags differ
// from the shared ones spells its own number there.
constexpr uint32_t kDocRO = 0x10061;
constexpr uint32_t kDocRW = 0x10062;
/// The panel displayInspectorView shows and hides.
constexpr char kInspectorPanel[] = "inspectorTab";
constexpr uint32_t kDocMethod = 0x10065;

// The second column holds the id that GetMember, PutMember and CallMember switch on, so a new row
// needs a matching case in one of them. Ids are told apart by letter case: "gsel" is the
// groupedSelections property and "Gsel" the getSelection method. Short ids are padded with spaces
// to four characters, as in "id  ", and the padding must be repeated in the case label. The row
// with a null name ends the table and has to stay last.
const NbCore::LivePropertyInfo kDocumentMembers[] = {
    {"additionalMetadata", MemberID("addm"), kDocRW, "Array"},
    {"allowDrags", MemberID("alwd"), kDocRW, "Boolean"},
    {"bottomNavbar", MemberID("bnvb"), kDocRW, "Navbar"},
    {"browserMode", MemberID("brwm"), kDocRW, "String"},
    {"contentPaneMode", MemberID("ctpm"), kDocRW, "String"},
    {"context", MemberID("ctxt"), kDocRO, "Thumbnail"},
    {"displayInspectorView", MemberID("dsiv"), kDocRW, "Boolean"},
    {"displayPivotView", MemberID("dspv"), 0x100e2, "Boolean"},
    {"groupedSelections", MemberID("gsel"), kDocRO, "Array"},
    {"height", MemberID("wnht"), kDocRW, "Number"},
    {"hwnd", MemberID("hwnd"), kDocRO, "Number"},
    {"id", MemberID("id  "), kDocRO, "Number"},
    {"jsFuncs", MemberID("jfun"), kDocRW, "Object"},
    {"maximized", MemberID("maxm"), kDocRO, "Boolean"},
    {"minimized", MemberID("minm"), kDocRO, "Boolean"},
    {"navbars", MemberID("nvbr"), kDocRO, "Object"},
    {"noItems", MemberID("nitm"), kDocRW, "String"},
    {"owner", MemberID("ownr"), kDocRW, "String"},
    {"palettes", MemberID("plts"), kDocRO, "Array"},
    {"position", MemberID("posi"), kDocRW, "Object"},
    {"presentationMode", MemberID("pmod"), kDocRO, "String"},
    {"presentationPath", MemberID("ppat"), kDocRW, "String"},
    {"previewLooping", MemberID("prlp"), kDocRO, "Boolean"},
    {"root", MemberID("root"), 0x100e1, "Favorites"},
    {"selections", MemberID("sels"), kDocRO, "Array"},
    {"selectionLength", MemberID("slen"), kDocRO, "Number"},
    {"selectionsLength", MemberID("ssln"), kDocRO, "Number"},
    {"sorts", MemberID("sort"), kDocRW, "Array"},
    {"showThumbnailName", MemberID("shtn"), kDocRW, "Boolean"},
    {"status", MemberID("stat"), kDocRW, "String"},
    {"stacks", MemberID("stac"), kDocRO, "Array"},
    {"thumbnail", MemberID("thmb"), kDocRW, "Thumbnail"},
    {"thumbnailViewMode", MemberID("mode"), kDocRW, "String"},
    {"topNavbar", MemberID("tnvb"), kDocRW, "Navbar"},
    {"updateMenuEnabled", MemberID("umen"), 0x100e1, "Boolean"},
    {"visible", MemberID("visb"), kDocRW, "Boolean"},
    {"visibleThumbnails", MemberID("cels"), kDocRO, "Array"},
    {"visibleThumbnailsLength", MemberID("celL"), kDocRO, "Number"},
    {"visitUrl", MemberID("vUrl"), kDocRW, "Function"},
    {"width", MemberID("wnwd"), kDocRW, "Number"},
    {"workspace", MemberID("wksp"), kDocRO, "Object"},
    {"addThumbnail", MemberID("addt"), 0x100e5, "undefined"},
    {"bringToFront", MemberID("brtf"), kDocMethod, "undefined"},
    {"center", MemberID("cntr"), kDocMethod, "undefined"},
    {"chooseMenuItem", MemberID("cmi "), kDocMethod, "undefined"},
    {"close", MemberID("clse"), kDocMethod, "undefined"},
    {"deselect", MemberID("dslc"), kDocMethod, "undefined"},
    {"deselectAll", MemberID("dsla"), kDocMethod, "undefined"},
    {"execJS", MemberID("exjs"), kDocMethod, "undefined"},
    {"getSelection", MemberID("Gsel"), kDocMethod, "String"},
    {"maximize", MemberID("maxf"), kDocMethod, "undefined"},
    {"minimize", MemberID("minf"), kDocMethod, "undefined"},
    {"normalize", MemberID("norm"), kDocMethod, "undefined"},
    {"flushStackProperties", MemberID("fspt"), kDocMethod, "undefined"},
    {"print", MemberID("prnt"), kDocMethod, "Boolean"},
    {"refresh", MemberID("reef"), kDocMethod, "undefined"},
    {"resetToDefaultWorkspace", MemberID("rsws"), kDocMethod, "undefined"},
    {"restore", MemberID("rstr"), kDocMethod, "undefined"},
    {"select", MemberID("slct"), kDocMethod, "undefined"},
    {"selectAll", MemberID("slca"), kDocMethod, "undefined"},
    {"setPresentationMode", MemberID("spmd"), kDocMethod, "undefined,mode:String,path:String"},
    {"setWorkspace", MemberID("swsp"), kDocMethod, "Boolean"},
    {"reveal", MemberID("revl"), kDocMethod, "undefined"},
    {"==", kEqualityID, 0x100e5, "Boolean,document:Document"},
    {nullptr, 0, 0, nullptr},
};

// The table belongs to the collection and not to a single document; the KelvraDomDocuments
// constructor wires it in. As above, the null row must stay last.
const NbCore::LivePropertyInfo kDocumentsMembers[] = {
    {"get", MemberID("get "), 0x65, "Document"},
    {"set", MemberID("set "), 0x65, "Document"},
    {"remove", MemberID("remv"), 0x65, "Document"},
    {nullptr, 0, 0, nullptr},
};


/// Whether the application has the document open under that id.
bool IsOpen(const BrowserDocument* document, int32_t id) {
  // The pointer may refer to a document that has been destroyed, so it is only compared with the
  // application's children and not dereferenced until a child matches.
  Tarvo::CApplication* app = Tarvo::CApplication::Get();
  if (!document || !app) {
    return false;
  }
  for (unsigned long i = 0; i < app->ChildCount(); ++i) {
    if (app->ChildAt(i) == document) {
      // The address alone is not enough, because a new document can be allocated where a closed
      // one used to be. The number tells the two apart: a wrapper holding number 3 does not match
      // a newcomer numbered 4 at the same address.
      return document->GetDocumentNumber() == id;
    }
  }
  return false;
}

/// Reports code with the class name to the current engine (a refusal of
/// initialize, which itself answers 0).
void ReportToEngine(int32_t code, const String& className) {
  // Without a current engine the error is dropped, since there is nobody to hand it to.
  NbCore::Error error;
  error.push(code, className, nullptr, true);
  if (RiReravi::Engine* engine = RiReravi::Engine::getCurrent()) {
    engine->reportError(error);
  }
}

/// The value's path for a new window: a File's or Folder's "fsName", a
/// Thumbnail's "spec", else its text.
CString PathOf(const Variant& value) {
  // The properties are tried in order and the first one that is defined wins, so an object with
  // both uses "fsName". An object with neither goes on to the file check and then to its plain
  // text.
  RiReravi::Engine* engine = RiReravi::Engine::getCurrent();
  if (engine && value.isObject()) {
    for (const char* name : {"fsName", "spec"}) {
      Variant found;
      if (engine->getProperty(value, Variant(String(name)), found, 0) && !found.isUndefined()) {
        return VariantToCString(found);
      }
    }
  }
  if (value.getType() == Variant::kFile) {
    return ToCString(value.getFilePath());
  }
  return VariantToCString(value);
}

// A null document is ignored. The document is made current and selected within the application
// before the process itself is brought forward. The force flag is handed to the process call:
// bringToFront passes true, while opening a document or making it current passes false.
void MakeFront(BrowserDocument* document, bool force) {
  Tarvo::CApplication* app = Tarvo::CApplication::Get();
  if (!app || !document) {
    return;
  }
  app->SetCurrentDocument(document);
  app->SelectDocument(document);
  if (Tarvo::CProcess* process = Tarvo::CProcess::Get()) {
    process->MakeFrontProcess(force);
  }
}

// Keeps the order of the nodes. An empty list gives an empty array and not an undefined value, so
// scripts can read its length without a check.
Variant ThumbnailsOf(const KelvraCore::NodeList& nodes) {
  NbCore::Array items;
  for (const KelvraCore::KelvraNodeRef& node : nodes) {
    AppendThumbnail(items, node);
  }
  Variant out;
  out.setArray(items);
  return out;
}

/// The extension of the node's file in lower case, "" without one.
std::string LowerExtension(const KelvraCore::KelvraNodeRef& node) {
  // The node must not be null; getSelection skips null nodes before it calls this. Only the part
  // after the last dot counts: "photo.JPG" gives "jpg" and "a.tar.gz" gives "gz", while "notes."
  // gives "". A leading dot counts too, so ".profile" gives "profile".
  const std::string name = node->GetName().UTF8String();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot + 1 == name.size()) {
    return {};
  }
  std::string ext = name.substr(dot + 1);
  // The parameter is unsigned char because std::tolower is undefined for negative values, which
  // bytes of non-ASCII UTF-8 names would be where char is signed.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// Strips the end in place, then skips the leading blanks. Blanks inside the text stay, and a text
// of blanks only is already empty after the first loop.
std::string Trimmed(std::string text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && blank(text.back())) {
    text.pop_back();
  }
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) {
    ++start;
  }
  return text.substr(start);
}

} // namespace

// Accepts null, which gives a wrapper without a document until initialize attaches one.
KelvraDomDocument::KelvraDomDocument(BrowserDocument* document) : ScriptClass("Document", kDocumentMembers) {
  Attach(document);
}

KelvraDomDocument::~KelvraDomDocument() = default;

// Stores the pointer together with the document's number, and the two must always change together
// because IsOpen checks both. The wrapper does not own the document. With null the number becomes
// -1.
void KelvraDomDocument::Attach(BrowserDocument* document) {
  fDocument = document;
  fDocumentID = document ? document->GetDocumentNumber() : -1;
}

// Checks again on every call and gives null once the document has closed. Callers should ask here
// each time and not keep the pointer across script calls.
BrowserDocument* KelvraDomDocument::GetDocument() const {
  return IsOpen(fDocument, fDocumentID) ? fDocument : nullptr;
}

bool KelvraDomDocument::IsOpenDocument(const BrowserDocument* document, int32_t number) {
  return IsOpen(document, number);
}

// Prefers the document's own pane and falls back to the pane of the window's node adapter. The
// answer is null when the document, the window or the adapter is missing.
KelvraUI::BrowserPane* KelvraDomDocument::ContentPane(BrowserDocument* document) {
  if (!document) {
    return nullptr;
  }
  if (KelvraUI::BrowserPane* pane = document->GetContentPane()) {
    return pane;
  }
  BrowserWindow* window = document->GetWindow();
  BrowserNodeAdapter* adapter = window ? window->GetNodeAdapter() : nullptr;
  return adapter ? adapter->GetBrowserPane() : nullptr;
}

// Runs for "new Document(path)" and takes exactly one argument. Every way out returns 0, so a
// failure reaches the script only through ReportToEngine. In that case Attach is not called and
// the wrapper keeps what it had.
int32_t KelvraDomDocument::initialize(const NbCore::Array& arguments, NbCore::Error*) {
  if (arguments.length() != 1) {
    ReportToEngine(kScriptBadArguments, getClassName());
    return 0;
  }
  CString path = PathOf(arguments[0]);
  // An argument that yields no path opens the desktop and is not treated as an error.
  if (path.IsEmpty()) {
    path = CString("kelvra:desktop");
  }
  // A scheme a script registered as a browse scheme opens through the
  // script browse-scheme handler: none can be registered yet.
  KelvraUI::PApplication* app = AppServices().Application();
  BrowserDocument* opened = nullptr;
  if (app) {
    opened = KelvraUI::AsBrowserDocument(app->NewBrowserDocument(path, true));
  }
  if (!opened) {
    ReportToEngine(kScriptFailed, getClassName());
    return 0;
  }
  // Attach comes only after the null check, so a failed open cannot replace the attached document.
  Attach(opened);
  MakeFront(opened, false);
  return 0;
}

// Two separate wrappers are equal when both documents are still open and carry the same number.
// Once its document has closed, a wrapper equals nothing, not even itself.
bool KelvraDomDocument::operator==(const NbCore::LiveObject& other) const {
  const auto* document = dynamic_cast<const KelvraDomDocument*>(&other);
  return document && GetDocument() && document->GetDocument() && fDocumentID == document->fDocumentID;
}

// The document must still be open here, because the pointer from GetDocument is used at once.
// Returning 0 with result untouched is the usual answer when a property has no value, for instance
// when there is no window; error codes are kept for a few cases.
int32_t KelvraDomDocument::GetMember(uint32_t id, Variant& result) {
  BrowserDocument* document = GetDocument();
  BrowserWindow* window = document->GetWindow();
  BrowserNodeAdapter* adapter = window ? window->GetNodeAdapter() : nullptr;
  switch (id) {
  case MemberID("alwd"):
    result.setBool(document->GetAllowDrag());
    return 0;
  // Both names read the same panel, so displayPivotView and displayInspectorView always agree.
  case MemberID("dsiv"):
  case MemberID("dspv"):
    result.setBool(window != nullptr && window->SidePanels().IsPanelShown(CString(kInspectorPanel)));
    return 0;
  case MemberID("tnvb"):
  case MemberID("bnvb"):
    // The bars of the file-system mode; the web mode has none.
    if (window && window->GetContentMode() == KelvraUI::kContentThumbnails) {
      // Position 1 is the top bar and 2 the bottom one; the "navbars" case below uses the same
      // numbers.
      if (NbCore::LiveObject* bar = document->GetNavbar(id == MemberID("tnvb") ? 1 : 2)) {
        result.setLiveObject(bar);
      }
    }
    return 0;
  // Builds a nested object of the form {filesystem: {top, bottom}, web: {top, bottom}}. Unlike
  // topNavbar and bottomNavbar, it does not look at the current content mode.
  case MemberID("nvbr"): {
    RiReravi::Engine* engine = GetScriptEngine();
    if (!engine) {
      return 0;
    }
    // A refused createObject leaves by exception here, while the other cases return kScriptFailed.
    // The first two objects are made before result is assigned, so a throw from them leaves result
    // as it was.
    auto newObject = [engine]() {
      Variant object(0, String("Object"), nullptr);
      if (!engine->createObject(object, 1)) {
        throw NbCore::Error(NbCore::kErrFailed);
      }
      return object;
    };
    Variant filesystem = newObject();
    for (int32_t position : {1, 2}) {
      Variant bar;
      if (NbCore::LiveObject* made = document->GetNavbar(position)) {
        bar.setLiveObject(made);
      }
      // The property is written even when no bar exists, so the script finds both "top" and
      // "bottom" with an empty value where a bar is missing.
      engine->putProperty(filesystem, Variant(String(position == 1 ? "top" : "bottom")), bar, 0);
    }
    Variant web = newObject();
    engine->putProperty(web, Variant(String("top")), Variant(), 0);
    engine->putProperty(web, Variant(String("bottom")), Variant(), 0);
    result = newObject();
    engine->putProperty(result, Variant(String("filesystem")), filesystem, 0);
    engine->putProperty(result, Variant(String("web")), web, 0);
    return 0;
  }
  case MemberID("plts"): {
    NbCore::Array palettes;
    if (KelvraUI::PBrowserTabHub* hub = window ? window->GetTabHub() : nullptr) {
      for (unsigned long i = 0; i < hub->PanelCount(); ++i) {
        // The hub can hold other kinds of panel; those fail the cast and are left out, so an index
        // in this array need not equal the panel's index in the hub.
        if (auto* panel = dynamic_cast<KelvraUI::PBrowserTabPanel*>(hub->GetPanel(i))) {
          TabbedPalette* palette = TabbedPalette::ForPanel(document, panel);
          Variant item;
          item.setLiveObject(palette);
          // Gives up the local reference from ForPanel. It has to come after setLiveObject, so
          // that the palette is already in the Variant when this reference goes.
          palette->release();
          palettes.append(item);
        }
      }
    }
    result.setArray(palettes);
    return 0;
  }
  case MemberID("brwm"):
    if (window) {
      // Every display mode other than compact reads as "full".
      result.setString(String(window->GetDisplayMode() == KelvraUI::kDisplayCompact ? "compact" : "full"));
    }
    return 0;
  case MemberID("ctpm"):
    if (window && window->GetContentMode() == KelvraUI::kContentThumbnails) {
      result.setString(String("filesystem"));
    } else if (window && window->GetContentMode() == KelvraUI::kContentWeb) {
      result.setString(String("web"));
    }
    return 0;
  // Both values come from one size: y answers height and x answers width.
  case MemberID("wnht"):
  case MemberID("wnwd"):
    if (window) {
      const Tarvo::CPointL size = window->GetBoundsSize();
      result.setInteger(id == MemberID("wnht") ? size.y : size.x);
    }
    return 0;
  case MemberID("hwnd"):
    return 0;
  case MemberID("id  "):
    result.setInteger(document->GetDocumentNumber());
    return 0;
  case MemberID("jfun"):
    result.setInteger(0);
    return 0;
  case MemberID("maxm"):
    if (window) {
      result.setBool(window->IsZoomed());
    }
    return 0;
  case MemberID("minm"):
    if (window) {
      result.setBool(window->IsMinimized());
    }
    return 0;
  case MemberID("nitm"):
    result.setString(ToNbString(document->GetNoItemsMessage()));
    return 0;
  case MemberID("ownr"):
    result.setString(ToNbString(document->GetOwner()));
    return 0;
  // Reads the left and top of the window's global frame. A missing window gives no value, while a
  // missing engine is an error, because without one the object cannot be built.
  case MemberID("posi"): {
    if (!window) {
      return 0;
    }
    RiReravi::Engine* engine = GetScriptEngine();
    if (!engine) {
      return kScriptFailed;
    }
    Variant position(0, String("Object"), nullptr);
    if (!engine->createObject(position, 1)) {
      return kScriptFailed;
    }
    Tarvo::CRectL frame;
    window->GetGlobalFrame(frame);
    engine->putProperty(position, Variant(String("x")), Variant(static_cast<double>(frame.left)), 0);
    engine->putProperty(position, Variant(String("y")), Variant(static_cast<double>(frame.top)), 0);
    result = position;
    return 0;
  }
  // Without a window the mode is taken as 0 and reads "unknown". The words "browser" and "HTML"
  // are those setPresentationMode accepts; contentPaneMode says "filesystem" and "web" for its
  // modes.
  case MemberID("pmod"): {
    const int32_t mode = window ? window->GetContentMode() : 0;
    result.setString(String(mode == 1 ? "browser" : mode == 2 ? "HTML" : "unknown"));
    return 0;
  }
  // Has a value only in thumbnail mode and when the document has a leaf node; otherwise result
  // stays unset.
  case MemberID("ppat"):
    if (window && window->GetContentMode() == KelvraUI::kContentThumbnails) {
      if (KelvraCore::KelvraNodeRef leaf = document->GetLeaf()) {
        result.setString(ToNbString(leaf->GetFilePath()));
      }
    }
    return 0;
  case MemberID("prlp"):
  case MemberID("umen"):
    result.setBool(true);
    return 0;
  case MemberID("sels"):
    // Without an adapter the script still gets an array, an empty one, which agrees with the
    // length of 0 reported below.
    result = adapter ? ThumbnailsOf(adapter->GetSelection(false)) : ThumbnailsOf({});
    return 0;
  // Two names for the same count. The adapter supplies the number directly, so no thumbnail
  // objects are created for it.
  case MemberID("slen"):
  case MemberID("ssln"):
    result.setInteger(adapter ? adapter->GetSelectionCount() : 0);
    return 0;
  case MemberID("shtn"):
    result.setBool(document->GetShowNames());
    return 0;
  case MemberID("thmb"):
    // The window is tested first, so the leaf is not asked for when there is no window.
    if (KelvraCore::KelvraNodeRef leaf = window ? document->GetLeaf() : KelvraCore::KelvraNodeRef()) {
      SetNewThumbnail(result, leaf);
    }
    return 0;
  case MemberID("mode"): {
    // The position in this list is the view mode number, so mode 1 reads "details". PutMember has
    // its own copy of the list, and the two must keep the same order or a value read back would
    // set another mode.
    static const char* const kModes[] = {"thumbnails", "details", "list"};
    const int32_t mode = document->GetViewMode();
    if (mode >= 0 && mode <= 2) {
      result.setString(String(kModes[mode]));
    }
    return 0;
  }
  case MemberID("visb"):
    if (window) {
      // A window counts as visible only when it is neither minimized nor collapsed.
      result.setBool(!window->IsMinimized() && !window->IsCollapsed());
    }
    return 0;
  case MemberID("cels"):
  case MemberID("celL"): {
    KelvraCore::NodeList nodes;
    // Testing the adapter also covers the window, because an adapter is only obtained from a
    // window that exists. Outside thumbnail mode the list stays empty, which gives an empty array
    // or a length of 0.
    if (adapter && window->GetContentMode() == KelvraUI::kContentThumbnails) {
      adapter->GetAllNodes(nodes);
    }
    if (id == MemberID("cels")) {
      result = ThumbnailsOf(nodes);
    } else {
      result.setInteger(static_cast<int32_t>(nodes.size()));
    }
    return 0;
  }
  // Hands back the value last stored by PutMember; it is not called here.
  case MemberID("vUrl"):
    result = fVisitUrl;
    return 0;
  case MemberID("ctxt"):
    if (KelvraCore::KelvraNodeRef node = adapter ? adapter->GetFocusNode() : KelvraCore::KelvraNodeRef()) {
      SetNewThumbnail(result, node);
    }
    return 0;
  // Gives an array of arrays, one per selection group. Two groups holding two nodes and one node
  // come out as [[a, b], [c]].
  case MemberID("gsel"): {
    NbCore::Array groups;
    if (adapter) {
      std::list<KelvraCore::NodeList> selected;
      adapter->GetSelectionGroups(selected);
      for (const KelvraCore::NodeList& group : selected) {
        AppendVariant(groups, ThumbnailsOf(group));
      }
    }
    result.setArray(groups);
    return 0;
  }
  // The array has at most one entry, for the adapter's current criterion, and is empty without an
  // adapter or engine. PutMember accepts the same shape but reads only "name" and "reverse", so
  // "type" is informative.
  case MemberID("sort"): {
    NbCore::Array sorts;
    RiReravi::Engine* engine = GetScriptEngine();
    if (adapter && engine) {
      Variant sort(0, String("Object"), nullptr);
      if (!engine->createObject(sort, 1)) {
        return kScriptFailed;
      }
      const KelvraUI::SortCriterion& criterion = adapter->GetSortCriterion();
      engine->putProperty(sort, Variant(String("type")), Variant(ToNbString(criterion.valueType)), 0);
      engine->putProperty(sort, Variant(String("name")), Variant(ToNbString(criterion.key)), 0);
      engine->putProperty(sort, Variant(String("reverse")), Variant(adapter->IsSortReversed()), 0);
      AppendVariant(sorts, sort);
    }
    result.setArray(sorts);
    return 0;
  }
  case MemberID("stat"):
    if (Tarvo::CStaticText* text = window ? window->GetStatusTextView() : nullptr) {
      result.setString(ToNbString(text->Text()));
    }
    return 0;
  case MemberID("wksp"): {
    // Here a missing window is an error, unlike in most of the other cases.
    if (!window) {
      return kScriptGone;
    }
    const CString name = window->WorkspaceState().GetWorkspaceName();
    // For this reserved name no object is built and the property has no value.
    if (name == CString("!!Last")) {
      return 0;
    }
    RiReravi::Engine* engine = GetScriptEngine();
    if (!engine) {
      return kScriptFailed;
    }
    Variant workspace(0, String("Object"), nullptr);
    if (!engine->createObject(workspace, 1)) {
      return kScriptFailed;
    }
    // Both start as the window's own workspace name, which is the result for a workspace that
    // matches no built-in one: its id and name are then the same text.
    CString word = name;
    CString display = name;
    // Looks for a built-in workspace with this display name. On a match "id" becomes the fixed
    // word for that key while "name" stays the display name. The bound of 8 must not exceed the
    // length of kBuiltInWorkspaceWords, which is indexed with the same key.
    for (int32_t key = 0; key < 8; ++key) {
      const KelvraUI::BrowserWorkspace builtIn(key);
      if (builtIn.GetDisplayName() == name) {
        word = CString(kBuiltInWorkspaceWords[key]);
        display = builtIn.GetDisplayName();
        break;
      }
    }
    engine->putProperty(workspace, Variant(String("id")), Variant(ToNbString(word)), 0);
    engine->putProperty(workspace, Variant(String("name")), Variant(ToNbString(display)), 0);
    result = workspace;
    return 0;
  }
  case MemberID("root"):
    // Each read creates a new DocRoot over the one shared PlacesModel, so two reads give different
    // objects that show the same data.
    SetNewObject(result, new DocRoot(KelvraUI::PlacesModel::Instance()));
    return 0;
  case MemberID("stac"):
    KelvraDomStack::StacksOf(document, result);
    return 0;
  default:
    return kNotServed;
  }
}

// As in GetMember, the document must be open. A return of 0 does not prove that anything changed:
// several cases quietly ignore the value when there is no window or the mode does not fit.
int32_t KelvraDomDocument::PutMember(uint32_t id, const Variant& value) {
  BrowserDocument* document = GetDocument();
  BrowserWindow* window = document->GetWindow();
  switch (id) {
  case MemberID("alwd"):
    document->SetAllowDrag(value.getBool());
    return 0;
  case MemberID("dsiv"):
  case MemberID("dspv"): {
    // In compact mode the request is ignored and not remembered for the return to full mode.
    if (!window || window->GetDisplayMode() == KelvraUI::kDisplayCompact) {
      return 0;
    }
    const bool show = value.getBool();
    // ShowPanel is called only for a real change, so assigning the current value again does
    // nothing.
    if (show != window->SidePanels().IsPanelShown(CString(kInspectorPanel))) {
      window->SidePanels().ShowPanel(CString(kInspectorPanel), show);
    }
    return 0;
  }
  case MemberID("brwm"): {
    if (!window) {
      return 0;
    }
    const bool compact = window->GetDisplayMode() == KelvraUI::kDisplayCompact;
    const String text = value.toString();
    // The document offers a toggle and no setter, so the current mode has to be compared first.
    // Without that, assigning "full" to a window already in full mode would switch it to compact.
    // Other words are ignored.
    if ((text == String("full") && compact) || (text == String("compact") && !compact)) {
      document->ToggleCompactMode();
    }
    return 0;
  }
  // The comparison is exact, so "Web" has no effect, and an unknown word is ignored without an
  // error.
  case MemberID("ctpm"): {
    const String text = value.toString();
    if (window && text == String("filesystem")) {
      window->SetContentMode(KelvraUI::kContentThumbnails);
    } else if (window && text == String("web")) {
      window->SetContentMode(KelvraUI::kContentWeb);
    }
    return 0;
  }
  case MemberID("wnht"):
  case MemberID("wnwd"): {
    if (!window) {
      return 0;
    }
    Tarvo::CRectL displays;
    window->GetMaxIntersectingScreenBounds(displays);
    const Tarvo::CPointL size = window->GetBoundsSize();
    // Only one side changes and the other keeps its current size. The wanted value is capped by
    // the screen rectangle: with bottom at 1080, a height of 5000 becomes 1080 and a height of 700
    // stays 700.
    const uint32_t wanted = value.getUnsigned();
    if (id == MemberID("wnht")) {
      window->Size(size.x, static_cast<long>(std::min(wanted, static_cast<uint32_t>(displays.bottom))));
    } else {
      window->Size(static_cast<long>(std::min(wanted, static_cast<uint32_t>(displays.right))), size.y);
    }
    return 0;
  }
  case MemberID("jfun"):
    return value.isObject() ? 0 : kScriptWrongType;
  case MemberID("nitm"):
    document->SetNoItemsMessage(VariantToCString(value));
    return 0;
  case MemberID("ownr"):
    document->SetOwner(VariantToCString(value));
    // The title is refreshed after the new owner is stored, so it is built from the new state. A
    // document without a controller just keeps the owner.
    if (KelvraUI::BrowserController* controller = document->GetController()) {
      controller->UpdateWindowTitle();
    }
    return 0;
  case MemberID("posi"): {
    if (!value.isObject()) {
      return kScriptWrongType;
    }
    RiReravi::Engine* engine = GetScriptEngine();
    if (!engine) {
      return kScriptFailed;
    }
    Variant x;
    Variant y;
    // Both coordinates are required and checked before the window is touched, so an object with
    // only x returns an error and moves nothing.
    if (!engine->getProperty(value, Variant(String("x")), x, 0) || x.isUndefined() ||
        !engine->getProperty(value, Variant(String("y")), y, 0) || y.isUndefined()) {
      return kScriptBadValue;
    }
    if (window) {
      // A zoomed or minimized window goes back to its normal state first, so that the move applies
      // to the normal frame.
      if (window->IsZoomed() || window->IsMinimized()) {
        window->Normalize();
      }
      window->MoveFrame(Tarvo::CPointL(x.getInteger(), y.getInteger()));
    }
    return 0;
  }
  case MemberID("ppat"): {
    if (window && window->GetContentMode() == KelvraUI::kContentThumbnails) {
      // The value is turned into text first, so it is always looked up as a path. If that finds no
      // node the document goes to the desktop, unlike an assignment to "thumbnail", which then
      // stays where it is.
      KelvraCore::KelvraNodeRef node = VariantToNode(Variant(ToNbString(VariantToCString(value))));
      if (!node) {
        node = KelvraCore::KelvraNode::GetNode(CString("kelvra:special:desktop"));
      }
      if (node) {
        document->NavigateTo(node, false);
      }
    }
    return 0;
  }
  case MemberID("shtn"): {
    bool on = value.getBool();
    // Assigning undefined means "use the stored preference". If the preferences are unavailable,
    // or the read leaves the variable alone, the names are switched off.
    if (value.isUndefined()) {
      bool stored = false;
      if (KelvraUI::PPreferences* prefs = KelvraUI::GetPreferences()) {
        prefs->GetBool(CString("ShowName"), stored);
      }
      on = stored;
    }
    if (on != document->GetShowNames()) {
      document->SetShowNames(on);
    }
    return 0;
  }
  case MemberID("thmb"):
    if (KelvraCore::KelvraNodeRef node = VariantToNode(value)) {
      document->NavigateToNode(node);
    }
    return 0;
  case MemberID("mode"): {
    // Lower-cased first, so "Details" and "details" both set mode 1. A word not in the list is an
    // error here, unlike in browserMode and contentPaneMode.
    const std::string text = value.toString().toLower().encode();
    static const char* const kModes[] = {"thumbnails", "details", "list"};
    for (int32_t mode = 0; mode < 3; ++mode) {
      if (text == kModes[mode]) {
        document->SetViewMode(mode);
        return 0;
      }
    }
    return kScriptBadValue;
  }
  case MemberID("visb"):
    if (window) {
      // True calls Normalize whatever the window's state, so a maximized window also returns to
      // its normal size. False collapses the window and does not minimize it.
      if (value.getBool()) {
        window->Normalize();
      } else {
        window->Collapse();
      }
    }
    return 0;
  case MemberID("vUrl"):
    // Only objects are accepted, which includes functions; a refused value leaves the earlier one
    // in place.
    if (!value.isObject()) {
      return kScriptWrongType;
    }
    fVisitUrl = value;
    return 0;
  case MemberID("sort"): {
    BrowserNodeAdapter* adapter = window ? window->GetNodeAdapter() : nullptr;
    RiReravi::Engine* engine = GetScriptEngine();
    // This test precedes the check of the value, so without an adapter or engine even a value that
    // is not an array returns 0.
    if (!adapter || !engine) {
      return 0;
    }
    NbCore::Array items;
    if (!value.getArray(items)) {
      return kScriptBadValue;
    }
    // Only the first entry with both "name" and "reverse" is applied, since the adapter is given a
    // single criterion. In [{name: "a"}, {name: "b", reverse: true}] the first entry lacks
    // "reverse", so "b" is used. If no entry qualifies, the sort order stays as it was.
    for (uint32_t i = 0; i < items.length(); ++i) {
      Variant name;
      Variant reverse;
      if (items[i].isObject() && engine->getProperty(items[i], Variant(String("name")), name, 0) &&
          !name.isUndefined() && engine->getProperty(items[i], Variant(String("reverse")), reverse, 0) &&
          !reverse.isUndefined()) {
        adapter->SetSortCriterionByKey(VariantToCString(name), reverse.getBool(), false);
        return 0;
      }
    }
    return 0;
  }
  case MemberID("stat"):
    if (Tarvo::CStaticText* text = window ? window->GetStatusTextView() : nullptr) {
      text->SetText(VariantToCString(value), true);
    }
    return 0;
  default:
    return kNotServed;
  }
}

// The document must be open, as for the two methods above. Argument counts are checked case by
// case, and a method that sets no result returns undefined or whatever the caller put there.
int32_t KelvraDomDocument::CallMember(uint32_t id, const NbCore::Array& arguments, Variant& result) {
  BrowserDocument* document = GetDocument();
  BrowserWindow* window = document->GetWindow();
  BrowserNodeAdapter* adapter = window ? window->GetNodeAdapter() : nullptr;
  const uint32_t count = arguments.length();
  switch (id) {
  case MemberID("brtf"):
    MakeFront(document, true);
    return 0;
  case MemberID("cntr"): {
    if (!window) {
      return kScriptGone;
    }
    Tarvo::CRectL zoom;
    Tarvo::CRectL frame;
    window->GetZoomArea(zoom);
    window->GetGlobalFrame(frame);
    // Centres the frame by subtracting half its size from the middle of the zoom area; the size is
    // not changed. For an area from 0 to 1920 and a frame 800 wide, left is 0 + 960 - 400 = 560.
    // Adding zoom.left and zoom.top keeps this right for a screen that does not start at 0.
    const int32_t left = zoom.left + (zoom.right - zoom.left) / 2 - (frame.right - frame.left) / 2;
    const int32_t top = zoom.top + (zoom.bottom - zoom.top) / 2 - (frame.bottom - frame.top) / 2;
    window->MoveFrame(Tarvo::CPointL(left, top));
    return 0;
  }
  case MemberID("addt"): {
    if (count != 1) {
      return kScriptBadArguments;
    }
    const boost::shared_ptr<KelvraCore::KelvraNode> node = VariantToNode(arguments[0]);
    if (!node) {
      return kScriptBadValue;
    }
    // The view is refreshed only if the adapter reports that it added a cell. If it did not, the
    // call still returns 0.
    if (window && adapter && adapter->AddNodeCell(node, false)) {
      window->UpdateContentView(false);
    }
    return 0;
  }
  case MemberID("clse"):
    if (count != 0) {
      return kScriptBadArguments;
    }
    // Only marks the document as closing; it is not destroyed inside this call, which is still
    // running on it.
    document->SetClosing(true);
    return 0;
  case MemberID("dslc"):
  case MemberID("slct"):
  case MemberID("revl"): {
    // The answer is set to false in advance, so select and deselect have a result on each early
    // return below. reveal has no result.
    if (id != MemberID("revl")) {
      result.setBool(false);
    }
    ThumbnailBase* thumbnail = nullptr;
    // The count is tested first, so arguments[0] is read only when it exists. Past this line the
    // thumbnail pointer has been filled in, though its node may still be missing.
    if (count != 1 || GetScriptArgument(arguments[0], thumbnail) != 0) {
      return kScriptBadArguments;
    }
    if (!adapter || !thumbnail->GetNode()) {
      return 0;
    }
    if (id == MemberID("revl")) {
      // reveal and select use the same adapter call and differ in the second flag, which is true
      // for select.
      adapter->RevealNode(thumbnail->GetNode(), false, false);
    } else if (id == MemberID("slct")) {
      result.setBool(adapter->RevealNode(thumbnail->GetNode(), true, false));
    } else {
      result.setBool(adapter->DeselectNode(thumbnail->GetNode()));
    }
    return 0;
  }
  case MemberID("dsla"):
  case MemberID("slca"):
    if (count != 0) {
      return kScriptBadArguments;
    }
    if (adapter) {
      if (id == MemberID("slca")) {
        adapter->SelectAll(2, false);
      } else {
        adapter->SelectNone(2, false);
      }
    }
    return 0;
  case MemberID("exjs"):
  case MemberID("prnt"):
    return -36;
  // Returns an array of thumbnails chosen by an optional filter: no filter keeps every node, "*"
  // keeps everything except containers, and a comma-separated list of extensions keeps the files
  // that match.
  case MemberID("Gsel"): {
    std::string filter = count > 0 ? Trimmed(VariantToCString(arguments[0]).UTF8String()) : std::string();
    const bool anyFile = filter == "*";
    if (!filter.empty() && !anyFile) {
      // The closing comma lets the last extension be found in the same way as the others, as
      // "ext,". The filter " JPG,png " is trimmed, extended and lower-cased to "jpg,png,", which
      // contains "png," for "a.PNG" but not "gif,".
      filter += ",";
    }
    std::transform(filter.begin(), filter.end(), filter.begin(), [](unsigned char c) { return std::tolower(c); });
    KelvraCore::NodeList nodes;
    if (adapter) {
      nodes = adapter->GetSelection(false);
      // With nothing selected all nodes are considered, unlike the "selections" property, which is
      // then empty. The fallback comes before filtering, so a selection without a match gives an
      // empty array and not the matches from the whole folder.
      if (nodes.empty()) {
        adapter->GetAllNodes(nodes);
      }
    }
    KelvraCore::NodeList kept;
    for (const KelvraCore::KelvraNodeRef& node : nodes) {
      if (!node) {
        continue;
      }
      if (anyFile) {
        if (!node->IsContainer()) {
          kept.push_back(node);
        }
        continue;
      }
      if (filter.empty()) {
        kept.push_back(node);
        continue;
      }
      const std::string ext = LowerExtension(node);
      // The empty test is needed: a node without an extension would otherwise search for ",",
      // which every extension filter contains.
      if (!ext.empty() && filter.find(ext + ",") != std::string::npos) {
        kept.push_back(node);
      }
    }
    result = ThumbnailsOf(kept);
    return 0;
  }
  // normalize and restore do the same thing; both end in the last branch.
  case MemberID("maxf"):
  case MemberID("minf"):
  case MemberID("norm"):
  case MemberID("rstr"):
    if (count != 0) {
      return kScriptBadArguments;
    }
    if (window) {
      if (id == MemberID("maxf")) {
        window->Maximize();
      } else if (id == MemberID("minf")) {
        window->Minimize();
      } else {
        window->Normalize();
      }
    }
    return 0;
  case MemberID("fspt"):
    // Asks for the document's own content pane, not the fallback that ContentPane would supply.
    if (adapter && document->GetContentPane()) {
      adapter->SaveDirinfo(false);
    }
    return 0;
  case MemberID("spmd"): {
    if (count == 0) {
      return kScriptBadArguments;
    }
    if (!window) {
      return -29;
    }
    const String mode = arguments[0].toString();
    // The path is optional. The mode is set first and the path is then opened according to the
    // mode the window really has, so an unknown mode word keeps the current mode and still
    // navigates.
    const CString path = count > 1 ? VariantToCString(arguments[1]) : CString();
    if (mode == String("browser")) {
      window->SetContentMode(KelvraUI::kContentThumbnails);
    } else if (mode == String("HTML")) {
      window->SetContentMode(KelvraUI::kContentWeb);
    }
    // In thumbnail mode a path that leads to no node opens the desktop. In web mode there is no
    // such fallback: with an empty or unknown path the document stays where it is.
    if (window->GetContentMode() == KelvraUI::kContentThumbnails) {
      KelvraCore::KelvraNodeRef node = VariantToNode(Variant(ToNbString(path)));
      if (!node) {
        node = KelvraCore::KelvraNode::GetNode(CString("kelvra:special:desktop"));
      }
      if (node) {
        document->NavigateTo(node, false);
      }
    } else if (window->GetContentMode() == KelvraUI::kContentWeb && path.NotEmpty()) {
      if (KelvraCore::KelvraNodeRef node = KelvraCore::KelvraNode::GetNode(path)) {
        document->NavigateTo(node, false);
      }
    }
    return 0;
  }
  case kEqualityID: {
    NbCore::LiveObject* other = arguments[0].getLiveObject();
    // Uses the operator above, so a value that is no live object, or one of another class,
    // compares as false and raises no error.
    result.setBool(other && *this == *other);
    return 0;
  }
  default:
    return kNotServed;
  }
}

// The collection ---------------------------------------------------------------------------

KelvraDomDocuments::KelvraDomDocuments()
    : NbCore::LiveCollection(String("app.documents"), 0, true), fManager(kDocumentsMembers) {
  // Set in the body because the base class is constructed before fManager; by now the member
  // exists and can be pointed to.
  fProperties = &fManager;
}

namespace {

/// The application's browser documents that are still open, in order (the
/// application's list may still name a document whose window closed).
std::vector<BrowserDocument*> OpenDocuments() {
  // Starts from the application's list, which fixes the order, and keeps only the documents that
  // are also children of the framework application. The break means a listed document is added
  // once for its entry. If either application object is missing the result is empty.
  std::vector<BrowserDocument*> open;
  if (KelvraUI::PApplication* app = AppServices().Application()) {
    for (KelvraUI::ShellDocument* handle : app->BrowserDocuments()) {
      auto* document = KelvraUI::AsBrowserDocument(handle);
      Tarvo::CApplication* framework = Tarvo::CApplication::Get();
      for (unsigned long i = 0; framework && i < framework->ChildCount(); ++i) {
        if (framework->ChildAt(i) == document) {
          open.push_back(document);
          break;
        }
      }
    }
  }
  return open;
}

} // namespace

int32_t KelvraDomDocuments::getLength(uint32_t& out) {
  // Counted afresh on each call, so a script that closes documents in a loop sees the length
  // shrink.
  out = static_cast<uint32_t>(OpenDocuments().size());
  return 0;
}

int32_t KelvraDomDocuments::getByIndex(uint32_t index, Variant& result) {
  // Cleared first, so an index out of range does not leave an old value behind.
  result.doErase();
  const std::vector<BrowserDocument*> open = OpenDocuments();
  if (index >= open.size()) {
    return kScriptIndexRange;
  }
  // Each access makes a new wrapper, so app.documents[0] read twice gives two objects; the "=="
  // member is what matches them.
  SetNewObject(result, new KelvraDomDocument(open[index]));
  return 0;
}

int32_t KelvraDomDocuments::call(uint32_t id, const NbCore::Array& arguments, Variant& result,
                                 NbCore::Error* error) {
  // Names the LiveObject version explicitly, so a call does not go through LiveCollection's
  // handling.
  return NbCore::LiveObject::call(id, arguments, result, error);
}

// Leaves result untouched when an application object is missing or no document is open, and still
// returns 0.
int32_t KelvraDomDocuments::GetCurrent(Variant& result) {
  Tarvo::CApplication* framework = Tarvo::CApplication::Get();
  KelvraUI::PApplication* app = AppServices().Application();
  if (!framework || !app) {
    return 0;
  }
  auto* document = dynamic_cast<BrowserDocument*>(framework->GetCurrentDocument());
  // Also reached when the current document is of another kind, because the cast then gives null.
  if (!document) {
    const std::vector<BrowserDocument*> open = OpenDocuments();
    if (!open.empty()) {
      document = open.front();
      // Reading the current document can therefore change state: the first open one becomes
      // current, but it is not brought to the front.
      framework->SetCurrentDocument(document);
    }
  }
  if (document) {
    SetNewObject(result, new KelvraDomDocument(document));
  }
  return 0;
}

// Ignores values that are not Document objects and wrappers whose document has closed, without
// reporting an error to the script.
void KelvraDomDocuments::MakeCurrent(const Variant& value) {
  auto* wrapper = dynamic_cast<KelvraDomDocument*>(value.getLiveObject());
  if (BrowserDocument* document = wrapper ? wrapper->GetDocument() : nullptr) {
    MakeFront(document, false);
  }
}

} // namespace KelvraScripting
