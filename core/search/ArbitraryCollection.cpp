//===- core/search/ArbitraryCollection.cpp - Hand-made collections --------===//

#include "core/search/ArbitraryCollection.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <expat.h>

#include "common/ZFileInformation.h"
#include "common/ZFileSpec.h"
#include "core/extensions/ModelLock.h"
#include "core/search/CollectionOperators.h"
#include "core/fs/FolderDataFiles.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/cache/MainThreadCall.h"
#include "core/services/CoreLifecycle.h"
#include "core/services/DateConversions.h"
#include "formats/pixels/Pixels.h"
#include "framework/docking/CDrop.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CTimer.h"
#include "framework/runtime/SystemProbes.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

constexpr unsigned long kMemberThreadStack = 0x80000;
constexpr double kSaveDelaySeconds = 0.5;
constexpr int kProgressEvery = 20;

enum class FileState { kMissing, kRegular, kOther };

// Uses lstat, so a symbolic link is judged as the link itself and comes back as kOther, even when
// it points to a regular file. An empty path, or a failed lstat for whatever reason, counts as
// kMissing.
FileState StateOf(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::lstat(path.c_str(), &info) != 0)
    return FileState::kMissing;
  return S_ISREG(info.st_mode) ? FileState::kRegular : FileState::kOther;
}

// Works one input character at a time, so the ampersands it writes are not escaped a second time.
// Bytes of multi-byte UTF-8 characters pass through the default case unchanged, since none of them
// equals an ASCII character.
void AppendEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '\'': out += "&apos;"; break;
    case '"': out += "&quot;"; break;
    // A reader turns these into blanks unless they are references.
    case '\t': out += "&#9;"; break;
    case '\n': out += "&#10;"; break;
    case '\r': out += "&#13;"; break;
    default: out += c; break;
    }
  }
}

/// URI lies under base: equal, or base and "/" begin it.
bool LiesUnder(const std::string& uri, const std::string& base) {
  // An empty base matches nothing; without this test, every URI starting with a slash would count
  // as lying under it.
  if (base.empty() || uri.compare(0, base.size(), base) != 0)
    return false;
  // The slash test keeps siblings apart: with base "kelvra:fs:/a/b", the URI "kelvra:fs:/a/b/c"
  // lies under it, but "kelvra:fs:/a/bc" does not.
  return uri.size() == base.size() || uri[base.size()] == '/';
}

std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& with) {
  // An empty search string would be found at every position without moving forward, and the loop
  // below would not end.
  if (find.empty())
    return text;
  std::string out;
  std::size_t at = 0;
  // The search resumes behind each hit in the original text, so an inserted replacement is not
  // searched again, even when it contains the search string.
  for (std::size_t hit; (hit = text.find(find, at)) != std::string::npos; at = hit + find.size())
    out += text.substr(at, hit - at) + with;
  return out + text.substr(at);
}

// Text without a slash comes back whole, not empty, so ReplaceAll still gets something to search
// for.
std::string BeforeLastSlash(const std::string& text) {
  const std::size_t slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(0, slash);
}

// A lookup that throws counts as no node. RenamePath tries guessed URIs through this while it is
// halfway through its edits, so a bad guess must not unwind it.
bool NodeFor(const std::string& uri) {
  try {
    return static_cast<bool>(KelvraNode::GetNode(CString::FromUTF8(uri)));
  } catch (...) {
    return false;
  }
}

// Carries results out of the expat callbacks. sawProfile tells an attribute that is present but
// empty from one that is absent.
struct ParseState {
  ArbitraryCollectionModel* model;
  CString profile;
  bool sawProfile = false;
};

void FileListStartElement(void* data, const char* name, const char** attributes) {
  auto* state = static_cast<ParseState*>(data);
  const std::string element(name);
  // Expat passes attributes as name and value pointers in turn, ended by a null, with entities in
  // the values already decoded. Elements are matched by name at whatever depth they occur.
  for (const char** a = attributes; a && a[0] && a[1]; a += 2) {
    const std::string attribute(a[0]);
    if (element == "arbitrary_collection" && attribute == "publish_profile") {
      state->profile = CString::FromUTF8(a[1]);
      state->sawProfile = true;
    } else if (element == "file" && attribute == "uri") {
      // Passing true for fromFile keeps AddMember from calling Load while a file is being parsed.
      state->model->AddMember(CString::FromUTF8(a[1]), true);
    }
  }
}

