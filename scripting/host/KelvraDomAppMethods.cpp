//===- scripting/host/KelvraDomAppMethods.cpp - The methods of "app" ------===//
//
// The method rows of the application object: collections, files and
// caches, registrations, the application and its interface, timing. Each
// checks its argument count (20) and types (19) before it changes
// anything.
//
//===----------------------------------------------------------------------===//

#include "scripting/host/KelvraDomApp.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindowBroadcasts.h"
#include "application/panels/FoldersList.h"
#include "application/panels/KeywordFiles.h"
#include "application/panels/NodeTests.h"
#include "application/preview/CinemaShowDocument.h"
#include "application/shell/AboutBox.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/CompanionLauncher.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/SynchronizedWindows.h"
#include "common/FileSystemUtilities.h"
#include "common/ZFileSpec.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CoreSettings.h"
#include "core/services/KelvraController.h"
#include "core/services/Operator.h"
#include "core/services/RenditionHelpers.h"
#include "framework/files/CVolEntry.h"
#include "framework/support/CException.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/KelvraLog.h"
#include "framework/runtime/WaitAWhile.h"
#include "framework/views/CCursor.h"
#include "platform/win/PlatWin.h"
#include "scripting/host/BrowseSchemes.h"
#include "scripting/host/PivotPanels.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/host/ScriptThumbnail.h"
#include "scripting/host/ScriptingHost.h"
#include "scriptruntime/engine/Engine.h"

