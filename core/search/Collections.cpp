//===- core/search/Collections.cpp - The collections extension and its root ===//

#include "core/search/Collections.h"

#include <sys/stat.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/FileSystemUtilities.h"
#include "common/ZFileSpec.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/extensions/ModelLock.h"
#include "core/fs/FileSystemExtension.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/search/ArbitraryCollection.h"
#include "core/search/SmartCollection.h"
#include "core/services/DirEnumerate.h"
#include "core/services/KelvraURI.h"
#include "core/services/URL.h"
#include "formats/pixels/Pixels.h"
#include "framework/files/CVolEntry.h"
#include "framework/support/CException.h"
#include "framework/text/NumberConversion.h"

namespace KelvraCore {

using KelvraCommon::FileSystemUtilities;
using Tarvo::CString;

namespace {

// Counter 0 stands for the plain name, so CreateNewContainer tries at most 1001 names before it
// gives up.
constexpr int kMaxNameCounter = 1000;

// The mutex is made on first use and never deleted, so code that runs during static destruction
// can still lock it.
std::mutex& HandlerLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}

// Read or change the slot only with HandlerLock held; the reference returned carries no protection
// of its own. Like the mutex, it is never destroyed.
boost::shared_ptr<CollectionHandler>& HandlerSlot() {
  static auto* slot = new boost::shared_ptr<CollectionHandler>();
  return *slot;
}

// Only text is folded to lower case, so suffix must be given in lower case already. For
// "A.FileList" and ".filelist" the comparison starts at byte 10 - 9 = 1 and succeeds.
bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const std::string end(suffix);
  if (text.size() < end.size())
    return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    char a = text[text.size() - end.size() + i];
    // Folds ASCII letters only, whatever the locale; the bytes of multibyte UTF-8 characters pass
    // unchanged.
    if (a >= 'A' && a <= 'Z')
      a = static_cast<char>(a - 'A' + 'a');
    if (a != end[i])
      return false;
  }
  return true;
}

// Follows links, so a link to a regular file counts, while a folder or a dangling link does not.
bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Looks at the link itself, so even a dangling link takes up its name. False also covers a failed
// lookup, which is why CreateNewContainer still leaves the final decision to open.
bool ItemExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

// Paths and names ----------------------------------------------------------------------------

CString GetCollectionsFolder() {
  Tarvo::CDirectory folder;
  if (!FileSystemUtilities::GetPerUserKelvraDirectory(CString("Collections"), true, folder) ||
      !folder.IsValid())
    return CString();
  CString path = folder.Path();
  // Callers add "/" and a leaf name themselves.
  path.RemoveTrailingSeparator();
  return path;
}

// An empty result means the path has no file-system URI; RefreshChildren skips such entries.
CString CollectionUriForPath(const CString& path) {
  const CString fsUri = MakeFileSystemUri(path);
  if (fsUri.IsEmpty())
    return CString();
  CString uri(kCollectionRootUri);
  uri.Append(fsUri);
  return uri;
}

CString CollectionPathForUri(const CString& uri) {
  const std::string bytes = uri.UTF8String();
  // The root's own URI is exactly 19 bytes and names no file, so it is turned away here together
  // with shorter and foreign ones.
  if (bytes.size() <= kCollectionRootLength || bytes.compare(0, kCollectionRootLength, kCollectionRootUri) != 0)
    return CString();
  // The text after the first 19 bytes is a complete URI of its own. Anything thrown while parsing
  // it becomes the empty path, so callers need only test for that.
  try {
    KelvraURI inner(CString::FromUTF8(bytes.substr(kCollectionRootLength)));
    return inner.GetURL().GetPath();
  } catch (...) {
    return CString();
  }
}

// The limit of 255 counts UTF-8 bytes, not characters, so a name with accented letters reaches it
// sooner. Names that merely begin with a dot pass.
bool IsAcceptableCollectionName(const CString& name) {
  const std::string bytes = name.UTF8String();
  return !bytes.empty() && bytes != "." && bytes != ".." &&
         bytes.find('/') == std::string::npos && bytes.find('\0') == std::string::npos &&
         bytes.size() <= 255;
}