void FileListEndElement(void*, const char*) {}

} // namespace

// The member thread -----------------------------------------------------------------------------

long ArbitraryCollectionThread::Run() {
  // The destructor releases the thread's resources both on a normal return and when ListMembers
  // unwinds with an exception.
  struct Cleanup {
    ~Cleanup() { CleanupThreadResources(); }
  } cleanup;
  return fModel->ListMembers(*this);
}

long ArbitraryCollectionModel::ListMembers(ArbitraryCollectionThread& thread) {
  // The list goes to the registered interest element, not to the element handed to
  // RefreshChildren. With none registered there is nothing to fill, and the run ends without
  // touching any status.
  const CacheElementRef element = GetInterestElement();
  if (!element)
    return 0;
  std::vector<CString> members;
  {
    // The members are copied so that the slow node lookups below run without the mutex and others
    // can edit the set meanwhile. The missing list starts afresh, as each run finds out again
    // which members are absent.
    ModelMutexLocker hold(fMutex);
    fMissing.clear();
    members.assign(fMembers.begin(), fMembers.end());
  }
  bool completed = true;
  int counter = 1;
  try {
    for (const CString& uri : members) {
      // A stop request is noticed only between members, so StopThread may have to wait for one
      // lookup to finish.
      if (thread.StopWanted()) {
        completed = false;
        break;
      }
      KelvraNodeRef node = KelvraNode::GetNode(uri);
      if (node && node->Exists()) {
        element->AddChild(uri, node->GetModel(), 2, 0);
      } else {
        ModelMutexLocker hold(fMutex);
        fMissing.push_back(uri);
      }
      // The counter starts at 1 and is raised before the test, so the first progress status
      // follows the 19th member, then the 39th, the 59th and so on.
      if (++counter % kProgressEvery == 0)
        element->SetChildrenStatus(InfosetStatus(GetChildrenCookie(), kStatusInProgress, 1));
    }
  } catch (...) {
    // One lookup that throws ends the whole listing. Children added so far stay on the element,
    // but the final status becomes unknown instead of good.
    completed = false;
  }
  // The cookie changes before the final status is set, so that status carries the new cookie while
  // the progress statuses carried the old one.
  BumpChildrenCookie();
  element->SetChildrenStatus(
      Status(GetChildrenCookie(), completed ? kStatusGood : kStatusUnknown));
  return 0;
}

// Construction ------------------------------------------------------------------------------------

ArbitraryCollectionModel::ArbitraryCollectionModel(const CString& uri)
    : CollectionBaseModel(uri), fFilePath(CollectionPathForUri(uri)) {}

// Changes still waiting for the timer are written at once, because the timer will not fire for
// this object again. The lock is given up before the thread is stopped. The timer's callback is
// cleared before the timer goes, since it holds a plain pointer to this model.
ArbitraryCollectionModel::~ArbitraryCollectionModel() {
  {
    ModelMutexLocker hold(fMutex);
    if (fSavePending.load())
      Save();
  }
  StopThread(false);
  if (fSaveTimer) {
    fSaveTimer->StopTicking();
    fSaveTimer->ClearCallback();
    fSaveTimer.reset();
  }
}

// Node operations ---------------------------------------------------------------------------------

bool ArbitraryCollectionModel::Exists() {
  if (StateOf(fFilePath.UTF8String()) == FileState::kRegular)
    return true;
  // Asking has a side effect: when the file is gone, or is a link or a folder, the watched cache
  // element is purged.
  if (CacheElementRef element = GetWatchedElement())
    element->Purge();
  return false;
}

