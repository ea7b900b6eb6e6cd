//===- scripting/model/Thumbnail.cpp - The script class "Thumbnail" ------===//

#include "scripting/model/Thumbnail.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/content/FileTasks.h"
#include "application/content/PreviewNotices.h"
#include "application/content/RatingTasks.h"
#include "application/dialogs/RotateTask.h"
#include "application/panels/NodeTests.h"
#include "application/shell/ApplicationServices.h"
#include "common/ZFileSpec.h"
#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionModel.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/metadata/Metadata.h"
#include "core/nodes/Callback.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/Operator.h"
#include "core/services/URL.h"
#include "framework/runtime/CApplication.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CTask.h"
#include "framework/runtime/WaitAWhile.h"
#include "platform/app/PlatDesktop.h"
#include "platform/sys/PlatSys.h"
#include "scripting/host/BrowseSchemes.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/host/WebPageExtension.h"
#include "scripting/model/InfosetNames.h"
#include "scripting/model/OnDemandInfosets.h"
#include "scripting/model/ScriptExtension.h"
#include "scripting/model/XMP.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/nbcore/FileSpec.h"

namespace KelvraScripting {

using KelvraCore::KelvraNode;
using NbCore::Array;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;
using NodeRef = boost::shared_ptr<KelvraNode>;

namespace {

// Flag words for the member rows below. The rows with kRW are the ones PutMember has a case for,
// so a newly writable member needs both the flag and a case there.
constexpr uint32_t kRO = 0x10061;
constexpr uint32_t kRW = 0x10062;
constexpr uint32_t kHidden = 0x100e1;
constexpr uint32_t kMethod = 0x10065;

// The id of a row, not its name, is what GetMember, PutMember and CallMember switch on; several
// differ from the name, such as "dele" for remove and "shbr" for revealInSystemBrowser. The row
// with the null name ends the table and must stay last.
const NbCore::LivePropertyInfo kThumbnailMembers[] = {
    {"aliasType", MemberID("atyp"), kRO, "String"},
    {"bitmapData", MemberID("bmap"), kHidden, "Object"},
    {"children", MemberID("chdn"), kRO, "Array"},
    {"colorProfile", MemberID("colr"), kHidden, "String"},
    {"container", MemberID("isct"), kRO, "Boolean"},
    {"core", MemberID("core"), kRO, "OnDemandInfosets"},
    {"creationDate", MemberID("crdt"), kRO, "String"},
    {"displayMode", MemberID("dmod"), kRW, "String"},
    {"displayPath", MemberID("dpth"), kRW, "String"},
    {"exists", MemberID("xist"), kRO, "Boolean"},
    {"extensions", MemberID("exts"), kRO, "Array"},
    {"hasMetadata", MemberID("hsmd"), kRO, "Boolean"},
    {"hidden", MemberID("hddn"), kRO, "Boolean"},
    {"iconPath", MemberID("pico"), kRW, "String"},
    {"label", MemberID("labl"), kRW, "String"},
    {"lastModifiedDate", MemberID("mddt"), kRO, "String"},
    {"links", MemberID("lnks"), kHidden, "URL"},
    {"location", MemberID("loca"), kRO, "String"},
    {"locked", MemberID("lckd"), kRO, "Boolean"},
    {"managed", MemberID("mngd"), kHidden, "Boolean"},
    {"metadata", MemberID("xmp "), kRW, "Object"},
    {"mimeType", MemberID("mime"), kRO, "String"},
    {"model", MemberID("modl"), kRO, "Object"},
    {"name", MemberID("name"), kRW, "String"},
    {"parent", MemberID("prnt"), kRO, "Thumbnail"},
    {"path", MemberID("path"), kRO, "String"},
    {"rating", MemberID("rate"), kRW, "Number"},
    {"rotation", MemberID("rota"), kRW, "Number"},
    {"spec", MemberID("spec"), kRO, "FileSpec"},
    {"synchronousMetadata", MemberID("smta"), kRW, "Object"},
    {"type", MemberID("type"), kRO, "String"},
    {"uri", MemberID("uri "), kRO, "String"},
    {"add", MemberID("add "), kMethod, "undefined,thumbnail:Thumbnail"},
    {"copyTo", MemberID("copy"), kMethod, "Boolean,path:String"},
    {"insert", MemberID("insr"), kMethod, "undefined,Thumbnail:Thumbnail"},
    {"==", kEqualityID, 0x100e5, "Boolean,thumbnail:Thumbnail"},
    {"moveTo", MemberID("move"), kMethod, "Boolean,path:String"},
    {"open", MemberID("open"), kMethod, "Boolean"},
    {"openWith", MemberID("opnw"), kMethod, "Boolean,appPath:String"},
    {"refresh", MemberID("rfsh"), kMethod, "Boolean,infoset:String"},
    {"registerInterest", MemberID("rint"), kMethod, "undefined,callback:Function"},
    {"remove", MemberID("dele"), kMethod, "undefined"},
    {"resolve", MemberID("rslv"), kMethod, "Thumbnail"},
    {"revealInSystemBrowser", MemberID("shbr"), kMethod, "undefined"},
    {"unregisterInterest", MemberID("uint"), kMethod, "undefined,callback:Function"},
    {"verifyExternalChanges", MemberID("vxcs"), kMethod, "undefined"},
    {nullptr, 0, 0, nullptr},
};

// Node capabilities and descriptors the members test.
constexpr int32_t kCanGetFileUrl = 0x100;
constexpr int32_t kCanSetName = 0x10000;
constexpr int32_t kCanGetXmp = 0x1000;
constexpr int32_t kLinkToContainer = KelvraCore::kItemLinkToContainer;
constexpr int32_t kLockedByUser = KelvraCore::kItemLockedByUser;
// Answers of the capability and descriptor tests. The reads ask for kYes while Rename refuses on
// kNo, so an answer that is neither reads as absent but does not stop a rename.
constexpr uint8_t kYes = 1;
constexpr uint8_t kNo = 0;

// Null by default, which sends tasks to the process's task stack. When set, it receives the tasks
// instead, and the rotation write then skips its wait.
ThumbnailTaskRunner gTaskRunner = nullptr;

/// Synchronous mode on for a read or write, the old mode back after it,
/// also when it throws.
class SynchronousModeScope {
public:
  // The old mode is taken before the body switches it, so nested scopes unwind to the mode the
  // outermost one found.
  SynchronousModeScope() : fWas(GetSynchronousMode()) { SetSynchronousMode(true); }
  ~SynchronousModeScope() { SetSynchronousMode(fWas); }
  SynchronousModeScope(const SynchronousModeScope&) = delete;
  SynchronousModeScope& operator=(const SynchronousModeScope&) = delete;

private:
  bool fWas;
};

/// The user data of an interest callback.
struct ThumbnailCallbackUserData {
  NodeRef node;
  // Stays undefined when registerInterest was called without an argument.
  Variant function;
  CString eventName;
  // Not held: no reference is taken. It becomes the first argument of the script call, and a null
  // here means no call is made.
  const Thumbnail* thumbnail = nullptr;
};


// A text shorter than the prefix compares unequal, so callers need no length check before they cut
// the prefix off.
bool UriStartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

/// The node's wait for an infoset. A request for an infoset that is good
/// already asks nothing more, and the wait ends at once, unless it is a
/// picture (whose cookie the model checks again) or the metadata (whose
/// pending refresh a request raises): those always go through the wait.
void WaitForInfoset(KelvraNode& node, int32_t kind) {
  switch (kind) {
  case KelvraCore::kThumbnailInfoset:
  case KelvraCore::kPreviewInfoset:
  case KelvraCore::kFullsizeInfoset:
  case KelvraCore::kMetadataInfoset:
    break;
  default:
    if (node.GetInfosetStatus(kind) == KelvraCore::kStatusGood) {
      return;
    }
  }
  node.WaitForInfoset(kind);
}

/// Waits for the infosets in synchronous mode.
void WaitInSyncMode(KelvraNode& node, std::initializer_list<int32_t> kinds) {
  // Outside synchronous mode nothing is waited for, and the read that follows answers from what
  // the node holds at that moment. In synchronous mode the kinds are waited for one after another,
  // in the order given.
  if (GetSynchronousMode()) {
    for (int32_t kind : kinds) {
      WaitForInfoset(node, kind);
    }
  }
}

// Ownership of the task passes in here: to the installed runner, else to the process's task stack.
// With no process or no stack the task is deleted without being run.
void RunThumbnailTask(Tarvo::CTask* task) {
  if (gTaskRunner) {
    gTaskRunner(task);
    return;
  }
  Tarvo::CProcess* process = Tarvo::CProcess::Get();
  Tarvo::CTaskStack* stack = process ? process->GetTaskStack() : nullptr;
  if (!stack) {
    delete task;
    return;
  }
  stack->Do(task);
}

// Null when there is no application, no current document, or a current document of another kind.
// CopyOrMove and Remove then answer kScriptGone, while open answers false and
// revealInSystemBrowser does nothing.
KelvraUI::BrowserDocument* FrontBrowserDocument() {
  Tarvo::CApplication* app = Tarvo::CApplication::Get();
  return app ? dynamic_cast<KelvraUI::BrowserDocument*>(app->GetCurrentDocument()) : nullptr;
}

/// Lets the main loop run until the operator completes, answering every
/// conflict with resolution for all; counts the conflicts that count.
/// Answers the operation status it ended with.
template <typename Counts>
int32_t WaitForOperator(const KelvraCore::OperatorRef& op, int32_t resolution, Counts counts, int32_t& conflicts) {
  while (op->GetProcessingStatus() != KelvraCore::kProcessingCompleted) {
    // Processing may not reach completion once an operation is cancelled or has failed, so these
    // four statuses end the wait as well; without them the loop could run on forever.
    const int32_t status = op->GetOperationStatus();
    if (status == KelvraCore::kOperationInCancellation || status == KelvraCore::kOperationInError ||
        status == KelvraCore::kOperationCancelled || status == KelvraCore::kOperationFailed) {
      return status;
    }
    if (status == KelvraCore::kOperationInConflict) {
      const int32_t type = op->GetConflictInfo().conflictType;
      // The count goes up once per poll that finds a conflict, so one conflict still pending at
      // the next poll counts twice. Callers should test it for zero and not take it as a number of
      // conflicts.
      if (counts(type)) {
        ++conflicts;
      }
      op->ResolveConflict(type, resolution, KelvraCore::kScopeApplyToAllConflicts);
    }
    KelvraCommon::WaitAWhile(20, nullptr);
  }
  return op->GetOperationStatus();
}

// Turns a node notice into a script call with two arguments, the registering Thumbnail and an
// event name. The name is that of the infoset kind when the notice carries one, else the notice's
// own name. Off the main thread the call is queued instead of made.
void ThumbnailInterestCallback(int32_t, int32_t, const KelvraCore::NoticeRef& notice,
                               const KelvraCore::UserDataRef& userData) {
  auto* data = static_cast<ThumbnailCallbackUserData*>(userData.get());
  if (!data) {
    return;
  }
  CString event;
  if (const auto* cache = dynamic_cast<const KelvraCore::CacheMessageData*>(notice.get())) {
    if (cache->GetInfosetKind() != 0) {
      event = ToCString(GetInfosetKindName(cache->GetInfosetKind()));
    }
  }
  // Reached for notices that are not cache messages, for cache messages of kind 0, and for kinds
  // whose name comes back empty.
  if (event.IsEmpty() && notice) {
    event = notice->GetName();
  }
  // The engine belongs to the main thread. The event name is worked out before this test, so the
  // queue needs the text and not the notice.
  if (!plat::sys::IsMainThread()) {
    QueueThumbnailCallback(data->node, data->function, event, data->thumbnail);
    return;
  }
  RiReravi::Engine* engine = GetScriptEngine();
  if (!engine || !data->thumbnail) {
    return;
  }
  NbCore::Array arguments;
  // The registering Thumbnail itself: the engine takes a reference.
  AppendLiveObject(arguments, const_cast<Thumbnail*>(data->thumbnail));
  AppendString(arguments, ToNbString(event));
  engine->callFunction(data->function, arguments, nullptr, nullptr, 0);
  // An error left by the script function is dropped, so that it does not stay in the engine for
  // whatever script runs next.
  engine->clearError();
}

// An empty name stands for a node without a handler; SetUp then registers no handler member.
CString NodeHandlerName(const NodeRef& node) {
  const KelvraCore::ExtensionHandlerRef handler = node->GetExtensionHandler();
  return handler ? handler->GetName() : CString();
}

} // namespace

// Construction ------------------------------------------------------------------------------

Thumbnail::Thumbnail() : ThumbnailBase("Thumbnail", kThumbnailMembers) {}

// A null node is allowed and leaves the object unset until initialize finds one. The member
// functions dereference fNode without a test, so they must not run before that.
Thumbnail::Thumbnail(const NodeRef& node) : ThumbnailBase("Thumbnail", kThumbnailMembers) {
  fNode = node;
  if (fNode) {
    SetUp();
  }
}

Thumbnail::~Thumbnail() {
  // Queued calls carry this object's bare address, so they are dropped first, while the address is
  // still valid.
  ForgetThumbnailCallbacks(this);
  if (fNode) {
    // The node is shared and may outlive this object, so the callbacks added to it have to be
    // taken off here.
    if (fChildrenWatch) {
      fNode->RemoveChildrenCallback(fChildrenWatch);
    }
    if (fMetadataWatch) {
      fNode->RemoveInfosetCallback(fMetadataWatch);
    }
    if (fInterest) {
      UnregisterInterest();
    }
  }
  // Gives up the reference that ReadOnDemand kept from creating the object.
  if (fOnDemand) {
    fOnDemand->release();
  }
}

// The copy shares the node and nothing else: interest, children watch and on-demand object start
// empty, and the metadata watch is made again by SetUp if synchronous mode is on. On failure out
// stays null and the code tells lack of memory from other exceptions.
int32_t Thumbnail::clone(NbCore::LiveObject*& out) {
  out = nullptr;
  try {
    out = new Thumbnail(fNode);
    return 0;
  } catch (const std::bad_alloc&) {
    return kScriptCloneNoMemory;
  } catch (...) {
    return kScriptCloneFailed;
  }
}

int32_t Thumbnail::initialize(const Array& arguments, NbCore::Error*) {
  // An object built around a node is complete already; the arguments are then ignored.
  if (fNode) {
    return 0;
  }
  if (arguments.length() < 1 || arguments[0].getType() == Variant::kUndefined) {
    return kScriptBadArguments;
  }
  // The value is tried as it is first. If that finds no node, its text is completed as a browse
  // scheme path, and the second lookup runs when completion changed the text. A missing argument
  // answers kScriptBadArguments, an argument that leads to no node kScriptBadValue.
  fNode = VariantToNode(arguments[0]);
  if (!fNode) {
    const CString text = VariantToCString(arguments[0]);
    const CString completed = CompleteBrowseSchemePath(text);
    if (completed.UTF8String() != text.UTF8String()) {
      fNode = KelvraCore::KelvraNode::GetNode(completed, CString());
    }
  }
  if (!fNode) {
    return kScriptBadValue;
  }
  SetUp();
  return 0;
}

// Runs once a node is known, from the constructor or from initialize. It registers the handler's
// name as a member, authenticates the model and, in synchronous mode, starts the metadata watch.
void Thumbnail::SetUp() {
  const CString handler = NodeHandlerName(fNode);
  // "core" has a row of its own in the member table, so it needs no id made here.
  if (!handler.IsEmpty() && handler.UTF8View() != "core") {
    uint32_t id = 0;
    if (createIDForName(ToNbString(handler), id) == 0) {
      // GetMember compares against this id. For a node whose handler is named "fileSystem", the
      // script member fileSystem then answers the on-demand object, just as core does.
      fHandlerMember = id;
    }
  }
  if (KelvraCore::ExtensionModelRef model = fNode->GetModel()) {
    model->Authenticate();
  }
  if (GetSynchronousMode()) {
    WatchMetadata();
  }
}

// The callback has no function and no user data, so a notice does nothing through it; what counts
// is that it is registered on the node. The test keeps it to one per Thumbnail, however often
// synchronousMetadata is read.
void Thumbnail::WatchMetadata() {
  if (!fMetadataWatch) {
    fMetadataWatch = KelvraCore::MakeCallback(nullptr, KelvraCore::UserDataRef());
    fNode->AddInfosetCallback(fMetadataWatch);
  }
}

// Two Thumbnails are equal when they share the same node object; URIs are not compared. An unset
// Thumbnail equals nothing, not even another unset one.
bool Thumbnail::operator==(const NbCore::LiveObject& other) const {
  const auto* thumbnail = dynamic_cast<const Thumbnail*>(&other);
  return thumbnail && fNode && thumbnail->fNode == fNode;
}

// Reads -------------------------------------------------------------------------------------

int32_t Thumbnail::GetMember(uint32_t id, Variant& result) {
  KelvraNode& node = *fNode;
  // Returning 0 without touching result is how a member says it has no value, for example a label
  // that cannot be read. kNotServed is kept for ids this class does not know.
  switch (id) {
  case MemberID("atyp"):
    if (node.IsLink()) {
      // Waited for in both modes, unlike most reads here, because the descriptor test below
      // decides between the two words. An answer other than kYes reads "file".
      node.WaitForInfoset(KelvraCore::kItemInfoset);
      const int32_t descriptor = kLinkToContainer;
      result.setString(String(node.TestDescriptor(descriptor, {}) == kYes ? "folder" : "file"));
    }
    return 0;
  case MemberID("bmap"):
    return 0;
  case MemberID("chdn"):
    return ReadChildren(result);
  case MemberID("isct"):
    result.setBool(node.IsContainer());
    return 0;
  case MemberID("crdt"):
  case MemberID("mddt"): {
    // The getters' answers are not tested, so the date starts zeroed and the conversion gets
    // defined content even when a getter leaves it alone.
    XMP_DateTime date{};
    if (id == MemberID("crdt")) {
      node.GetCreationDate(&date, {});
    } else {
      node.GetModificationDate(&date, {});
    }
    result = DateTimeToVariant(date);
    return 0;
  }
  case MemberID("dmod"):
    result.setString(ToNbString(node.GetDisplayMode()));
    return 0;
  case MemberID("dpth"):
    result.setString(ToNbString(node.GetDisplayPath()));
    return 0;
  case MemberID("xist"):
    result.setBool(node.Exists());
    return 0;
  case MemberID("exts"): {
    NbCore::Array list;
    // The list holds one entry at most, the handler found for the URI. Without a handler the
    // script gets an empty array and not undefined.
    if (const KelvraCore::ExtensionHandlerRef handler = KelvraCore::FindExtensionHandler(node.GetURI())) {
      Variant entry;
      SetNewObject(entry, new ExtensionHandler(handler));
      list.append(entry);
    }
    result.setArray(list);
    return 0;
  }
  case MemberID("hsmd"):
    WaitInSyncMode(node, {KelvraCore::kImmediateInfoset, KelvraCore::kMetadataInfoset});
    // Outside the synchronous wait above on purpose of the test below: the capability is read from
    // the node's content, so this wait takes place in both modes.
    WaitForInfoset(node, KelvraCore::kItemContentInfoset);
    result.setBool(node.TestCapability(kCanGetXmp, {}) == kYes);
    return 0;
  case MemberID("hddn"):
    WaitInSyncMode(node, {KelvraCore::kImmediateInfoset});
    result.setBool(node.IsHidden());
    return 0;
  case MemberID("pico"):
    if (auto* scheme = dynamic_cast<BrowseSchemeExtensionModel*>(node.GetModel().get())) {
      result.setString(ToNbString(scheme->GetIconFile()));
    }
    return 0;
  case MemberID("labl"): {
    WaitInSyncMode(node, {KelvraCore::kQuickMetadataInfoset, KelvraCore::kItemInfoset});
    CString label;
    // A label that cannot be read leaves the member undefined, which a script can tell from an
    // empty label.
    if (node.GetLabel(&label, {})) {
      result.setString(ToNbString(label));
    }
    return 0;
  }
  case MemberID("loca"): {
    const KelvraCore::ExtensionHandlerRef handler = KelvraCore::FindExtensionHandler(node.GetURI());
    if (!handler) {
      result.setString(String("unknown"));
    } else {
      const std::string name = handler->GetName().UTF8String();
      // The file system handler is shown to scripts as "local"; other handlers appear under their
      // own names, and a URI without a handler reads "unknown".
      result.setString(ToNbString(name == "fileSystem" ? std::string("local") : name));
    }
    return 0;
  }
  case MemberID("lckd"): {
    WaitInSyncMode(node, {KelvraCore::kItemInfoset});
    const int32_t descriptor = kLockedByUser;
    result.setBool(node.TestDescriptor(descriptor, {}) == kYes);
    return 0;
  }
  case MemberID("xmp "):
    return ReadMetadata(result);
  case MemberID("mime"): {
    WaitInSyncMode(node, {KelvraCore::kItemContentInfoset});
    CString mime;
    if (node.GetMimeType(&mime, {})) {
      result.setString(ToNbString(mime));
    }
    return 0;
  }
  case MemberID("modl"): {
    const KelvraCore::ExtensionModelRef model = node.GetModel();
    // A model written in script answers its own script object, so the script gets back the object
    // it made. This test has to come before the general branch, which would wrap that model too.
    if (auto* script = dynamic_cast<ScriptExtensionModel*>(model.get())) {
      result = script->GetScriptObject();
    } else if (model) {
      SetNewObject(result, new ExtensionModel(model));
    }
    return 0;
  }
  case MemberID("name"):
    result.setString(ToNbString(node.GetName()));
    return 0;
  case MemberID("prnt"):
    if (NodeRef parent = node.GetParent()) {
      // A new Thumbnail is made at each read, so two reads give different objects; the == member
      // still finds them equal because they share the node.
      SetNewObject(result, new Thumbnail(parent));
    }
    return 0;
  case MemberID("path"): {
    // The prefixes are cut by length: "kelvra:script:" has 14 characters and "kelvra:html:" has
    // 12, so "kelvra:script:abc" reads "abc". A file URI answers the node's file path instead of a
    // cut string. Change a prefix and its number together.
    const std::string uri = node.GetURI().UTF8String();
    std::string path;
    if (UriStartsWith(uri, "kelvra:script:")) {
      path = uri.substr(14);
    } else if (UriStartsWith(uri, "kelvra:fs:file:///")) {
      path = node.GetFilePath().UTF8String();
    } else if (UriStartsWith(uri, "kelvra:html:")) {
      path = uri.substr(12);
    }
    // Covers URIs of other kinds, a file node without a path, and a bare prefix such as
    // "kelvra:html:", which would leave nothing after the cut.
    if (path.empty()) {
      path = uri;
    }
    if (!path.empty()) {
      result.setString(ToNbString(path));
    }
    return 0;
  }
  case MemberID("rate"): {
    WaitInSyncMode(node, {KelvraCore::kQuickMetadataInfoset, KelvraCore::kItemInfoset});
    int32_t rating = 0;
    if (node.GetRating(&rating, {})) {
      result.setDouble(rating);
    }
    return 0;
  }
  case MemberID("rota"): {
    WaitInSyncMode(node, {KelvraCore::kQuickMetadataInfoset, KelvraCore::kItemInfoset});
    int32_t orientation = 0;
    if (node.GetRotation(&orientation, {})) {
      int32_t degrees = 0;
      // These are Exif orientation values reduced to degrees. 6 and 7 read 90, 5 and 8 read -90, 3
      // and 4 read 180, and the rest, such as 1 or 2, read 0. Each pair differs by mirroring,
      // which the script therefore cannot see.
      if (orientation == 3 || orientation == 4) {
        degrees = 180;
      } else if (orientation == 5 || orientation == 8) {
        degrees = -90;
      } else if (orientation == 6 || orientation == 7) {
        degrees = 90;
      }
      result.setDouble(degrees);
    }
    return 0;
  }
  case MemberID("spec"): {
    const ZFileSpec spec = node.GetFileSpec();
    CString path;
    spec.GetFullPath(path, true, false, false);
    // The cached path is a second choice, used when the spec gives no full path. If both are
    // empty, the script still gets a file value, with an empty path.
    if (path.IsEmpty()) {
      spec.GetCachedFullPath(path, true);
    }
    result.setFile(ToNbString(path));
    return 0;
  }
  case MemberID("smta"): {
    // The mode stays on until ReadMetadata has returned, so the reading done there is synchronous
    // too; the old mode is back before the script continues.
    const SynchronousModeScope synchronous;
    WatchMetadata();
    node.WaitForInfoset(KelvraCore::kMetadataInfoset);
    node.WaitForInfoset(KelvraCore::kItemContentInfoset);
    return ReadMetadata(result);
  }
  case MemberID("type"): {
    const char* type = "other";
    // The first test that holds decides: a package that is also a container reads "package", and a
    // container that is also a link reads "folder". The file URL capability is tested last, and a
    // node without it stays "other".
    if (node.IsPackage()) {
      type = "package";
    } else if (node.IsApplication()) {
      type = "application";
    } else if (node.IsContainer()) {
      type = "folder";
    } else if (node.IsLink()) {
      type = "alias";
    } else {
      WaitInSyncMode(node, {KelvraCore::kItemInfoset});
      if (node.TestCapability(kCanGetFileUrl, {}) == kYes) {
        type = "file";
      }
    }
    result.setString(String(type));
    return 0;
  }
  case MemberID("uri "):
    result.setString(ToNbString(node.GetURI()));
    return 0;
  case MemberID("core"):
    return ReadOnDemand(result);
  default:
    break;
  }
  // Ids beyond the table end here. The handler's own member and ids the engine can give a name for
  // answer the on-demand object; an id without a name is not served.
  NbCore::String name;
  if (id == fHandlerMember || getNameForID(id, name, 0x10000) == 0) {
    return ReadOnDemand(result);
  }
  return kNotServed;
}

int32_t Thumbnail::ReadOnDemand(Variant& result) {
  // Made at the first read and kept, so core and the handler's member give the script the same
  // object each time. The reference from new belongs to this Thumbnail and is released in the
  // destructor.
  if (!fOnDemand) {
    fOnDemand = new OnDemandInfosets(fNode);
  }
  result.setLiveObject(fOnDemand);
  return 0;
}

int32_t Thumbnail::ReadChildren(Variant& result) {
  NbCore::Array children;
  // A node that is not a container answers an empty array, so scripts can loop over children
  // without a test.
  if (fNode->IsContainer()) {
    // The watch is added once, before the children are asked for, and stays on the node until the
    // destructor removes it.
    if (!fChildrenWatch) {
      fChildrenWatch = KelvraCore::MakeCallback(nullptr, KelvraCore::UserDataRef());
      fNode->AddChildrenCallback(fChildrenWatch);
    }
    // Outside synchronous mode the array holds the children known so far, which may be none on a
    // first read.
    WaitInSyncMode(*fNode, {KelvraCore::kChildrenInfoset});
    KelvraCore::NodeList nodes;
    if (fNode->GetChildren(&nodes, nullptr, {}, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited)) {
      // Sized once: growing it child by child would copy the array about
      // as many times as its length has binary digits, each copy a large
      // block asked of the allocator, which then sorts every small block
      // freed since the last one.
      children.resize(static_cast<uint32_t>(nodes.size()));
      uint32_t index = 0;
      for (const NodeRef& child : nodes) {
        auto* thumbnail = new Thumbnail(child);
        children[index++].setLiveObject(thumbnail, 0);
        // The array entry holds the child by now; this gives up the reference from new. Without it
        // the child would outlive the array.
        thumbnail->release();
      }
    }
  }
  result.setArray(std::move(children));
  return 0;
}

int32_t Thumbnail::ReadMetadata(Variant& result) {
  // The capability test below depends on the node's content, so this wait is made in both modes. A
  // node that cannot give XMP leaves the member undefined.
  WaitForInfoset(*fNode, KelvraCore::kItemContentInfoset);
  if (fNode->TestCapability(kCanGetXmp, {}) != kYes) {
    return 0;
  }
  auto* metadata = new XMP(fNode);
  // SetNewObject takes over the reference from new, so the branch without metadata has to release
  // the object itself.
  if (metadata->GetMetadata()) {
    SetNewObject(result, metadata);
  } else {
    metadata->release();
  }
  return 0;
}

// Writes ------------------------------------------------------------------------------------

bool RotationStep(int32_t value, int32_t& angle) {
  // Reduces a number of degrees to the step the rotate task takes. 450 leaves 90 and answers 90,
  // 270 answers -90, 720 answers 0. A value such as 45 is refused and leaves angle alone.
  if (value % 90 != 0) {
    return false;
  }
  // The remainder keeps the sign of value in C++, so -450 leaves -90 and not 270. That is why the
  // negative remainders have cases of their own.
  switch (value % 360) {
  case 90:
  case -270:
    angle = 90;
    break;
  case 180:
  case -180:
    angle = 180;
    break;
  case 270:
  case -90:
    angle = -90;
    break;
  default:
    angle = 0;
    break;
  }
  return true;
}

int32_t Thumbnail::PutMember(uint32_t id, const Variant& value) {
  KelvraNode& node = *fNode;
  const bool synchronous = GetSynchronousMode();
  const KelvraCore::NodeList items{fNode};
  switch (id) {
  case MemberID("dmod"):
  case MemberID("pico"):
  case MemberID("dpth"):
    return PutDisplayMember(id, value); // browse-scheme and web-page nodes only
  case MemberID("name"):
    return Rename(value);
  case MemberID("labl"): {
    const CString text = VariantToCString(value);
    WaitInSyncMode(node, {KelvraCore::kQuickMetadataInfoset, KelvraCore::kItemInfoset});
    CString label;
    // An unchanged label starts no task. If the current label cannot be read, the comparison is
    // skipped and the new one is written.
    if (node.GetLabel(&label, {}) && label == text) {
      return 0;
    }
    // Suspend and resume have to stay paired: a return added between them would leave the preview
    // panels suspended. Outside synchronous mode neither is called.
    if (synchronous) {
      KelvraUI::SuspendPreviewPanels(AppServices().PreviewPanels());
    }
    RunThumbnailTask(new KelvraUI::SetLabelTask(AppServices(), items, text, synchronous));
    if (synchronous) {
      KelvraUI::ResumePreviewPanels(AppServices().PreviewPanels());
    }
    return 0;
  }
  case MemberID("rate"): {
    const double number = value.doGetDouble();
    // Clamped to the range -1 to 5 before the cast drops the fraction: 7 becomes 5, -3 becomes -1,
    // 3.7 becomes 3.
    const int32_t rating = number > 5 ? 5 : number < -1 ? -1 : static_cast<int32_t>(number);
    WaitInSyncMode(node, {KelvraCore::kQuickMetadataInfoset, KelvraCore::kItemInfoset});
    int32_t current = 0;
    if (node.GetRating(&current, {}) && current == rating) {
      return 0;
    }
    if (synchronous) {
      KelvraUI::SuspendPreviewPanels(AppServices().PreviewPanels());
    }
    RunThumbnailTask(new KelvraUI::SetRatingTask(AppServices(), items, static_cast<int16_t>(rating),
                                                 synchronous));
    if (synchronous) {
      KelvraUI::ResumePreviewPanels(AppServices().PreviewPanels());
    }
    return 0;
  }
  case MemberID("rota"): {
    int32_t angle = 0;
    const double number = value.doGetDouble();
    // A number with a fraction, such as 90.5, or one that is no multiple of 90 is ignored, and the
    // script sees no error.
    if (number != static_cast<double>(static_cast<int32_t>(number)) ||
        !RotationStep(static_cast<int32_t>(number), angle)) {
      return 0;
    }
    WaitInSyncMode(node, {KelvraCore::kQuickMetadataInfoset, KelvraCore::kItemInfoset});
    // Unlike label and rating, the value is not compared with the current one, so setting 90 twice
    // runs two tasks. A full turn such as 360 runs a task with angle 0.
    auto* task = new KelvraUI::RotateTask(AppServices().Operators(), items, angle, synchronous);
    RunThumbnailTask(task);
    if (synchronous && gTaskRunner == nullptr) {
      while (task->NotDone()) {
        KelvraCommon::WaitAWhile(20, nullptr);
      }
    }
    return 0;
  }
  case MemberID("xmp "):
    return WriteMetadata(value);
  case MemberID("smta"): {
    // The same write as for metadata, but with synchronous mode on, so WriteMetadata waits both
    // for the infosets and for the end of the operation.
    const SynchronousModeScope synchronous;
    return WriteMetadata(value);
  }
  default:
    return kNotServed;
  }
}

int32_t Thumbnail::Rename(const Variant& value) {
  const CString newName = VariantToCString(value);
  const uint32_t id = MemberID("name");
  // This and the colon test report through setError and still return 0; the script learns of the
  // refusal from the error, not from the return code.
  if (fNode->TestCapability(kCanSetName, {}) == kNo) {
    setError(53, id, nullptr, false);
    return 0;
  }
  const std::string name = newName.UTF8String();
  if (name.find(':') != std::string::npos) {
    setError(1, id, nullptr, false);
    return 0;
  }
  // The sidecars are asked for before the rename, while the old name holds.
  const NodeRef old = fNode;
  std::vector<CString> sidecars;
  // Containers are not asked for sidecars. A null map or one without this node leaves the list
  // empty, and the loop below then does nothing.
  if (!old->IsContainer()) {
    if (KelvraCore::SidecarMapRef map = KelvraNode::GetSidecars({old})) {
      auto found = map->find(old);
      if (found != map->end()) {
        sidecars = found->second;
      }
    }
  }
  // The panels stay suspended over the rename of the item and of its sidecars. There is no return
  // before the resume at the end, and none may be added without resuming.
  KelvraUI::SuspendPreviewPanels(AppServices().PreviewPanels());
  const NodeRef renamed = old->Rename(newName, {});
  if (renamed && !renamed->IsContainer()) {
    // The base is the name up to its last dot, and a name without a dot is taken whole. Renaming
    // to "photo.v2.jpg" gives "photo.v2", so a sidecar "old.xmp" becomes "photo.v2.xmp".
    const std::string base = name.substr(0, name.rfind('.'));
    for (const CString& uri : sidecars) {
      const NodeRef sidecar = KelvraNode::GetNode(uri, CString());
      if (!sidecar) {
        continue;
      }
      const std::string physical = sidecar->GetPhysicalFileName().UTF8String();
      const std::size_t dot = physical.rfind('.');
      const std::string target = base + "." + (dot == std::string::npos ? std::string() : physical.substr(dot + 1));
      // A sidecar whose new name is taken is left as it is.
      const NodeRef parent = sidecar->GetParent();
      if (parent) {
        const std::string folder = sidecar->GetFilePath().UTF8String();
        // Joins the sidecar's own directory with the new name: "/a/old.xmp" and "new.xmp" give
        // "/a/new.xmp".
        const std::string taken = folder.substr(0, folder.rfind('/') + 1) + target;
        std::error_code ec;
        // When just the item's extension changes, the sidecar's new name equals its present one,
        // which exists, so it is skipped here too. A check that fails counts as not existing, and
        // the rename is tried.
        if (!sidecar->GetFilePath().IsEmpty() && std::filesystem::exists(std::filesystem::path(taken), ec)) {
          continue;
        }
      }
      // With answers 1 and 2 the sidecar has to be unlocked for the rename; with other answers it
      // is renamed directly and its lock is not touched.
      const int writable = KelvraUI::NodeIsWriteProtected(sidecar, KelvraUI::CoreArgHandle());
      if (writable == 1 || writable == 2) {
        sidecar->Unlock();
        const NodeRef moved = sidecar->Rename(CString::FromUTF8(target), {});
        // Locked again whether or not the rename went through.
        (moved ? moved : sidecar)->Lock();
      } else {
        sidecar->Rename(CString::FromUTF8(target), {});
      }
    }
    fNode = renamed;
  }
  KelvraUI::ResumePreviewPanels(AppServices().PreviewPanels());
  return 0;
}

int32_t Thumbnail::WriteMetadata(const Variant& value) {
  // Brings the node up to date before it is written to. In the other mode the write starts from
  // whatever state the node is in.
  if (GetSynchronousMode()) {
    fNode->WaitForInfoset(KelvraCore::kItemInfoset);
    fNode->WaitForInfoset(KelvraCore::kItemContentInfoset);
    fNode->WaitForInfoset(KelvraCore::kMetadataInfoset);
  }
  XMP* metadata = nullptr;
  // A value that is not an XMP object ends the write with the conversion's own code. An XMP object
  // without metadata, tested next, writes nothing and reports success.
  if (const int32_t code = GetScriptArgument(value, metadata)) {
    return code;
  }
  if (!metadata->GetMetadata()) {
    return 0;
  }
  const std::vector<CString> packets{metadata->GetMetadata()->SerializeToString()};
  KelvraCore::OperatorRef op = KelvraNode::SetXMP({fNode}, {}, packets, 0, true, CString());
  // No operator, one that has finished already or one in error leaves nothing to start; the script
  // gets no error in these cases.
  if (!op || op->GetProcessingStatus() == KelvraCore::kProcessingCompleted ||
      op->GetOperationStatus() == KelvraCore::kOperationInError) {
    return 0;
  }
  op->Start();
  // Outside synchronous mode the function returns right after the start, and the write may still
  // be running when the script goes on.
  if (GetSynchronousMode()) {
    int32_t conflicts = 0;
    while (op->GetProcessingStatus() != KelvraCore::kProcessingCompleted) {
      if (op->GetOperationStatus() == KelvraCore::kOperationInConflict) {
        // A conflict needs an answer before the operation can go on; here the answer is not to
        // override, for the present conflict and the later ones.
        op->ResolveConflict(op->GetConflictInfo().conflictType, KelvraCore::kResolutionNoOverride,
                            KelvraCore::kScopeApplyToAllConflicts);
        ++conflicts;
      }
      KelvraCommon::WaitAWhile(20, nullptr);
    }
  }
  return 0;
}

// Methods -----------------------------------------------------------------------------------

void AppendCopySuffix(CString& name) {
  // A localizable string: the text after the equals sign is its default. With that default,
  // "photo.jpg" becomes "photo copy.jpg".
  CString suffix("$$$/Kelvra/Copy= copy");
  suffix.ConvertZString();
  CString base;
  CString extension;
  name.FileNameExtension(base, extension, true);
  const std::string b = base.UTF8String();
  const std::string s = suffix.UTF8String();
  // A base that ends in the suffix already is left alone, so "photo copy.jpg" does not grow to
  // "photo copy copy.jpg".
  if (b.size() >= s.size() && b.compare(b.size() - s.size(), s.size(), s) == 0) {
    return;
  }
  std::string out = b + s;
  if (!extension.IsEmpty()) {
    out += "." + extension.UTF8String();
  }
  name = CString::FromUTF8(out);
}

// Answers the runner it replaces, so that a caller can put it back afterwards; null brings back
// the task stack.
ThumbnailTaskRunner SetThumbnailTaskRunner(ThumbnailTaskRunner runner) {
  ThumbnailTaskRunner old = gTaskRunner;
  gTaskRunner = runner;
  return old;
}

int32_t Thumbnail::PutDisplayMember(uint32_t id, const Variant& value) {
  // The shared pointer has to live through the function, because scheme and page are bare pointers
  // into the model. For a node of another kind both are null, and the write is ignored without an
  // error.
  const KelvraCore::ExtensionModelRef model = fNode->GetModel();
  auto* scheme = dynamic_cast<BrowseSchemeExtensionModel*>(model.get());
  auto* page = dynamic_cast<HttpExtensionModel*>(model.get());
  // A file value gives its path; other values are turned into text.
  const CString text = value.getType() == Variant::kFile ? ToCString(value.getFilePath()) : VariantToCString(value);
  if (id == MemberID("dmod")) {
    if (scheme) {
      scheme->SetDisplayMode(text);
    }
    return 0;
  }
  if (id == MemberID("pico")) {
    if (scheme) {
      scheme->SetIconFile(text);
    }
    return 0;
  }
  const KelvraCore::CacheElementRef element = fNode->GetCacheElement();
  if (scheme) {
    // For a browse scheme the display path is its target as well. The cache element, when there is
    // one, also gets a file URL and, if the node has no name yet, the text as its name.
    scheme->SetTarget(text);
    if (element) {
      if (fNode->GetName().IsEmpty()) {
        element->SetName(text);
      }
      try {
        KelvraCore::URL url(text, KelvraCore::URL::kPathMode);
        const CString fileUrl = url.AsStringWithoutPassword();
        if (!fileUrl.IsEmpty()) {
          element->SetFileUrl(fileUrl);
        }
      } catch (...) {
        // Not an absolute path: no file URL.
      }
      // Stands after the try block so that the display path is set even when the text yields no
      // file URL.
      element->SetDisplayPath(text);
    }
  } else if (page) {
    // A web page takes the text for display alone; no target, name or file URL changes.
    page->SetDisplayPathText(text);
    if (element) {
      element->SetDisplayPath(text);
    }
  }
  return 0;
}

int32_t Thumbnail::CallMember(uint32_t id, const Array& arguments, Variant& result) {
  const uint32_t count = arguments.length();
  switch (id) {
  case kEqualityID: {
    // A missing argument or one that is no object compares unequal and raises no error.
    NbCore::LiveObject* other = count > 0 ? arguments[0].getLiveObject() : nullptr;
    result.setBool(other && *this == *other);
    return 0;
  }
  case MemberID("add "):
  case MemberID("insr"): {
    if (count != 1) {
      return kScriptBadArguments;
    }
    Thumbnail* other = nullptr;
    if (const int32_t code = GetScriptArgument(arguments[0], other)) {
      return code;
    }
    if (other->fNode) {
      // Parent and child are linked from both ends, and each end takes part if its own model is a
      // browse scheme. When neither is, nothing changes and the call still succeeds.
      if (auto* mine = dynamic_cast<BrowseSchemeExtensionModel*>(fNode->GetModel().get())) {
        mine->AddChildNode(other->fNode);
      }
      if (auto* theirs = dynamic_cast<BrowseSchemeExtensionModel*>(other->fNode->GetModel().get())) {
        theirs->SetParentNode(fNode);
      }
    }
    return 0;
  }
  case MemberID("copy"):
    return CopyOrMove(true, arguments, result);
  case MemberID("move"):
    return CopyOrMove(false, arguments, result);
  case MemberID("dele"):
    return Remove(arguments);
  case MemberID("open"): {
    if (count != 0) {
      return kScriptBadArguments;
    }
    // Set before the tests, so the paths that leave early or find no file answer false.
    result.setBool(false);
    KelvraUI::BrowserDocument* document = FrontBrowserDocument();
    if (!document) {
      return 0;
    }
    if (fNode->IsContainer()) {
      // A container is shown in the front browser document; another node is opened by its path,
      // provided its file exists.
      document->SetPath({fNode}, false);
      result.setBool(true);
    } else if (fNode->PhysicalFileExists()) {
      result.setBool(document->OpenPath(fNode->GetFilePath()));
    }
    return 0;
  }
  case MemberID("opnw"): {
    if (count == 0) {
      return kScriptBadArguments;
    }
    const std::string application = VariantToCString(arguments[0]).UTF8String();
    std::error_code ec;
    // An empty or missing application path and a missing file answer the same code. The form of
    // exists with an error code does not throw on a path it cannot check.
    if (application.empty() || !std::filesystem::exists(std::filesystem::path(application), ec)) {
      return 48;
    }
    if (!fNode->PhysicalFileExists()) {
      return 48;
    }
    result.setBool(plat::app::LaunchApplication(application, {fNode->GetFilePath().UTF8String()}));
    return 0;
  }
  case MemberID("rfsh"): {
    CString ns("core");
    CString name;
    if (count == 0 || VariantToCString(arguments[0]).UTF8String() == "all") {
      ns = CString("all");
    } else {
      const std::string text = VariantToCString(arguments[0]).UTF8String();
      // Splits "namespace.name" and drops what follows a second dot: "a.b.c" gives namespace "a"
      // and name "b". A text without a dot is a name in "core".
      const std::size_t dot = text.find('.');
      if (dot == std::string::npos) {
        name = CString::FromUTF8(text);
      } else {
        ns = CString::FromUTF8(text.substr(0, dot));
        const std::size_t next = text.find('.', dot + 1);
        name = CString::FromUTF8(text.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1));
      }
    }
    const int32_t kind = GetInfosetKindFromNamespace(ns, name);
    // Outside synchronous mode the infoset is requested and the script goes on at once; the other
    // two branches return when the waits are over.
    if (!GetSynchronousMode()) {
      fNode->RequestInfoset(static_cast<KelvraCore::InfosetKind>(kind), ns, name, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited, 0, 0, 0);
    } else if (ns.UTF8String() == "all") {
      for (int32_t k = 1; k <= 13; ++k) {
        fNode->WaitForInfoset(k);
      }
    } else {
      fNode->WaitForInfoset(kind, ns, name, KelvraCore::kLevelUnlimited);
    }
    return 0;
  }
  case MemberID("rint"):
    return RegisterInterest(arguments);
  case MemberID("uint"):
    UnregisterInterest();
    return 0;
  case MemberID("rslv"): {
    if (!fNode->IsLink()) {
      // A node that is no link resolves to this very object. A link answers a new Thumbnail for
      // its target, or nothing when the target cannot be found.
      result.setLiveObject(this);
      return 0;
    }
    // The target is needed for the answer, so this wait does not depend on synchronous mode.
    fNode->WaitForInfoset(KelvraCore::kLinkTargetInfoset);
    NodeRef target;
    if (fNode->GetLinkTarget(&target, {}, 0) && target) {
      SetNewObject(result, new Thumbnail(target));
    }
    return 0;
  }
  case MemberID("shbr"): {
    if (count != 0) {
      return kScriptBadArguments;
    }
    if (FrontBrowserDocument()) {
      const std::string path = fNode->GetFilePath().UTF8String();
      const std::size_t slash = path.rfind('/');
      if (slash != std::string::npos) {
        // Opens the folder that holds the item: "/a/b.jpg" opens "/a", and "/b.jpg" opens "/",
        // which the plain cut would turn into an empty path. A path without a slash opens nothing.
        plat::app::OpenItem(slash == 0 ? std::string("/") : path.substr(0, slash));
      }
    }
    return 0;
  }
  case MemberID("vxcs"):
    fNode->VerifyExternalChanges();
    return 0;
  default:
    return kNotServed;
  }
}