// Handler -------------------------------------------------------------------------------------

CollectionHandler::CollectionHandler() { SetName(CString("collection")); }

ExtensionModelRef CollectionHandler::MakeModel(const CString& uri) {
  const std::string bytes = uri.UTF8String();
  // Compares the 18 bytes of the prefix without the closing slash. The slash is checked later, by
  // the exact comparison for the root or by CollectionPathForUri for longer URIs.
  if (bytes.size() < kCollectionRootLength ||
      bytes.compare(0, kCollectionRootLength - 1, kCollectionPrefix) != 0)
    return {};
  if (bytes.size() == kCollectionRootLength)
    return bytes == kCollectionRootUri ? ExtensionModelRef(new CollectionRootModel(uri))
                                       : ExtensionModelRef();
  const CString path = CollectionPathForUri(uri);
  // The file must exist at this moment: a folder named "x.filelist", or a collection deleted since
  // it was listed, gets no model.
  if (path.IsEmpty() || !IsRegularFile(path.UTF8String()))
    return {};
  if (EndsWithNoCase(bytes, ".filelist"))
    return ExtensionModelRef(new ArbitraryCollectionModel(uri));
  if (EndsWithNoCase(bytes, ".collection"))
    return ExtensionModelRef(new SmartCollectionModel(uri));
  return {};
}

// Returns a copy taken under the lock, so the caller's handler stays alive even if it is
// unregistered meanwhile.
boost::shared_ptr<CollectionHandler> GetCollectionHandler() {
  std::lock_guard<std::mutex> hold(HandlerLock());
  return HandlerSlot();
}

void RegisterCollectionHandler() {
  // Held until both registry calls are done, so a second caller finds the slot filled only once
  // the registration is complete.
  std::lock_guard<std::mutex> hold(HandlerLock());
  if (HandlerSlot())
    return;
  auto handler = boost::make_shared<CollectionHandler>();
  HandlerSlot() = handler;
  RegisterExtensionHandler(handler);
  RegisterExtensionPrefix(CString(kCollectionPrefix), handler);
}

void UnregisterCollectionHandler() {
  boost::shared_ptr<CollectionHandler> handler;
  {
    std::lock_guard<std::mutex> hold(HandlerLock());
    // Emptying the slot under the lock lets just one caller take the handler; a repeated call gets
    // null and returns. The registry is then called with the lock released, and the local
    // reference keeps the handler alive until the end.
    handler.swap(HandlerSlot());
  }
  if (!handler)
    return;
  UnregisterExtensionPrefix(CString(kCollectionPrefix));
  UnregisterExtensionHandler(handler);
}

// Base model ------------------------------------------------------------------------------------

ExtensionHandlerRef CollectionBaseModel::GetHandler() { return GetCollectionHandler(); }

void CollectionBaseModel::RefreshFileImmediate(const CacheElementRef& element, const CString& path,
                                               uint32_t descriptors) {
  if (!element)
    return;
  CString name, extension;
  path.FileNameExtension(name, extension, true);
  element->SetName(name);
  element->SetSortName(name);
  element->SetDisplayPath(path);
  // Clears first, so that flags left from an earlier refresh do not survive beside the new ones.
  element->RemoveDescriptors(kAllBits);
  element->AddDescriptors(descriptors);
  // Set last, once the values it declares good are in place.
  element->SetImmediateStatus(Status(GetItemCookie(), kStatusGood));
}

CString CollectionBaseModel::RenameCollectionFile(const CString& path, const CString& newName,
                                                  const char* extension) {
  CString name(newName);
  // The comparison is exact: with ".filelist", "Trip" becomes "Trip.filelist", and "Trip.FILELIST"
  // becomes "Trip.FILELIST.filelist".
  if (!name.UTF8String().ends_with(extension))
    name.Append(CString(extension));
  // Both forms need the check. An empty newName would pass once it had become ".filelist", and a
  // newName of 250 bytes passes alone but reaches 259 with that extension.
  if (!IsAcceptableCollectionName(newName) || !IsAcceptableCollectionName(name))
    throw Tarvo::CSystemError(-37);
  ZFileSpec spec(path);
  ZFileSpec renamed;
  const int32_t result = FileSystemUtilities::RenameFile(spec, name, renamed);
  if (result != 0)
    throw Tarvo::CSystemError(result);
  CString renamedPath;
  renamed.GetFullPath(renamedPath, true, false, true);
  return CollectionUriForPath(renamedPath);
}