void ArbitraryCollectionModel::CancelRefresh(const CacheElementRef&, int32_t kind,
                                             const CString& nameSpace, const CString& name) {
  // Kind 0 counts only when the request covers all infosets; a request for a single other infoset
  // leaves the member thread running.
  if (kind == kChildrenInfoset ||
      (kind == 0 && IsAllInfosetsRequest(nameSpace, name))) {
    ModelMutexLocker hold(fMutex);
    // The current pause state is handed back to StopThread, so cancelling a refresh neither pauses
    // nor resumes the model.
    const bool paused = fPaused;
    StopThread(paused);
  }
}

void ArbitraryCollectionModel::RegisterInterest(const CacheElementRef& element) {
  {
    ModelMutexLocker hold(fMutex);
    fInterest = element;
  }
  CollectionBaseModel::RegisterInterest(element);
}

void ArbitraryCollectionModel::UnregisterInterest(const CacheElementRef& element) {
  {
    ModelMutexLocker hold(fMutex);
    // Only the element registered last is cleared. If A is replaced by B and A is unregistered
    // afterwards, B stays in place.
    if (element == fInterest)
      fInterest.reset();
  }
  CollectionBaseModel::UnregisterInterest(element);
}

CString ArbitraryCollectionModel::SetName(const CString& name) {
  return RenameCollectionFile(fFilePath, name, ".filelist");
}

CString ArbitraryCollectionModel::GetParent() {
  KelvraNodeRef home = KelvraNode::GetHomeNode();
  return home ? home->GetURI() : CString();
}

// Infosets --------------------------------------------------------------------------------------------

void ArbitraryCollectionModel::RefreshImmediate(const CacheElementRef& element) {
  RefreshFileImmediate(element, fFilePath, kDescArbitraryCollection | kDescAssortment | kDescContainer);
}

void ArbitraryCollectionModel::RefreshItem(const CacheElementRef& element) {
  if (!element)
    return;
  // Old bits are removed before the new ones are added, so the result does not depend on what the
  // element held before.
  element->RemoveCapabilities(kAllBits);
  element->AddCapabilities(0x20);
  element->RemoveItemFlags(kAllBits);
  element->AddItemFlags(0x4000);
  element->SetItemStatus(Status(GetItemCookie(), kStatusGood));
}

void ArbitraryCollectionModel::RefreshItemContent(const CacheElementRef& element, int32_t,
                                                  int32_t) {
  if (!element)
    return;
  element->RemoveContentCapabilities(kAllBits);
  element->RemoveContentFlags(kAllBits);
  element->SetHasSubContainers(false);
  element->SetItemContentStatus(Status(GetItemCookie(), kStatusGood));
}

void ArbitraryCollectionModel::RefreshIcon(const CacheElementRef& element, int32_t, int32_t) {
  if (!element)
    return;
  SetResourceIcon(element, "Collection_Arbitrary", fIcon, fMutex);
  element->SetIconStatus(Status(CString(), kStatusGood));
}

void ArbitraryCollectionModel::RefreshChildren(const CacheElementRef& element, int32_t) {
  if (!element)
    return;
  ModelMutexLocker hold(fMutex);
  // Load takes the same mutex again while it is held here, so the mutex must allow re-entry by its
  // owner. Several methods below rely on this too.
  if (!fLoaded)
    Load();
  element->SetChildrenStatus(InfosetStatus(CString("collection-in-progress"), kStatusInProgress, 1));
  // The in-progress status is already set at this point, so a paused model shows its list as
  // pending until ResumeThread calls back into this method.
  if (fPaused)
    return;
  if (!fThread) {
    fThread = std::make_unique<ArbitraryCollectionThread>(this);
    fThread->SetCThreadPriority(Tarvo::CThread::kPriority_Low);
  }
  // The thread object is reused from run to run. A run that is still going is left alone.
  // Otherwise the stop request must be cleared before Start, or ListMembers would break off before
  // its first member.
  if (!fThread->IsRunning()) {
    fThread->ClearStop();
    fThread->Start(kMemberThreadStack);
  }
}

// Members ---------------------------------------------------------------------------------------------