namespace KelvraScripting {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using KelvraCore::NodeList;
using KelvraCore::OperatorRef;
using NbCore::Array;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;

namespace {

KelvraDomApp::MethodHook sMethodHook = nullptr;

constexpr int32_t kCollectionNameHasColon = 31;
constexpr int32_t kCollectionNameTaken = 49;
constexpr int32_t kNoApplicationObject = -29;
constexpr int32_t kDuplicateFileName = -48;
constexpr int32_t kOperationSucceeded = 5;
constexpr int32_t kProcessingCompleted = 4;

/// A slideshow of the nodes from the first, over the current browser
/// document (none when the current document is not one); a show that
/// cannot be made or opened is dropped unreported.
void RunSlideshowOf(const NodeList& nodes) {
  Tarvo::CApplication* application = Tarvo::CApplication::Get();
  if (!application) {
    return;
  }
  auto* origin = dynamic_cast<KelvraUI::BrowserDocument*>(application->GetCurrentDocument());
  const KelvraUI::ShowOptions options{1, 0, 0, 1};
  auto* document = new KelvraUI::CinemaShowDocument(KelvraUI::ServicesOfOwner(application),
                                                    application, origin, true, options);
  document->SetNodes(nodes, nodes.front());
  try {
    document->Open();
  } catch (...) {
    delete document;
    return;
  }
  if (document->GetShowWindow() == nullptr) {
    delete document;
  }
}

KelvraNodeRef ThumbnailNode(const Variant& value) {
  const auto* thumbnail = dynamic_cast<const ThumbnailBase*>(value.getLiveObject());
  return thumbnail ? thumbnail->GetNode() : KelvraNodeRef();
}

/// The nodes of the array's Thumbnail entries; others are skipped.
NodeList ArrayToNodeList(const Array& array) {
  NodeList nodes;
  for (uint32_t i = 0; i < array.length(); ++i) {
    if (KelvraNodeRef node = ThumbnailNode(array[i])) {
      nodes.push_back(node);
    }
  }
  return nodes;
}

Array NodeListToArray(const NodeList& nodes) {
  Array array;
  for (const KelvraNodeRef& node : nodes) {
    AppendThumbnail(array, node);
  }
  return array;
}

/// A property of a script value read through the engine; undefined when
/// it has none.
Variant ReadProperty(const Variant& object, const char* name) {
  Variant value;
  RiReravi::Engine* engine = GetScriptEngine();
  if (engine && object.isObject()) {
    engine->getProperty(object, Variant(String(name)), value, 0);
  }
  return value;
}

/// A file argument's path: its "fsName", else (when asked) its "spec",
/// else its own text.
CString FileArgumentPath(const Variant& value, bool trySpec) {
  const Variant fsName = ReadProperty(value, "fsName");
  if (!fsName.isUndefined()) {
    return VariantToCString(fsName);
  }
  if (trySpec) {
    const Variant spec = ReadProperty(value, "spec");
    if (!spec.isUndefined()) {
      return VariantToCString(spec);
    }
  }
  if (value.getType() == Variant::kFile) {
    return ToCString(value.getFilePath());
  }
  return VariantToCString(value);
}

bool IsHandMadeCollection(const KelvraNodeRef& node) {
  return node && node->IsArbitraryCollection(nullptr);
}

/// The collection's children once its Children infoset is complete.
bool CollectionChildren(const KelvraNodeRef& collection, NodeList& children) {
  collection->WaitForInfoset(KelvraCore::kChildrenInfoset);
  bool complete = false;
  collection->GetChildren(&children, &complete, KelvraCore::CallbackRef(), 2, 4);
  return complete && collection->GetInfosetStatus(KelvraCore::kChildrenInfoset) == KelvraCore::kStatusGood;
}

/// The nodes of a member argument: a script object's node (19 without one)
/// or an array's Thumbnail entries.
int32_t MemberNodes(const Variant& value, NodeList& nodes) {
  if (value.getType() == Variant::kArray) {
    Array array;
    value.getArray(array);
    nodes = ArrayToNodeList(array);
    return 0;
  }
  if (!value.isObject()) {
    return kScriptBadValue;
  }
  KelvraNodeRef node = ThumbnailNode(value);
  if (!node) {
    return kScriptBadValue;
  }
  nodes.push_back(node);
  return 0;
}

/// The extension handler a script object names by its "name".
KelvraCore::ExtensionHandlerRef NamedHandler(const Variant& object) {
  const Variant name = ReadProperty(object, "name");
  if (name.isUndefined()) {
    return KelvraCore::ExtensionHandlerRef();
  }
  return KelvraCore::FindExtensionHandlerByName(VariantToCString(name));
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

/// The remote panels of the application the script's app object stands
/// for; none without one.
KelvraUI::RemotePanelServices& AppRemotePanels() {
  KelvraUI::PApplication* app = AppServices().Application();
  return (app != nullptr ? app->Services() : KelvraUI::UnsetServices()).RemotePanels();
}

} // namespace

void KelvraDomApp::SetMethodHook(MethodHook hook) {
  sMethodHook = hook;
}

// Dispatch -----------------------------------------------------------------------------------

int32_t KelvraDomApp::CallMember(uint32_t id, const Array& arguments, Variant& result) {
  if (sMethodHook) {
    const int32_t code = sMethodHook(*this, id, arguments, result);
    if (code != kNotServed) {
      return code;
    }
  }
  for (auto part : {&KelvraDomApp::CallCollection, &KelvraDomApp::CallFiles, &KelvraDomApp::CallRegistration,
                    &KelvraDomApp::CallApplication, &KelvraDomApp::CallTiming}) {
    const int32_t code = (this->*part)(id, arguments, result);
    if (code != kNotServed) {
      return code;
    }
  }
  // Every id outside the table, and a property id called as a method.
  return kScriptNoSuchMethod;
}

// Collections --------------------------------------------------------------------------------

KelvraNodeRef KelvraDomApp::CollectionsRoot() {
  if (!fCollectionsRoot) {
    fCollectionsRoot = KelvraNode::GetNode(CString("kelvra:collection:/"));
  }
  return fCollectionsRoot;
}

void KelvraDomApp::RefreshCollectionsRoot() {
  if (fCollectionsRoot) {
    fCollectionsRoot->ReloadInfoset(KelvraCore::kChildrenInfoset);
    fCollectionsRoot->RequestInfoset(KelvraCore::kChildrenInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
  }
}

int32_t KelvraDomApp::CallCollection(uint32_t id, const Array& arguments, Variant& result) {
  const uint32_t count = arguments.length();
  switch (id) {
  case MemberID("ccol"): {
    if (count < 1) {
      return kScriptBadArguments;
    }
    if (arguments[0].getType() != Variant::kString) {
      return kScriptBadValue;
    }
    const KelvraNodeRef root = CollectionsRoot();
    if (!root) {
      return kScriptFailed;
    }
    if (KelvraNodeRef made = root->CreateNewContainer(ToCString(arguments[0].getString()))) {
      SetNewThumbnail(result, made);
      RefreshCollectionsRoot();
    }
    return 0;
  }
  case MemberID("dcol"): {
    if (count < 1) {
      return kScriptBadArguments;
    }
    const KelvraNodeRef node = ThumbnailNode(arguments[0]);
    if (!IsHandMadeCollection(node)) {
      return kScriptBadValue;
    }
    const CString path = node->GetFilePath();
    bool deleted = false;
    if (!path.IsEmpty() && KelvraCommon::FileSystemUtilities::DeleteFile(ZFileSpec(path)) == 0) {
      if (auto element = node->GetCacheElement()) {
        element->Purge();
      }
      RefreshCollectionsRoot();
      deleted = true;
    }
    result.setBool(deleted);
    return 0;
  }
  case MemberID("gcol"): {
    const KelvraNodeRef root = CollectionsRoot();
    if (!root) {
      return kScriptFailed;
    }
    Array list;
    NodeList children;
    if (CollectionChildren(root, children)) {
      for (const KelvraNodeRef& child : children) {
        if (IsHandMadeCollection(child)) {
          AppendThumbnail(list, child);
        }
      }
    }
    result.setArray(list);
    return 0;
  }
  case MemberID("gclm"): {
    if (count < 1) {
      return kScriptBadArguments;
    }
    const KelvraNodeRef node = ThumbnailNode(arguments[0]);
    if (!IsHandMadeCollection(node)) {
      return kScriptBadValue;
    }
    NodeList children;
    if (CollectionChildren(node, children)) {
      result.setArray(NodeListToArray(children));
    }
    return 0;
  }
  case MemberID("iclm"): {
    if (count < 2) {
      return kScriptBadArguments;
    }
    const KelvraNodeRef collection = ThumbnailNode(arguments[0]);
    const KelvraNodeRef member = ThumbnailNode(arguments[1]);
    if (!IsHandMadeCollection(collection) || !member) {
      return kScriptBadValue;
    }
    NodeList children;
    bool found = false;
    if (CollectionChildren(collection, children)) {
      for (const KelvraNodeRef& child : children) {
        found = found || child == member || child->GetURI() == member->GetURI();
      }
    }
    result.setBool(found);
    return 0;
  }
  case MemberID("aclm"):
  case MemberID("rclm"): {
    if (count < 2) {
      return kScriptBadArguments;
    }
    const KelvraNodeRef collection = ThumbnailNode(arguments[0]);
    if (!IsHandMadeCollection(collection)) {
      return kScriptBadValue;
    }
    NodeList nodes;
    if (const int32_t code = MemberNodes(arguments[1], nodes)) {
      return code;
    }
    const OperatorRef op = id == MemberID("aclm")
                               ? collection->LinkFrom(nodes, KelvraCore::CallbackRef(), 0, false, CString(), {})
                               : collection->RemoveFrom(nodes, KelvraCore::CallbackRef(), 0, false, CString(), {});
    if (op) {
      op->Start();
    }
    return 0;
  }
  case MemberID("rcol"): {
    if (count < 2) {
      return kScriptBadArguments;
    }
    const KelvraNodeRef node = ThumbnailNode(arguments[0]);
    if (!IsHandMadeCollection(node) || arguments[1].getType() != Variant::kString) {
      return kScriptBadValue;
    }
    const CString name = ToCString(arguments[1].getString());
    if (name.UTF8String().find(':') != std::string::npos) {
      return kCollectionNameHasColon;
    }
    try {
      if (KelvraNodeRef renamed = node->Rename(name, KelvraCore::CallbackRef())) {
        SetNewThumbnail(result, renamed);
        RefreshCollectionsRoot();
      }
    } catch (const Tarvo::CSystemError& error) {
      if (error.Code() == kDuplicateFileName) {
        return kCollectionNameTaken;
      }
    }
    return 0;
  }
  default:
    return kNotServed;
  }
}

// Files, caches and searches ----------------------------------------------------------------

int32_t KelvraDomApp::CallFiles(uint32_t id, const Array& arguments, Variant& result) {
  const uint32_t count = arguments.length();
  switch (id) {
  case MemberID("apfs"): {
    if (count != 1 || arguments[0].getType() != Variant::kArray) {
      return kScriptBadArguments;
    }
    result.setBool(false);
    Array array;
    arguments[0].getArray(array);
    NodeList missing;
    for (const KelvraNodeRef& node : ArrayToNodeList(array)) {
      if (KelvraUI::NodeCanGetFileUrl(node, KelvraUI::CoreArgHandle()) == 1 && !node->PhysicalFileExists()) {
        missing.push_back(node);
      }
    }
    if (!missing.empty()) {
      if (const OperatorRef op =
              KelvraNode::AcquirePhysicalFiles(missing, KelvraCore::CallbackRef(), 0, true, CString(), false)) {
        op->Start();
        result.setBool(op->GetOperationStatus() == kOperationSucceeded);
      }
    }
    return 0;
  }
  case MemberID("prfl"): {
    if (count != 1) {
      return kScriptBadArguments;
    }
    Array entries;
    if (RiReravi::Engine* engine = RiReravi::Engine::getCurrent() ? RiReravi::Engine::getCurrent() : GetScriptEngine()) {
      engine->collectValues(arguments[0], entries, 0, 1000);
    }
    NodeList missing;
    for (uint32_t i = 0; i < entries.length(); ++i) {
      const KelvraNodeRef node = KelvraNode::GetNode(VariantToCString(entries[i]));
      if (node && KelvraUI::NodeCanGetFileUrl(node, KelvraUI::CoreArgHandle()) == 1 && !node->PhysicalFileExists()) {
        missing.push_back(node);
      }
    }
    if (!missing.empty()) {
      if (const OperatorRef op =
              KelvraNode::AcquirePhysicalFiles(missing, KelvraCore::CallbackRef(), 0, true, CString(), false)) {
        KelvraUI::StartOperator(AppServices().Operators(), op, nullptr);
      }
    }
    result.setBool(true);
    return 0;
  }
  case MemberID("bfc "): {
    if (count < 1 || count > 4) {
      return kScriptBadArguments;
    }
    result.setBool(false);
    KelvraNodeRef node = ThumbnailNode(arguments[0]);
    if (!node) {
      node = KelvraNode::GetNode(VariantToCString(arguments[0]));
    }
    if (!node) {
      node = KelvraNode::GetNode(VariantToCString(ReadProperty(arguments[0], "spec")));
    }
    if (!node) {
      node = KelvraNode::GetNode(VariantToCString(ReadProperty(arguments[0], "fsName")));
    }
    if (!node || !node->IsContainer()) {
      return kScriptBadArguments;
    }
    int32_t quality = 2;
    const std::string word = count >= 3 ? VariantToCString(arguments[2]).UTF8String() : std::string();
    if (word == "quick") {
      quality = 1;
    } else if (word == "highQuality") {
      quality = 2;
    } else if (KelvraUI::PPreferences* preferences = KelvraUI::GetPreferences()) {
      quality = preferences->GetThumbnailQuality().UTF8String() == "draft" ? 1 : 2;
    }
    const bool fullsize = count >= 4 && arguments[3].getBool();
    // The second argument is not consulted: the build always covers the
    // folder's whole tree. Nothing is exported into the folders: the
    // core's first flag asks for that, not for recursion.
    const OperatorRef op = node->BuildCache(false, fullsize, quality, KelvraCore::CallbackRef(), 0, true, CString());
    if (!op) {
      return kScriptFailed;
    }
    if (GetSynchronousMode()) {
      op->Start();
      while (op->GetProcessingStatus() != kProcessingCompleted) {
        KelvraCommon::WaitAWhile(20, nullptr);
      }
      result.setBool(op->GetOperationStatus() == kOperationSucceeded);
    } else {
      result = Variant();
      KelvraUI::StartOperator(AppServices().Operators(), op, nullptr);
    }
    return 0;
  }
  case MemberID("pfc "): {
    // One argument: that node's cache; none: every cache.
    if (count == 1) {
      if (const KelvraNodeRef node = VariantToNode(arguments[0])) {
        KelvraUI::PurgeNodeCache(node);
      }
    } else if (count == 0) {
      KelvraUI::PurgeAllCaches(AppRemotePanels());
    }
    return 0;
  }
  case MemberID("pacs"): KelvraUI::PurgeAllCaches(AppRemotePanels()); return 0;
  case MemberID("cbtm"): {
    if (count != 2) {
      return kScriptBadArguments;
    }
    const KelvraCore::ExtensionHandlerRef handler =
        KelvraCore::FindExtensionHandlerByName(VariantToCString(arguments[0]));
    if (!handler) {
      return kScriptBadValue;
    }
    SetNewThumbnail(result, KelvraNode::GetNode(VariantToCString(arguments[1]), handler->GetName()));
    return 0;
  }
  case MemberID("exkf"): {
    if (count < 1) {
      return kScriptBadArguments;
    }
    const std::string path = FileArgumentPath(arguments[0], false).UTF8String();
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash + 1 < path.size()) {
      KelvraUI::ExportKeywordsText(slash == 0 ? std::string("/") : path.substr(0, slash),
                                   CString::FromUTF8(path.substr(slash + 1)));
    }
    return 0;
  }
  case MemberID("imkf"): {
    if (count < 1) {
      return kScriptBadArguments;
    }
    bool clear = false;
    if (count > 1) {
      const std::string type = VariantToCString(arguments[1]).UTF8String();
      if (type == "clearExistingKeywords") {
        clear = true;
      } else if (type != "mergeWithExistingKeywords") {
        return kScriptBadArguments;
      }
    }
    KelvraUI::ImportKeywordsText(FileArgumentPath(arguments[0], false).UTF8String(), clear);
    return 0;
  }
  default:
    return kNotServed;
  }
}

// Registrations --------------------------------------------------------------------------------

int32_t KelvraDomApp::CallRegistration(uint32_t id, const Array& arguments, Variant& result) {
  const uint32_t count = arguments.length();
  switch (id) {
  case MemberID("rgbs"):
    if (count < 1) {
      return kScriptBadArguments;
    }
    fBrowseSchemes->AddScheme(VariantToCString(arguments[0]));
    result.setBool(true);
    return 0;
  case MemberID("rlkh"): {
    if (count != 2) {
      return kScriptBadArguments;
    }
    result.setBool(false);
    const String prefix = ToNbString(VariantToCString(arguments[0]));
    if (prefix == String("ombrelconnect") && fLinkHandlers.find(prefix) == fLinkHandlers.end()) {
      fLinkHandlers[prefix] = arguments[1];
      result.setBool(true);
    }
    return 0;
  }
  case MemberID("ulkh"): {
    if (count != 1) {
      return kScriptBadArguments;
    }
    result.setBool(fLinkHandlers.erase(ToNbString(VariantToCString(arguments[0]))) > 0);
    return 0;
  }
  case MemberID("rpfx"):
  case MemberID("urpx"): {
    if (count != 2) {
      return kScriptBadArguments;
    }
    const CString prefix = VariantToCString(arguments[0]);
    if (arguments[0].getType() != Variant::kString || prefix.IsEmpty() || prefix.UTF8String() == "undefined" ||
        !arguments[1].isObject()) {
      return kScriptBadValue;
    }
    result.setBool(false);
    const KelvraCore::ExtensionHandlerRef handler = NamedHandler(arguments[1]);
    if (handler && KelvraCore::IsExtensionHandlerRegistered(handler)) {
      result.setBool(id == MemberID("rpfx") ? KelvraCore::RegisterExtensionPrefix(prefix, handler)
                                            : KelvraCore::UnregisterExtensionPrefix(prefix));
    }
    return 0;
  }
  case MemberID("rivp"):
  case MemberID("rpvp"):
  case MemberID("uivp"):
  case MemberID("upvp"):
    if (count != 1) {
      return kScriptBadArguments;
    }
    result.setBool(id == MemberID("rivp") || id == MemberID("rpvp") ? RegisterPanelObject(arguments[0])
                                                                    : UnregisterPanelObject(arguments[0]));
    return 0;
  case MemberID("rsmt"):
  case MemberID("usmt"):
    // The application keeps nothing of the criteria it is handed.
    if (count < (id == MemberID("rsmt") ? 2u : 1u)) {
      return kScriptBadValue;
    }
    if (!AppServices().Application()) {
      return kNoApplicationObject;
    }
    return 0;
  case MemberID("+crt"):
    if (count < 1) {
      return kScriptBadArguments;
    }
    result.setBool(KelvraUI::AddFoldersCustomRoot(VariantToCString(arguments[0])));
    return 0;
  case MemberID("+crd"):
  case MemberID("+law"): {
    if (count != 2) {
      return kScriptBadArguments;
    }
    const CString title = VariantToCString(arguments[0]);
    const CString content = VariantToCString(arguments[1]);
    if (id == MemberID("+crd")) {
      KelvraUI::AddCreditsText(title, content);
    } else {
      KelvraUI::AddLegalText(title, content);
    }
    return 0;
  }
  case MemberID("-crd"):
  case MemberID("-law"):
    if (count != 1) {
      return kScriptBadArguments;
    }
    if (id == MemberID("-crd")) {
      KelvraUI::RemoveCreditsText(VariantToCString(arguments[0]));
    } else {
      KelvraUI::RemoveLegalText(VariantToCString(arguments[0]));
    }
    return 0;
  default:
    return kNotServed;
  }
}

// The application and its interface ------------------------------------------------------------

int32_t KelvraDomApp::CallApplication(uint32_t id, const Array& arguments, Variant& result) {
  const uint32_t count = arguments.length();
  KelvraUI::PApplication* app = AppServices().Application();
  switch (id) {
  case MemberID("beep"):
    Tarvo::Beep();
    return 0;
  case MemberID("frnt"):
    if (Tarvo::CProcess* process = Tarvo::CProcess::Get()) {
      process->MakeFrontProcess(true);
    }
    return 0;
  case MemberID("hide"):
    for (plat::WindowRef window = plat::GetWindowList(); window; window = plat::GetNextWindow(window)) {
      plat::HideWindow(window);
    }
    return 0;
  case MemberID("quit"):
    if (app) {
      app->SetClosing(true);
    }
    return 0;
  case MemberID("qxf "):
    KelvraUI::LaunchFetchora();
    return 0;
  case MemberID("brto"): {
    if (!app || count < 1) {
      return 0;
    }
    if (Tarvo::CProcess* process = Tarvo::CProcess::Get()) {
      process->MakeFrontProcess(true);
    }
    const CString uri = CompleteBrowseSchemePath(FileArgumentPath(arguments[0], true));
    app->NewBrowserDocument(uri, false);
    return 0;
  }
  case MemberID("ourl"): {
    if (count < 1) {
      return kScriptBadArguments;
    }
    std::string url = VariantToCString(arguments[0]).UTF8String();
    if (!StartsWith(url, "http") && !StartsWith(url, "mailto")) {
      url = "http://" + url;
    }
    Tarvo::OpenURL(CString::FromUTF8(url));
    return 0;
  }
  case MemberID("help"):
    if (count < 1) {
      return kScriptBadArguments;
    }
    if (!arguments[0].isObject()) {
      return kScriptBadValue;
    }
    // The help client is not installed, so it never starts.
    result.setBool(false);
    return 0;
  case MemberID("slid"): {
    if (count < 1) {
      return kScriptBadArguments;
    }
    Array sources;
    arguments[0].getArray(sources);
    NodeList nodes;
    if (sources.length() > 0 && ThumbnailNode(sources[0])) {
      nodes = ArrayToNodeList(sources);
    } else {
      for (uint32_t i = 0; i < sources.length(); ++i) {
        // A node URI, else a file's path.
        const CString text = VariantToCString(sources[i]);
        KelvraNodeRef node = KelvraCore::KelvraNode::GetNode(text);
        if (!node && !text.IsEmpty()) {
          node = KelvraCore::KelvraNode::GetNode(CString::FromUTF8("kelvra:fs:file://" + text.UTF8String()));
        }
        if (node) {
          nodes.push_back(node);
        }
      }
    }
    if (!nodes.empty()) {
      RunSlideshowOf(nodes);
    }
    return 0;
  }
  case MemberID("prjb"):
    result.setBool(KelvraCore::GetPendingJobCount(9) > 0 ||
                   (KelvraCore::GetKelvraController() && KelvraCore::GetKelvraController()->IsBusy()) ||
                   KelvraUI::HasPendingOperators());
    return 0;
  case MemberID("task"): {
    if (count != 3) {
      return kScriptBadArguments;
    }
    if (arguments[0].getType() != Variant::kString || arguments[1].getType() != Variant::kNumber ||
        arguments[2].getType() != Variant::kBoolean) {
      return kScriptBadValue;
    }
    RiReravi::Engine* engine = GetScriptEngine();
    if (!engine) {
      return kScriptFailed;
    }
    result.setInteger(engine->scheduleTask(arguments[0].getString(), arguments[1].getInteger(), arguments[2].getBool()));
    WakeMessageTimer();
    return 0;
  }
  case MemberID("ctsk"):
    if (count < 1) {
      return kScriptBadArguments;
    }
    if (RiReravi::Engine* engine = GetScriptEngine()) {
      engine->cancelTask(arguments[0].getInteger(), count > 1 && arguments[1].getBool());
    }
    return 0;
  case MemberID("syst"): {
    if (count < 1) {
      return kScriptBadValue;
    }
    // Running the script's command is the method's purpose.
    const std::string command = VariantToCString(arguments[0]).UTF8String();
    result.setInteger(std::system(command.c_str()));
    return 0;
  }
  case MemberID("cons"):
    for (uint32_t i = 0; i < count; ++i) {
      const std::string text = VariantToCString(arguments[i]).UTF8String();
      std::fwrite(text.data(), 1, text.size(), stderr);
    }
    std::fflush(stderr);
    return 0;
  case MemberID("log "):
    KelvraCommon::CreateLog(nullptr);
    for (uint32_t i = 0; i < count; ++i) {
      KelvraCommon::LogString("%s", VariantToCString(arguments[i]).UTF8String().c_str());
    }
    return 0;
  case MemberID("iopr"):
    return 0;
  case MemberID("rawp"):
    KelvraCore::RefreshNonRawHandling();
    return 0;
  default:
    return kNotServed;
  }
}

// Timing ---------------------------------------------------------------------------------------

int32_t KelvraDomApp::CallTiming(uint32_t id, const Array& arguments, Variant& result) {
  const uint32_t count = arguments.length();
  switch (id) {
  case MemberID("cper"):
  case MemberID("gdtt"):
  case MemberID("gptt"):
  case MemberID("gtdt"):
  case MemberID("gtet"):
    break;
  default:
    return kNotServed;
  }
  if (!KelvraCore::IsTrackingPerformance()) {
    return 0;
  }
  KelvraUI::PApplication* app = AppServices().Application();
  switch (id) {
  case MemberID("cper"): {
    if (count != 1) {
      return kScriptBadArguments;
    }
    if (arguments[0].getType() != Variant::kString) {
      return kScriptBadValue;
    }
    const std::string type = ToStdString(arguments[0].getString());
    const uint32_t mask = type == "cache" ? 4 : type == "metadata" ? 2 : type == "thumbnail" ? 1 : type == "all" ? 7 : 0;
    if (!mask) {
      return kScriptBadValue;
    }
    KelvraCore::ResetPerformanceStatistics(mask);
    return 0;
  }
  case MemberID("gdtt"):
  case MemberID("gptt"): {
    const bool proof = id == MemberID("gptt");
    if (proof ? (count < 1 || count > 2) : count != 1) {
      return kScriptBadArguments;
    }
    if (!app) {
      return 0;
    }
    double seconds = 0;
    const unsigned long size = proof && count > 1 ? static_cast<unsigned long>(arguments[1].getInteger()) : 0;
    if (KelvraCore::TimeRendition(FileArgumentPath(arguments[0], false), proof ? 1 : 0, size, seconds)) {
      result.setDouble(seconds * 1000.0);
    } else {
      result.setInteger(-1);
    }
    return 0;
  }
  case MemberID("gtdt"):
    result.setDouble(app ? app->GetLastFolderScanTime() : 0.0);
    return 0;
  default: // "gtet": nothing in the program times a folder's extraction, so none is recorded
    result.setDouble(0.0);
    return 0;
  }
}

// Link handlers --------------------------------------------------------------------------------

CString KelvraDomApp::ResolveLinkUrl(const CString& url) {
  const std::string text = url.UTF8String();
  if (!StartsWith(text, "tovikkelvra:")) {
    return url;
  }
  const std::string rest = text.substr(12);
  const std::size_t colon = rest.find(':');
  if (colon == std::string::npos) {
    return url;
  }
  const auto found = fLinkHandlers.find(ToNbString(CString::FromUTF8(rest.substr(0, colon))));
  RiReravi::Engine* engine = GetScriptEngine();
  if (found == fLinkHandlers.end() || !engine) {
    return url;
  }
  Array call;
  AppendString(call, ToNbString(CString::FromUTF8(rest.substr(colon + 1))));
  Variant answer;
  engine->callMethod(found->second, String("callback"), call, &answer, 0);
  engine->clearError();
  return answer.isUndefined() ? CString() : VariantToCString(answer);
}

} // namespace KelvraScripting