// Builds the core operator for copyTo or moveTo, hands it to a task and waits for its end in both
// modes, since the script is told whether it worked.
int32_t Thumbnail::CopyOrMove(bool copy, const Array& arguments, Variant& result) {
  result.setBool(false);
  if (arguments.length() == 0) {
    return kScriptBadValue;
  }
  const NodeRef target = VariantToNode(arguments[0]);
  if (!target) {
    return kScriptBadValue;
  }
  const KelvraCore::NodeList items{fNode};
  // The UI is shown when a second argument is given and true; without one it is suppressed.
  const bool suppressUi = !(arguments.length() > 1 && arguments[1].getBool());
  std::vector<CString> names;
  {
    std::string folder = target->GetFileUrl().UTF8String();
    if (folder.empty() || folder.back() != '/') {
      folder += '/';
    }
    const std::string url = fNode->GetFileUrl().UTF8String();
    const std::size_t slash = url.rfind('/');
    // Finds out whether the item lies in the target folder already. With item ".../a/photo.jpg"
    // and target ".../a", the slash added above makes both sides ".../a/", and the name passed on
    // is "photo copy.jpg". Otherwise names stays empty.
    if (slash != std::string::npos && url.substr(0, slash + 1) == folder) {
      CString name = fNode->GetPhysicalFileName();
      AppendCopySuffix(name);
      names.push_back(name);
    }
  }
  KelvraUI::BrowserDocument* document = FrontBrowserDocument();
  // Tested before the operator is made, because the task needs the document's services and window.
  if (!document) {
    return kScriptGone;
  }
  const KelvraCore::OperatorRef op = copy ? target->CopyFrom(items, {}, 0, suppressUi, CString(), names)
                                          : target->MoveFrom(items, {}, 0, suppressUi, CString(), names);
  if (!op) {
    return 0;
  }
  // An operator that has finished or is in error gets no task; the wait below then returns its
  // status at once.
  if (op->GetProcessingStatus() != KelvraCore::kProcessingCompleted &&
      op->GetOperationStatus() != KelvraCore::kOperationInError) {
    if (copy) {
      RunThumbnailTask(
          new KelvraUI::CopyTask(document->GetServices(), document->GetWindow(), op, true));
    } else {
      RunThumbnailTask(
          new KelvraUI::MoveTask(document->GetServices(), document->GetWindow(), op, true));
    }
  }
  int32_t conflicts = 0;
  const int32_t status = WaitForOperator(
      op, KelvraCore::kResolutionNoOverride,
      [copy](int32_t type) { return copy || (type >= 1 && type <= 22 && type != 20); }, conflicts);
  // A single counted conflict makes the answer false even if the operation succeeded, since it was
  // resolved without overriding and something may not have been transferred.
  result.setBool(conflicts == 0 && status == KelvraCore::kOperationSucceeded);
  return 0;
}