void ArbitraryCollectionModel::Load() {
  ModelMutexLocker hold(fMutex);
  const std::string path = fFilePath.UTF8String();
  const FileState state = StateOf(path);
  // A missing file leaves fLoaded false, so the next call tries again and picks the file up once
  // it exists.
  if (state == FileState::kMissing)
    return;
  // Set before reading, so a file that cannot be read is tried only once.
  fLoaded = true;
  std::string bytes;
  if (state != FileState::kRegular || !plat::fs::ReadSmallFile(path, bytes, kMaxCollectionFileBytes)) {
    // Read nothing of it, and so never write over it.
    fUnreadable = true;
    return;
  }
  ParseFileList(bytes);
}

void ArbitraryCollectionModel::ParseFileList(const std::string& text) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser == nullptr)
    return;
  // The parser holds a pointer to this local, which therefore has to outlive the XML_Parse call.
  ParseState state{this, CString(), false};
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, FileListStartElement, FileListEndElement);
  // What was read before a malformed point is kept; the result is not
  // consulted.
  XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1);
  XML_ParserFree(parser);
  // Without the attribute in the file, the profile already held is left as it is.
  if (state.sawProfile) {
    ModelMutexLocker hold(fMutex);
    fPublishProfile = state.profile;
  }
}

bool ArbitraryCollectionModel::AddMember(const CString& uri, bool fromFile) {
  ModelMutexLocker hold(fMutex);
  // Loading comes first so that the duplicate test below also sees the members listed in the file.
  if (!fLoaded && !fromFile)
    Load();
  if (!uri.StartsWithASCII("kelvra:fs:", true))
    return false;
  if (!fromFile && fMembers.count(uri))
    return false;
  // Repeats in the file are absorbed by the set and still return true. Nothing is saved here: the
  // change stays in memory until a caller uses ScheduleSave or Save.
  fMembers.insert(uri);
  return true;
}

bool ArbitraryCollectionModel::RemoveMember(const CString& uri) {
  ModelMutexLocker hold(fMutex);
  return fMembers.erase(uri) != 0;
}

void ArbitraryCollectionModel::AddMissingMember(const CString& uri) {
  if (uri.IsEmpty())
    return;
  ModelMutexLocker hold(fMutex);
  fMissing.push_back(uri);
}

std::vector<CString> ArbitraryCollectionModel::GetMembers() {
  ModelMutexLocker hold(fMutex);
  if (!fLoaded)
    Load();
  return std::vector<CString>(fMembers.begin(), fMembers.end());
}

std::vector<CString> ArbitraryCollectionModel::GetSetAside() {
  ModelMutexLocker hold(fMutex);
  return std::vector<CString>(fSetAside.begin(), fSetAside.end());
}

void ArbitraryCollectionModel::GetMissingMembers(std::vector<CString>& out) {
  ModelMutexLocker hold(fMutex);
  // Replaces whatever the caller's vector held; it does not append. The list reflects the latest
  // listing run plus later additions and repairs.
  out = fMissing;
}

std::string ArbitraryCollectionModel::MakeFileText() {
  ModelMutexLocker hold(fMutex);
  std::string text = "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n"
                     "<arbitrary_collection version='1'";
  if (fPublishProfile.NotEmpty()) {
    text += " publish_profile='";
    AppendEscaped(text, fPublishProfile.UTF8String());
    text += "'";
  }
  text += ">\n";
  // Members come out in byte order, so the same set gives the same text whatever order they were
  // added in. Set-aside members are not written, so they survive only as long as this object does.
  for (const CString& member : fMembers) {
    text += "\t<file uri='";
    AppendEscaped(text, member.UTF8String());
    text += "'/>\n";
  }
  text += "</arbitrary_collection>";
  return text;
}

bool ArbitraryCollectionModel::SetPublishProfile(const CString& profile) {
  {
    ModelMutexLocker hold(fMutex);
    // Loading after the assignment would let the profile in the file overwrite the new one.
    if (!fLoaded)
      Load();
    fPublishProfile = profile;
  }
  ScheduleSave();
  return true;
}