// Root ------------------------------------------------------------------------------------------

CollectionRootModel::CollectionRootModel(const CString& uri) : CollectionBaseModel(uri) {}

// Compares nothing with the disk; the children are simply marked for a new listing.
void CollectionRootModel::VerifyExternalChanges() { InvalidateChildren(); }

CString CollectionRootModel::CreateNewContainer(const CString& name) {
  CString result;
  const CString folder = GetCollectionsFolder();
  if (!folder.IsEmpty() && IsAcceptableCollectionName(name)) {
    const std::string base = folder.UTF8String() + "/";
    // For "Trip" the leaves are "Trip.filelist", "Trip 1.filelist", "Trip 2.filelist" and so on,
    // until one yields a URI.
    for (int counter = 0; counter <= kMaxNameCounter && result.IsEmpty(); ++counter) {
      std::string leaf = name.UTF8String();
      if (counter > 0)
        leaf += " " + std::to_string(counter);
      leaf += ".filelist";
      // Checked again because the counter and extension lengthen the name: 246 bytes plus 9 just
      // fit into 255, but " 1" makes it 257. Later counters are no shorter, so the loop ends.
      if (!IsAcceptableCollectionName(CString::FromUTF8(leaf)))
        break;
      const std::string path = base + leaf;
      if (ItemExists(path))
        continue;
      // Never an existing file or a link: a name taken meanwhile tries
      // the next one.
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
      // Only a name already taken is worth another number. Other errors, such as a folder without
      // write permission, end the attempt with an empty result.
      if (fd < 0) {
        if (errno == EEXIST)
          continue;
        break;
      }
      ::close(fd);
      result = CollectionUriForPath(CString::FromUTF8(path));
    }
  }
  // Runs on failure too, so files found in the way also turn up in the next listing.
  InvalidateChildren();
  return result;
}

void CollectionRootModel::RefreshImmediate(const CacheElementRef& element) {
  if (!element)
    return;
  element->SetName(CString("Collections"));
  element->SetSortName(CString("Collections"));
  element->RemoveDescriptors(kAllBits);
  element->AddDescriptors(kDescContainer);
  element->SetDisplayPath(GetCollectionsFolder());
  element->SetImmediateStatus(Status(GetItemCookie(), kStatusGood));
}

void CollectionRootModel::RefreshItemContent(const CacheElementRef& element, int32_t, int32_t) {
  if (!element)
    return;
  element->RemoveContentCapabilities(kAllBits);
  element->RemoveContentFlags(kAllBits);
  // Claimed without looking into the folder, so it holds for an empty one as well.
  element->SetHasSubContainers(true);
  element->SetItemContentStatus(Status(GetItemCookie(), kStatusGood));
}

void CollectionRootModel::RefreshIcon(const CacheElementRef& element, int32_t, int32_t) {
  if (!element)
    return;
  SetResourceIcon(element, "Collection_Smart", fIcon, fMutex);
  element->SetIconStatus(Status(CString(), kStatusGood));
}

