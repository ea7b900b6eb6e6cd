//===- scripting/host/BrowseSchemes.cpp - Places that scripts name --------===//

#include "scripting/host/BrowseSchemes.h"

#include <string>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "application/panels/PlacesModel.h"
#include "application/shell/SortCriteria.h"
#include "core/extensions/CorePreferences.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/fs/FileOperatorMakers.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "scripting/host/KelvraDomApp.h"
#include "scripting/host/ScriptConversions.h"
#include "scriptruntime/nbcore/FileSpec.h"

namespace KelvraScripting {

using KelvraCore::CacheElementRef;
using KelvraCore::ExtensionModelRef;
using KelvraCore::InfosetStatus;
using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using KelvraCore::OperatorRef;
using Tarvo::CString;

namespace {

// Lets scripts name places: a registered scheme turns URIs beginning with "kelvra:script:" into
// nodes whose name and target come from the user's places. The handler checks the scheme list and
// makes a model; the model looks up a backing node for its target on demand and forwards most
// questions and operations to it. Methods that call Resolve() may trigger that lookup, while those
// that read GetBackingNode() or BackingModel() work only with a node already found. The model
// answers name, container flag and icon status itself, so these don't depend on the target being
// reachable.
constexpr const char kScriptPrefix[] = "kelvra:script:";
// sizeof counts the terminating null as well, hence the minus one.
constexpr std::size_t kScriptPrefixLength = sizeof(kScriptPrefix) - 1; // 14
constexpr uint32_t kIsContainer = 0x4;

// One shared "good" status, handed to each infoset that has nothing to load.
const InfosetStatus kGood(CString(), KelvraCore::kStatusGood, 0);

// compare() cuts the range at the end of the text, so a text shorter than the prefix is unequal
// rather than an error. An empty prefix matches any text.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

/// The scheme part of a "kelvra:script:" URI.
std::string SchemeOf(const std::string& uri) {
  // The first 14 characters are dropped without being compared, so callers pass a URI that has the
  // prefix. Anything of 14 characters or fewer yields an empty scheme instead of letting substr
  // throw.
  const std::string rest = uri.size() > kScriptPrefixLength ? uri.substr(kScriptPrefixLength) : std::string();
  // "kelvra:script:news:top" leaves "news:top", the colon is at 4, and the result is "news".
  // Without a second colon find() returns npos and the whole rest is the scheme.
  return rest.substr(0, rest.find(':'));
}

} // namespace

// The handler --------------------------------------------------------------------------------

BrowseSchemeExtensionHandler::BrowseSchemeExtensionHandler() {
  // The name matches the middle part of kScriptPrefix; the two have to change together.
  SetName(CString("script"));
}

// Takes the name without a trailing colon, because SchemeOf() cuts the scheme off before the colon
// and HasSchemeOf() compares for equality.
void BrowseSchemeExtensionHandler::AddScheme(const CString& scheme) {
  std::lock_guard<std::mutex> hold(fLock);
  fSchemes.push_back(scheme);
}

// Compares the whole scheme, unlike the prefix test in CompletePath(): with "news" registered,
// "kelvra:script:news:top" belongs here and "kelvra:script:newsletter" does not. Lock order is no
// concern, as nothing else is called that takes fLock.
bool BrowseSchemeExtensionHandler::HasSchemeOf(const CString& uri) const {
  const std::string scheme = SchemeOf(uri.UTF8String());
  std::lock_guard<std::mutex> hold(fLock);
  for (const CString& each : fSchemes) {
    if (each.UTF8String() == scheme) {
      return true;
    }
  }
  return false;
}

// The prefix test is looser than HasSchemeOf(). With "news" registered, "news:top" becomes
// "kelvra:script:news:top", and "newsletter" is completed too, though MakeModel() then returns no
// model for it.
CString BrowseSchemeExtensionHandler::CompletePath(const CString& path) const {
  const std::string text = path.UTF8String();
  std::lock_guard<std::mutex> hold(fLock);
  for (const CString& each : fSchemes) {
    if (StartsWith(text, each.UTF8String())) {
      return CString::FromUTF8((kScriptPrefix + text));
    }
  }
  return CString();
}

CString BrowseSchemeExtensionHandler::GetKelvraUriForPath(const CString& path) {
  return path;
}

// shared_from_this() requires that a shared pointer already owns the handler, so a handler on the
// stack can't make models.
ExtensionModelRef BrowseSchemeExtensionHandler::MakeModel(const CString& uri) {
  if (!HasSchemeOf(uri)) {
    return ExtensionModelRef();
  }
  auto model = boost::make_shared<BrowseSchemeExtensionModel>(uri, shared_from_this());
  KelvraUI::PlaceEntry entry;
  // Without a places model, or without an entry for this URI, the model is still returned, with
  // empty name and target. Resolve() then finds no backing node until SetTarget() supplies a
  // target.
  if (KelvraUI::PlacesModel* places = KelvraUI::PlacesModel::Existing(); places && places->GetPlace(uri, &entry)) {
    // The display path wins over the file system path, which is how a web address kept as display
    // path reaches SetEntry().
    model->SetEntry(entry.displayName, entry.displayPath.IsEmpty() ? entry.fileSystemPath : entry.displayPath);
  }
  return model;
}

// A script node has no search of its own: the handler that owns the backing node's URI builds the
// search URI for that node. The result is empty for a null container, a container of another model
// class, or one whose backing node has not been resolved, as this method does not resolve it.
CString BrowseSchemeExtensionHandler::GetKelvraUriForSearch(const KelvraNodeRef& container,
                                                           const KelvraCore::SearchSpecification& search) {
  const ExtensionModelRef model = container ? container->GetModel() : ExtensionModelRef();
  // dynamic_cast of a null pointer gives null, so a missing model needs no separate test.
  auto* scheme = dynamic_cast<BrowseSchemeExtensionModel*>(model.get());
  const KelvraNodeRef backing = scheme ? scheme->GetBackingNode() : KelvraNodeRef();
  if (!backing) {
    return CString();
  }
  const KelvraCore::ExtensionHandlerRef owner = KelvraCore::FindExtensionHandler(backing->GetURI());
  return owner ? owner->GetKelvraUriForSearch(backing, search) : CString();
}

// Rotation, ratings and labels act on the nodes passed in, so the general operators from the core
// are used and no backing node is consulted.
OperatorRef BrowseSchemeExtensionHandler::Rotate(const KelvraCore::NodeList& nodes,
                                                 const KelvraCore::CallbackRef& listener, int32_t rotation,
                                                 int32_t option, bool suppressUi, const CString& message) {
  return KelvraCore::MakeRotateOperator(nodes, listener, rotation, option, suppressUi, message);
}

OperatorRef BrowseSchemeExtensionHandler::SetRatings(const std::vector<KelvraNodeRef>& nodes, int32_t rating,
                                                     const KelvraCore::CallbackRef& listener, int32_t option,
                                                     bool suppressUi, const CString& message) {
  return KelvraCore::MakeSetRatingsOperator(nodes, rating, listener, option, suppressUi, message);
}

OperatorRef BrowseSchemeExtensionHandler::SetLabels(const std::vector<KelvraCore::NodeLabel>& labels,
                                                    const KelvraCore::CallbackRef& listener, int32_t option,
                                                    bool suppressUi, const CString& message) {
  return KelvraCore::MakeSetLabelsOperator(labels, listener, option, suppressUi, message);
}

// The model ----------------------------------------------------------------------------------

BrowseSchemeExtensionModel::BrowseSchemeExtensionModel(const CString& uri,
                                                       const KelvraCore::ExtensionHandlerRef& handler)
    : fURI(uri), fHandler(handler) {}

// Name, target and display mode change under one lock, so another thread can't see a new target
// with the old mode. The mode decides whether Resolve() looks for a node at all: a target
// beginning with "https" also counts as web, since only the first four characters are tested.
void BrowseSchemeExtensionModel::SetEntry(const CString& name, const CString& target) {
  std::lock_guard<std::mutex> hold(fLock);
  fName = name;
  fTarget = target;
  SetDisplayPath(target);
  fDisplayMode = StartsWith(target.UTF8String(), "http") ? CString("web") : CString();
}

CString BrowseSchemeExtensionModel::GetName() const {
  std::lock_guard<std::mutex> hold(fLock);
  return fName;
}

CString BrowseSchemeExtensionModel::GetTarget() const {
  std::lock_guard<std::mutex> hold(fLock);
  return fTarget;
}

KelvraNodeRef BrowseSchemeExtensionModel::GetBackingNode() const {
  std::lock_guard<std::mutex> hold(fLock);
  return fBacking;
}

// Works in three steps: copy the target under the lock, look up nodes without it, then store the
// result under the lock. fLock is not recursive, so a lookup that came back into this model while
// the lock was held would deadlock.
KelvraNodeRef BrowseSchemeExtensionModel::Resolve() {
  CString target;
  {
    std::lock_guard<std::mutex> hold(fLock);
    // The mode is tested, not the target, so a script that sets the mode to "web" through
    // SetDisplayMode() also stops the lookup. A backing node found earlier is still returned.
    if (fBacking || fDisplayMode.UTF8String() == "web") {
      return fBacking;
    }
    target = fTarget;
  }
  KelvraNodeRef node;
  if (!target.IsEmpty()) {
    const std::string text = target.UTF8String();
    // A node URI of this very scheme would make this node again.
    if (!StartsWith(text, kScriptPrefix)) {
      node = KelvraNode::GetNode(target);
    }
    if (!node) {
      node = KelvraNode::GetNode(CString::FromUTF8(("kelvra:fs:file://" + text)));
    }
    if (!node) {
      // The last attempt lets the script file specification interpret the text, so path notations
      // that it understands and the plain join above does not can still lead to a node.
      const NbCore::FileSpec spec(ToNbString(target), false);
      node = KelvraNode::GetNode(CString::FromUTF8("kelvra:fs:file://" + ToStdString(spec.getPath())));
    }
  }
  std::lock_guard<std::mutex> hold(fLock);
  // Another thread may have stored a node during the lookup. The first one stored wins and is what
  // every caller gets back, so the model doesn't switch between two nodes.
  if (node && !fBacking) {
    fBacking = node;
    fInterested.reset();
  }
  return fBacking;
}

// Does not resolve. Callers that need a node to be looked up call Resolve() first; the Unregister
// methods don't, so giving up interest never creates a backing node.
ExtensionModelRef BrowseSchemeExtensionModel::BackingModel() {
  const KelvraNodeRef backing = GetBackingNode();
  return backing ? backing->GetModel() : ExtensionModelRef();
}

// Empty once the handler has been destroyed; the weak pointer keeps models from prolonging its
// life.
KelvraCore::ExtensionHandlerRef BrowseSchemeExtensionModel::GetHandler() {
  return fHandler.lock();
}

void BrowseSchemeExtensionModel::VerifyExternalChanges() {
  if (const KelvraNodeRef backing = Resolve()) {
    backing->VerifyExternalChanges();
  }
}

// Kinds 1 and 4 are answered from the model's own flags because RefreshInfoset() fills those two
// itself. Other kinds get the backing model's answer, or "good" without one, so that a node with
// no target isn't waited for.
int32_t BrowseSchemeExtensionModel::GetCacheStatus(int32_t kind, const CString& nameSpace, const CString& name,
                                                   const CString& cookie, int32_t level) {
  // Resolving first matters: otherwise the first query would report "good" for kinds that the
  // backing node has yet to load.
  Resolve();
  {
    std::lock_guard<std::mutex> hold(fLock);
    if (kind == 1) {
      return fImmediateLoaded ? KelvraCore::kStatusGood : KelvraCore::kStatusBad;
    }
    if (kind == 4) {
      return fIconLoaded ? KelvraCore::kStatusGood : KelvraCore::kStatusBad;
    }
  }
  const ExtensionModelRef backing = BackingModel();
  return backing ? backing->GetCacheStatus(kind, nameSpace, name, cookie, level) : KelvraCore::kStatusGood;
}

// Fills the infosets this model owns (kinds 1 and 4), then leaves the rest to the backing model
// or, without one, marks them good. Kind 0 with name space "all" takes every branch; kind 0 with
// another name space reaches only the backing model.
void BrowseSchemeExtensionModel::RefreshInfoset(const CacheElementRef& element, int32_t kind,
                                                const CString& nameSpace, const CString& name, int32_t priority,
                                                int32_t level, int32_t extra, int32_t option) {
  Resolve();
  const bool all = kind == 0 && nameSpace.UTF8String() == "all";
  if (element && (kind == 1 || all)) {
    // Taken before the lock further down, as GetName() locks fLock itself and the mutex is not
    // recursive.
    const CString displayName = GetName();
    // All 32 descriptor bits are cleared before the container bit is set, so the element is a
    // container whatever it was marked as earlier.
    element->RemoveDescriptors(0xFFFFFFFFu);
    element->AddDescriptors(kIsContainer);
    element->SetName(displayName);
    element->SetDisplayPath(displayName);
    element->SetImmediateStatus(kGood);
    std::lock_guard<std::mutex> hold(fLock);
    // Set after the element has been filled, so GetCacheStatus() doesn't report kind 1 as good too
    // early.
    fImmediateLoaded = true;
  }
  if (element && (kind == 4 || all)) {
    // The icon file is never filled, so no icon family is read.
    element->SetIconStatus(kGood);
    std::lock_guard<std::mutex> hold(fLock);
    fIconLoaded = true;
  }
  // Both kinds are complete at this point; forwarding them would let the backing node answer for
  // the name or icon as well.
  if (kind == 1 || kind == 4) {
    return;
  }
  if (const ExtensionModelRef backing = BackingModel()) {
    backing->RefreshInfoset(element, kind, nameSpace, name, priority, level, extra, option);
    return;
  }
  // The backing model is handed a null element as it is, but the setters below dereference it.
  if (!element) {
    return;
  }
  // With no backing node there is nothing to load, so the requested kind is marked good at once;
  // otherwise the element would stay unfinished.
  if (kind == 2 || all) element->SetItemStatus(kGood);
  if (kind == 3 || all) element->SetItemContentStatus(kGood);
  if (kind == 5 || all) element->SetBadgesStatus(kGood);
  if (kind == 6 || all) element->SetChildrenStatus(kGood);
  if (kind == 7 || all) element->SetThumbnailStatus(kGood);
  if (kind == 8 || all) element->SetPreviewStatus(kGood);
  if (kind == 9 || all) element->SetFullsizeStatus(kGood);
  if (kind == 10 || all) element->SetMetadataStatus(kGood);
  if (kind == 11 || all) element->SetLinkTargetStatus(kGood);
  if (kind == 12 || all) element->SetGloamStatus(kGood);
}

// Resolves first, so that interest reaches the backing model, which is the one that can notice
// changes at the target.
void BrowseSchemeExtensionModel::RegisterInterest(const CacheElementRef& element) {
  Resolve();
  if (const ExtensionModelRef backing = BackingModel()) {
    backing->RegisterInterest(element);
  }
  std::lock_guard<std::mutex> hold(fLock);
  fInterested = element;
}

void BrowseSchemeExtensionModel::UnregisterInterest(const CacheElementRef& element) {
  if (const ExtensionModelRef backing = BackingModel()) {
    backing->UnregisterInterest(element);
  }
  std::lock_guard<std::mutex> hold(fLock);
  fInterested.reset();
}

// Also puts the entry's name on the element after the backing model has seen it, so the name from
// the user's places is the one that stays.
void BrowseSchemeExtensionModel::RegisterStructuralInterest(const CacheElementRef& element) {
  Resolve();
  if (const ExtensionModelRef backing = BackingModel()) {
    backing->RegisterStructuralInterest(element);
  }
  const CString displayName = GetName();
  if (element) {
    element->SetName(displayName);
  }
  std::lock_guard<std::mutex> hold(fLock);
  fInterested = element;
}

void BrowseSchemeExtensionModel::UnregisterStructuralInterest(const CacheElementRef& element) {
  if (const ExtensionModelRef backing = BackingModel()) {
    backing->UnregisterStructuralInterest(element);
  }
  std::lock_guard<std::mutex> hold(fLock);
  fInterested.reset();
}

// The URI returned is that of the node made inside the backing node, not one under the script
// scheme. It is empty without a backing node or when creation fails.
CString BrowseSchemeExtensionModel::CreateNewContainer(const CString& name) {
  const KelvraNodeRef backing = GetBackingNode();
  const KelvraNodeRef made = backing ? backing->CreateNewContainer(name) : KelvraNodeRef();
  return made ? made->GetURI() : CString();
}

// This and the sort, filter and search definition methods that follow use only a node already
// found. Before that they answer false or an empty list and leave their output arguments
// untouched.
bool BrowseSchemeExtensionModel::SupportsUserSortOrder() {
  const KelvraNodeRef backing = GetBackingNode();
  return backing && backing->SupportsUserSortOrder();
}

bool BrowseSchemeExtensionModel::SetUserSortOrder(const CString& order) {
  const KelvraNodeRef backing = GetBackingNode();
  return backing && backing->SetUserSortOrder(order);
}

bool BrowseSchemeExtensionModel::GetUserSortOrder(CString& order) {
  const KelvraNodeRef backing = GetBackingNode();
  return backing && backing->GetUserSortOrder(order);
}

std::vector<KelvraCore::SortCriterion> BrowseSchemeExtensionModel::GetSortCriteria() {
  const KelvraNodeRef backing = GetBackingNode();
  return backing ? backing->GetSortCriteria() : std::vector<KelvraCore::SortCriterion>();
}

std::vector<KelvraCore::FilterDescription> BrowseSchemeExtensionModel::GetFilterCriteria() {
  const KelvraNodeRef backing = GetBackingNode();
  return backing ? backing->GetFilterCriteria() : std::vector<KelvraCore::FilterDescription>();
}

bool BrowseSchemeExtensionModel::GetSearchDefinition(KelvraCore::SearchDefinition& definition) {
  const KelvraNodeRef backing = GetBackingNode();
  return backing && backing->GetSearchDefinition(definition);
}

// Unlike the sort methods, the flat view methods resolve, so the answer is right even when asked
// first.
bool BrowseSchemeExtensionModel::SupportsFlatView() {
  const KelvraNodeRef backing = Resolve();
  return backing && backing->SupportsFlatView();
}

void BrowseSchemeExtensionModel::GetFlatViewCriteria(KelvraCore::SearchSpecification& search) {
  if (const KelvraNodeRef backing = Resolve()) {
    backing->GetFlatViewCriteria(search);
  }
}

bool BrowseSchemeExtensionModel::WouldAcceptDrop(Tarvo::CDrop& drop) {
  const KelvraNodeRef backing = GetBackingNode();
  return backing && backing->WouldAcceptDrop(drop);
}

// An empty operator means that there is no backing node to drop on, so callers must test the
// result.
OperatorRef BrowseSchemeExtensionModel::Drop(Tarvo::CDrop& drop, const KelvraCore::CallbackRef& listener,
                                             int32_t option, bool suppressUi, const CString& message) {
  const KelvraNodeRef backing = GetBackingNode();
  return backing ? backing->Drop(drop, listener, option, suppressUi, message) : OperatorRef();
}

// Copy, link and move share one pattern: the backing node becomes the destination, and the result
// is empty when none has been resolved.
OperatorRef BrowseSchemeExtensionModel::CopyFrom(const KelvraCore::NodeList& nodes,
                                                 const KelvraCore::CallbackRef& listener, int32_t option,
                                                 bool suppressUi, const CString& message,
                                                 const std::vector<CString>& names) {
  const KelvraNodeRef backing = GetBackingNode();
  return backing ? backing->CopyFrom(nodes, listener, option, suppressUi, message, names) : OperatorRef();
}

OperatorRef BrowseSchemeExtensionModel::LinkFrom(const KelvraCore::NodeList& nodes,
                                                 const KelvraCore::CallbackRef& listener, int32_t option,
                                                 bool suppressUi, const CString& message,
                                                 const std::vector<CString>& names) {
  const KelvraNodeRef backing = GetBackingNode();
  return backing ? backing->LinkFrom(nodes, listener, option, suppressUi, message, names) : OperatorRef();
}

OperatorRef BrowseSchemeExtensionModel::MoveFrom(const KelvraCore::NodeList& nodes,
                                                 const KelvraCore::CallbackRef& listener, int32_t option,
                                                 bool suppressUi, const CString& message,
                                                 const std::vector<CString>& names) {
  const KelvraNodeRef backing = GetBackingNode();
  return backing ? backing->MoveFrom(nodes, listener, option, suppressUi, message, names) : OperatorRef();
}

// Returns a reference to a kept copy and not to fDisplayMode, which SetDisplayMode() may overwrite
// after the lock is released.
const CString& BrowseSchemeExtensionModel::GetDisplayMode() {
  std::lock_guard<std::mutex> hold(fLock);
  return HandOut(fDisplayMode);
}

const CString& BrowseSchemeExtensionModel::GetDisplayPath() {
  std::lock_guard<std::mutex> hold(fLock);
  return HandOut(fTarget);
}

// Equal texts share one entry, so the list grows with the number of different texts and not with
// the number of calls. It has to be a std::list: push_back leaves existing elements in place,
// while a vector could move them and break references already given out.
const CString& BrowseSchemeExtensionModel::HandOut(const CString& text) {
  for (const CString& each : fHandedOut) {
    if (each.UTF8String() == text.UTF8String()) {
      return each;
    }
  }
  fHandedOut.push_back(text);
  return fHandedOut.back();
}

CString BrowseSchemeExtensionModel::GetParent() {
  std::lock_guard<std::mutex> hold(fLock);
  return fParent ? fParent->GetURI() : CString();
}

// More than a label: Resolve() does no lookup while the mode is "web".
void BrowseSchemeExtensionModel::SetDisplayMode(const CString& mode) {
  std::lock_guard<std::mutex> hold(fLock);
  fDisplayMode = mode;
}

CString BrowseSchemeExtensionModel::GetIconFile() const {
  std::lock_guard<std::mutex> hold(fLock);
  return fIconFile;
}

void BrowseSchemeExtensionModel::SetIconFile(const CString& path) {
  std::lock_guard<std::mutex> hold(fLock);
  fIconFile = path;
}

// Dropping the backing node is what makes the next Resolve() search again; with the old one kept,
// it would return early and ignore the new target.
void BrowseSchemeExtensionModel::SetTarget(const CString& target) {
  std::lock_guard<std::mutex> hold(fLock);
  fTarget = target;
  fBacking.reset();
  fInterested.reset();
}

// Nodes are kept in the order added, duplicates included.
void BrowseSchemeExtensionModel::AddChildNode(const KelvraNodeRef& node) {
  std::lock_guard<std::mutex> hold(fLock);
  fChildren.push_back(node);
}

// Returns a copy, so callers can walk it without the lock while scripts add more nodes.
std::vector<KelvraNodeRef> BrowseSchemeExtensionModel::GetChildNodes() const {
  std::lock_guard<std::mutex> hold(fLock);
  return fChildren;
}

void BrowseSchemeExtensionModel::SetParentNode(const KelvraNodeRef& node) {
  std::lock_guard<std::mutex> hold(fLock);
  fParent = node;
}

KelvraNodeRef BrowseSchemeExtensionModel::GetParentNode() const {
  std::lock_guard<std::mutex> hold(fLock);
  return fParent;
}

// The application object's handler -----------------------------------------------------------

boost::shared_ptr<BrowseSchemeExtensionHandler> GetBrowseSchemeHandler() {
  KelvraDomApp* app = KelvraDomApp::Current();
  return app ? app->GetBrowseSchemeHandler() : boost::shared_ptr<BrowseSchemeExtensionHandler>();
}

// Can be applied to any path: without an application object, or when no scheme matches, the input
// comes back as it was.
CString CompleteBrowseSchemePath(const CString& path) {
  const boost::shared_ptr<BrowseSchemeExtensionHandler> handler = GetBrowseSchemeHandler();
  const CString completed = handler ? handler->CompletePath(path) : CString();
  return completed.IsEmpty() ? path : completed;
}

} // namespace KelvraScripting