bool ArbitraryCollectionModel::GetPublishProfile(CString& profile) {
  ModelMutexLocker hold(fMutex);
  if (!fLoaded)
    Load();
  // An empty profile means none, just as MakeFileText leaves the attribute out for it. The
  // caller's string is untouched when false is returned.
  if (fPublishProfile.IsEmpty())
    return false;
  profile = fPublishProfile;
  return true;
}

// Saving ----------------------------------------------------------------------------------------------

void ArbitraryCollectionModel::ScheduleSave() {
  InvalidateChildren();
  // Raised before the timer is started, so a model destroyed before the timer fires still writes
  // its changes from the destructor.
  fSavePending.store(true);
  if (Tarvo::IsMainThread()) {
    StartSaveTimer();
    return;
  }
  // The timer belongs to the main loop.
  boost::weak_ptr<ExtensionModel> weak = weak_from_this();
  // Only a weak pointer travels to the main thread, so a waiting call does not keep the model
  // alive. If the model is gone by then, the call does nothing.
  RunOnMainThread([weak] {
    if (auto model = boost::dynamic_pointer_cast<ArbitraryCollectionModel>(weak.lock()))
      model->StartSaveTimer();
  });
}

void ArbitraryCollectionModel::StartSaveTimer() {
  if (!fSaveTimer)
    fSaveTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(kSaveDelaySeconds),
                                                 &SaveTimerFired, this);
  // Each further change starts the wait over. Changes at 0.0, 0.3 and 0.6 seconds lead to a single
  // write at about 1.1 seconds.
  if (fSaveTimer->IsTicking())
    fSaveTimer->ResetTime();
  else
    fSaveTimer->StartTicking();
}

void ArbitraryCollectionModel::SaveTimerFired(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                                              const Tarvo::CSystemTime&, void* data) {
  // The timer would go on firing at its interval; stopping it makes each start good for one save.
  timer.StopTicking();
  auto* model = static_cast<ArbitraryCollectionModel*>(data);
  ModelMutexLocker hold(model->fMutex);
  model->Save();
}

void ArbitraryCollectionModel::Save() {
  ModelMutexLocker hold(fMutex);
  // Cleared before the text is built, not after the write, so that a ScheduleSave arriving during
  // the write leaves its flag raised.
  fSavePending.store(false);
  try {
    const std::string path = fFilePath.UTF8String();
    // Writes only over an existing regular file. A collection that has been deleted is not brought
    // back by a late save, and a link in its place is not replaced.
    if (fUnreadable || StateOf(path) != FileState::kRegular)
      return;
    // Splits the path into folder and name for the replacement call: "/x/y.filelist" gives "/x"
    // and "y.filelist".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
      return;
    const std::string text = MakeFileText();
    // A temporary file replaces the old one: a crash keeps the old list.
    plat::fs::ReplaceFileContents(path.substr(0, slash), path.substr(slash + 1), text.data(),
                                  text.size(), 0644);
  } catch (...) {
    // The members stay in memory; the next change saves again.
  }
}

// Following file changes ----------------------------------------------------------------------------