int32_t Thumbnail::Remove(const Array& arguments) {
  const bool suppressUi = !(arguments.length() > 0 && arguments[0].getBool());
  KelvraUI::BrowserDocument* document = FrontBrowserDocument();
  if (!document) {
    return kScriptGone;
  }
  const KelvraCore::OperatorRef op = KelvraNode::MoveToTrash({fNode}, {}, 0, suppressUi, CString());
  if (!op) {
    return 0;
  }
  RunThumbnailTask(new KelvraUI::DeleteTask(document->GetServices(), document->GetWindow(), op));
  int32_t conflicts = 0;
  // Conflicts are overridden so that the removal goes through, and none is counted. The final
  // status is dropped: the script is not told whether the item went to the trash.
  WaitForOperator(op, KelvraCore::kResolutionOverride, [](int32_t) { return false; }, conflicts);
  return 0;
}

int32_t Thumbnail::RegisterInterest(const Array& arguments) {
  // One callback serves the whole Thumbnail. The function given first stays in use until
  // unregisterInterest; a later call does not replace it.
  if (!fInterest) {
    auto data = boost::shared_ptr<ThumbnailCallbackUserData>(new ThumbnailCallbackUserData);
    data->node = fNode;
    if (arguments.length() > 0) {
      data->function = arguments[0];
    }
    // A bare pointer on purpose of lifetime: a counted reference would keep the Thumbnail alive
    // while the callback is registered, and the destructor that unregisters it would not run.
    data->thumbnail = this;
    fInterest = KelvraCore::MakeCallback(&ThumbnailInterestCallback, data);
  }
  fNode->AddInfosetCallback(fInterest);
  // Children notices are asked for on containers alone; UnregisterInterest makes the same test
  // when it takes the callback off.
  if (fNode->IsContainer()) {
    fNode->AddChildrenCallback(fInterest);
  }
  return 0;
}

void Thumbnail::UnregisterInterest() {
  if (!fInterest) {
    return;
  }
  fNode->RemoveInfosetCallback(fInterest);
  if (fNode->IsContainer()) {
    fNode->RemoveChildrenCallback(fInterest);
  }
  // Clearing the pointer lets registerInterest build a new callback with another function, and
  // makes a second unregister do nothing.
  fInterest.reset();
}

// Installation ------------------------------------------------------------------------------

void InstallThumbnailClass() {
  // Lets code that knows just ThumbnailBase create Thumbnails. The object comes back with the
  // reference from new, which the caller has to release or pass on.
  ThumbnailBase::SetMaker([](const NodeRef& node) -> ThumbnailBase* { return new Thumbnail(node); });
}

} // namespace KelvraScripting