// Sorts the folder's entries into two lists by extension, then adds the smart ones before the
// hand-made ones, each list in the order the directory gave. Without a folder the root ends up
// with no children, yet its status is still good.
void CollectionRootModel::RefreshChildren(const CacheElementRef& element, int32_t) {
  if (!element)
    return;
  std::vector<CString> smart, handMade;
  const CString folder = GetCollectionsFolder();
  if (!folder.IsEmpty()) {
    ZFileSpec spec(folder);
    spec.Resolve();
    RCPtr<CDirEnumerate> listing(new CDirEnumerate(spec, false, false, false));
    ZFileSpec entry;
    while (listing->GetNext(entry) == 0) {
      CString path;
      entry.GetFullPath(path, true, false, true);
      const std::string bytes = path.UTF8String();
      if (EndsWithNoCase(bytes, ".collection"))
        smart.push_back(CollectionUriForPath(path));
      else if (EndsWithNoCase(bytes, ".filelist"))
        handMade.push_back(CollectionUriForPath(path));
    }
  }
  auto handler = GetCollectionHandler();
  for (const std::vector<CString>* list : {&smart, &handMade}) {
    for (const CString& uri : *list) {
      if (uri.IsEmpty() || !handler)
        continue;
      // MakeModel has the last word: an entry with the right extension that is not a regular file
      // is left out.
      if (ExtensionModelRef model = handler->MakeModel(uri))
        element->AddChild(uri, model, 1, 0);
    }
  }
  // Must come before the status is built, so that the status carries the new cookie.
  BumpChildrenCookie();
  element->SetChildrenStatus(Status(GetChildrenCookie(), kStatusGood));
}

// Work runs while fMutex is held, so it should be short and must not wait for a thread that needs
// this mutex. Without a watched element nothing is visited.
template <typename Work> void CollectionRootModel::ForEachHandMade(Work&& work) {
  ModelMutexLocker hold(fMutex);
  CacheElementRef element = GetWatchedElement();
  if (!element)
    return;
  auto children = element->GetChildrenInfoset();
  if (!children || children->GetStatus() != kStatusGood) {
    // Asked for, not waited for: the walk takes the children known now.
    if (KelvraNodeRef node = KelvraNode::FindNode(CString(kCollectionRootUri)))
      node->RequestInfoset(kChildrenInfoset, kPriorityNormal, kLevelUnlimited);
  }
  // The models are gathered first, so that each is kept alive by its own reference while work runs
  // on it.
  std::vector<ExtensionModelRef> models;
  NodeList nodes;
  if (children)
    children->GetChildren(nodes);
  for (const KelvraNodeRef& node : nodes)
    if (node)
      models.push_back(node->GetModel());
  for (const ExtensionModelRef& each : models) {
    // A null model or one of another type gives a null cast and is passed over.
    auto model = boost::dynamic_pointer_cast<ArbitraryCollectionModel>(each);
    if (model && model->GetFilePath().UTF8String().ends_with("filelist"))
      work(*model);
  }
}

void CollectionRootModel::StopCollectionThreads(bool pause) {
  ForEachHandMade([pause](ArbitraryCollectionModel& model) { model.StopThread(pause); });
}

void CollectionRootModel::ResumeCollectionThreads() {
  ForEachHandMade([](ArbitraryCollectionModel& model) { model.ResumeThread(); });
}

void CollectionRootModel::RenamePathInChildren(const CString& oldUri, const CString& newUri) {
  ForEachHandMade(
      [&](ArbitraryCollectionModel& model) { model.RenamePath(oldUri, newUri); });
}

// Hooks of the core services ------------------------------------------------------------------

namespace {

// Null when there is no root node or its model is of another type; the hooks below then do
// nothing.
boost::shared_ptr<CollectionRootModel> RootModel() {
  KelvraNodeRef node = KelvraNode::GetNode(CString(kCollectionRootUri));
  return node ? boost::dynamic_pointer_cast<CollectionRootModel>(node->GetModel())
              : boost::shared_ptr<CollectionRootModel>();
}

} // namespace

// Pausing goes through StopCollectionThreads(true), so a later call with false is needed to resume
// the threads.
void PauseAllCollectionThreads(bool pause) {
  if (auto root = RootModel()) {
    if (pause)
      root->PauseCollectionThreads();
    else
      root->ResumeCollectionThreads();
  }
}

void RenamePathInAllCollections(const CString& oldUri, const CString& newUri) {
  if (auto root = RootModel())
    root->RenamePathInChildren(oldUri, newUri);
}

} // namespace KelvraCore