void ArbitraryCollectionModel::RenamePath(const CString& oldUriText, const CString& newUriText) {
  const std::string oldUri = oldUriText.UTF8String();
  const std::string newUri = newUriText.UTF8String();
  bool changed = false;
  {
    ModelMutexLocker hold(fMutex);
    if (!fLoaded)
      Load();
    const CString oldKey = CString::FromUTF8(oldUri);
    auto missing = std::find_if(fMissing.begin(), fMissing.end(),
                                [&](const CString& m) { return m.UTF8String() == oldUri; });
    bool fixed = false;
    if (!oldUri.empty() && missing != fMissing.end()) {
      fMissing.erase(missing);
      // The missing list may name a URI that has since been removed from the members. Then nothing
      // is repaired, and the ordinary branches below still get their turn.
      if (fMembers.erase(oldKey)) {
        if (!newUri.empty())
          fMembers.insert(CString::FromUTF8(newUri));
        fixed = true;
      }
      if (!newUri.empty() && !fMissing.empty()) {
        std::size_t common = 0;
        while (common < oldUri.size() && common < newUri.size() && oldUri[common] == newUri[common])
          ++common;
        // Cuts a URI after the first path component in which old and new differ. For
        // "kelvra:fs:/a/old/x" and "kelvra:fs:/a/new/x" this gives "kelvra:fs:/a/old" and
        // "kelvra:fs:/a/new". If the difference lies in the last component, only the common
        // beginning is returned.
        auto component = [common](const std::string& uri) {
          const std::size_t slash = uri.find('/', common);
          return slash == std::string::npos ? uri.substr(0, common) : uri.substr(0, slash);
        };
        const std::string oldComponent = component(oldUri), newComponent = component(newUri);
        const std::string oldFolder = BeforeLastSlash(oldUri), newFolder = BeforeLastSlash(newUri);
        std::vector<CString> still;
        for (const CString& entry : fMissing) {
          const std::string text = entry.UTF8String();
          // The first guess swaps the differing component, the second the whole folder. With
          // "kelvra:fs:/a/b/x" moved to "kelvra:fs:/c/b2/x", a missing "kelvra:fs:/a/b/y" is tried
          // as "kelvra:fs:/c/b/y" and then as "kelvra:fs:/c/b2/y". A guess equal to the original
          // text is not looked up.
          std::string candidate = ReplaceAll(text, oldComponent, newComponent);
          bool found = candidate != text && NodeFor(candidate);
          if (!found) {
            candidate = ReplaceAll(text, oldFolder, newFolder);
            found = candidate != text && NodeFor(candidate);
          }
          if (!found) {
            still.push_back(entry);
            continue;
          }
          // An entry whose new place was found leaves the missing list in either case, but the new
          // URI is added only if the old one is still a member.
          if (fMembers.erase(entry)) {
            fMembers.insert(CString::FromUTF8(candidate));
            fixed = true;
          }
        }
        fMissing = still;
      }
    }
    if (fixed) {
      changed = true;
    } else if (!oldUri.empty() && !newUri.empty()) {
      // New URIs are gathered first and inserted after the loop. When a folder moves to a place
      // below itself, as from "kelvra:fs:/a" to "kelvra:fs:/a/b", the new URIs lie under the old
      // one too and could be met and rewritten again.
      std::vector<CString> replacements;
      for (auto it = fMembers.begin(); it != fMembers.end();) {
        const std::string member = it->UTF8String();
        if (LiesUnder(member, oldUri)) {
          // Keeps the part behind the old URI: moving "kelvra:fs:/a" to "kelvra:fs:/b" turns
          // "kelvra:fs:/a/x" into "kelvra:fs:/b/x". For the item itself that part is empty.
          replacements.push_back(CString::FromUTF8(newUri + member.substr(oldUri.size())));
          it = fMembers.erase(it);
        } else {
          ++it;
        }
      }
      fMembers.insert(replacements.begin(), replacements.end());
      changed = !replacements.empty();
    } else if (!oldUri.empty()) {
      for (auto it = fMembers.begin(); it != fMembers.end();) {
        if (LiesUnder(it->UTF8String(), oldUri)) {
          // The copy must come before the erase, which destroys the string the iterator refers to.
          fSetAside.insert(*it);
          it = fMembers.erase(it);
          changed = true;
        } else {
          ++it;
        }
      }
    } else if (!newUri.empty()) {
      // Putting a folder back restores every set-aside member below it, not just an exact match.
      for (auto it = fSetAside.begin(); it != fSetAside.end();) {
        if (LiesUnder(it->UTF8String(), newUri)) {
          fMembers.insert(*it);
          it = fSetAside.erase(it);
          changed = true;
        } else {
          ++it;
        }
      }
    }
  }
  if (changed)
    ScheduleSave();
}

// Stopping and resuming ---------------------------------------------------------------------------

void ArbitraryCollectionModel::StopThread(bool pause) {
  fMutex.Enter();
  // The thread pointer is read anew on each pass, since it can change while the mutex is free
  // during the sleep. Terminate and the reset are reached only once the thread has stopped
  // running.
  while (fThread) {
    fThread->RequestStop();
    if (fThread->IsRunning()) {
      // The thread may need the mutex to finish its current member.
      fMutex.Leave();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      fMutex.Enter();
      continue;
    }
    fThread->Terminate(0, true);
    fThread.reset();
  }
  // Set when no thread is left. While it is true, RefreshChildren starts none; ResumeThread or
  // StopThread(false) lifts it.
  fPaused = pause;
  fMutex.Leave();
}

void ArbitraryCollectionModel::ResumeThread() {
  ModelMutexLocker hold(fMutex);
  // Must be cleared before RefreshChildren, which returns early while it is set. Without an
  // interest element nothing starts now, and the next refresh will start the thread.
  fPaused = false;
  if (fInterest)
    RefreshChildren(fInterest, kPriorityHigh);
}

CacheElementRef ArbitraryCollectionModel::GetInterestElement() {
  ModelMutexLocker hold(fMutex);
  return fInterest;
}

bool ArbitraryCollectionModel::WouldAcceptDrop(Tarvo::CDrop& drop) {
  // The action is zeroed first, so each path that returns false leaves the drop refused.
  drop.SetDropAction(0);
  Tarvo::CFlags<unsigned long> found;
  if (!drop.HasTypes(Tarvo::CFlags<unsigned long>(Tarvo::CDrop::kDropType_Files), found))
    return false;
  for (const std::string& path : drop.FilePaths()) {
    struct stat info {};
    // Uses stat, which follows links, unlike StateOf: a link to a file is accepted and a link to a
    // folder is not. Paths that cannot be examined are skipped, and the first fitting one settles
    // the answer.
    if (::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
      drop.SetDropAction(2);
      return true;
    }
  }
  return false;
}

// Gives the operators shared ownership, so the model outlives the caller's reference for as long
// as an operator holds it.
static boost::shared_ptr<ArbitraryCollectionModel> SelfOf(ArbitraryCollectionModel& model) {
  return boost::static_pointer_cast<ArbitraryCollectionModel>(model.shared_from_this());
}

OperatorRef ArbitraryCollectionModel::Drop(Tarvo::CDrop& drop, const CallbackRef&, int32_t, bool,
                                           const CString&) {
  return NewCollectionDropOperator(SelfOf(*this), drop);
}

OperatorRef ArbitraryCollectionModel::LinkFrom(const NodeList& nodes, const CallbackRef&, int32_t,
                                               bool, const CString&, const std::vector<CString>&) {
  return NewCollectionAddOperator(SelfOf(*this), nodes);
}

OperatorRef ArbitraryCollectionModel::RemoveFrom(const NodeList& nodes, const CallbackRef&, int32_t,
                                                 bool, const CString&, const std::vector<CString>&) {
  return NewCollectionRemoveOperator(SelfOf(*this), nodes);
}

// User sort order ---------------------------------------------------------------------------------

std::string ArbitraryCollectionModel::SortIndexKey() {
  ZFileSpec spec(fFilePath);
  if (!spec.Exists())
    return std::string();
  ZFileInformation information(spec);
  unsigned long low = 0, high = 0;
  information.GetCreationTime(low, high);
  CompactDate date;
  SecondsToValidDate(static_cast<uint32_t>(low), date);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", date.year, date.month, date.day,
                date.hour, date.minute, date.second);
  return GetDisplayPath().UTF8String() + stamp;
}

bool ArbitraryCollectionModel::SetUserSortOrder(const CString& order) {
  try {
    const std::string key = SortIndexKey();
    if (key.empty())
      return false;
    return WritePerUserDataFile(CString("UserSort"), CString::FromUTF8(key), CString("UserSort"),
                                order.UTF8String());
  } catch (...) {
    return false;
  }
}

bool ArbitraryCollectionModel::GetUserSortOrder(CString& order) {
  // Emptied first, so the caller gets an empty order, not a stale one, when no order is stored or
  // reading fails.
  order = CString();
  try {
    const std::string key = SortIndexKey();
    std::string bytes;
    if (key.empty() || !ReadPerUserDataFile(CString("UserSort"), CString::FromUTF8(key), bytes))
      return false;
    order = CString::FromUTF8(bytes);
    return true;
  } catch (...) {
    return false;
  }
}

} // namespace KelvraCore
