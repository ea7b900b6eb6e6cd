//===- core/fs/FileSystemExtension.cpp - Files and folders as nodes ===//

#include "core/fs/FileSystemExtension.h"

#include "core/fs/FileOperatorMakers.h"
#include "core/fs/LabelsAndRatingsFile.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "core/extensions/ExtensionRegistry.h"
#include "core/fs/FileSystemModel.h"
#include "core/fs/NodeAccess.h"
#include "core/fs/SearchDefinition.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MutableMetadata.h"
#include "core/nodes/Callback.h"
#include "core/nodes/Infoset.h"
#include "core/cache/KelvraNode.h"
#include "core/operators/MetadataWriteJob.h"
#include "core/query/QuerySession.h"
#include "core/cache/FileSystemCalls.h"
#include "core/services/KelvraURI.h"
#include "core/services/URL.h"
#include "framework/files/CVolEntry.h"
#include "platform/fs/PlatFS.h"
#include "platform/sys/FourCC.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

/// The metadata write jobs reach a file-system node's file through its
/// model; the node keeps an empty infoset listener while it is handled.
class FsMetadataFileWriter final : public MetadataFileWriter {
public:
  // ModelOf gives a bare pointer whose reference is already dropped, so it is compared with null
  // here and not followed.
  bool IsFileNode(const KelvraNodeRef& node) override { return ModelOf(node) != nullptr; }
  ZFileSpec GetFileSpec(const KelvraNodeRef& node) override {
    return node ? node->GetFileSpec() : ZFileSpec();
  }
  // Each call makes a new callback and a new map entry, so two overlapping calls for one node need
  // two EndNode calls. The listener is added to the node before the mutex is taken, which keeps
  // calls into the node out of the locked stretch.
  void BeginNode(const KelvraNodeRef& node) override {
    CallbackRef listener(new Callback());
    node->AddInfosetCallback(listener);
    std::lock_guard<std::mutex> hold(fMutex);
    fListeners.emplace(node.get(), listener);
  }
  // Removes one listener per call. The entry leaves the map under the lock and the node is told
  // afterwards; a call with no matching BeginNode returns without touching the node.
  void EndNode(const KelvraNodeRef& node) override {
    CallbackRef listener;
    {
      std::lock_guard<std::mutex> hold(fMutex);
      auto found = fListeners.find(node.get());
      if (found == fListeners.end())
        return;
      listener = found->second;
      fListeners.erase(found);
    }
    node->RemoveInfosetCallback(listener);
  }
  MetadataWriteAnswer Write(const KelvraNodeRef& node, const boost::shared_ptr<MutableMetadata>& packet) override {
    // Holds its own reference to the model for the whole write. A node that is null or has a model
    // of another class answers kMetadataWriteUnexpected.
    ExtensionModelRef held = node ? node->GetModel() : ExtensionModelRef();
    auto* model = dynamic_cast<FileSystemModel*>(held.get());
    return model ? model->WriteMetadata(packet, 0) : kMetadataWriteUnexpected;
  }
  // Clears the metadata object the node hands over. When GetMetadata fails or leaves the pointer
  // empty there is nothing to clear.
  void ResetCachedMetadata(const KelvraNodeRef& node) override {
    boost::shared_ptr<Metadata> cached;
    if (node->GetMetadata(&cached, false, CallbackRef(), kPriorityNormal, kLevelUnlimited) && cached)
      cached->ClearCaches();
  }

private:
  // The reference taken from the node ends with this method, so the result is good for a test
  // against null. Write casts from a reference it keeps instead.
  static FileSystemModel* ModelOf(const KelvraNodeRef& node) {
    if (!node)
      return nullptr;
    ExtensionModelRef model = node->GetModel();
    return dynamic_cast<FileSystemModel*>(model.get());
  }

  // Guards fListeners alone, since write jobs for different nodes share this one object.
  std::mutex fMutex;
  // Keyed by the node's address, which does not keep the node alive. A multimap lets one node
  // appear several times, once per BeginNode still open.
  std::multimap<KelvraNode*, CallbackRef> fListeners;
};

// Installed by address in RegisterFileSystemExtension and withdrawn with a null pointer in
// UnregisterFileSystemExtension.
FsMetadataFileWriter gFsMetadataFileWriter;


// Counts the unused slot 0, so valid location numbers run from 1 to 5.
constexpr int32_t kLocationCount = 6;
constexpr int32_t kComputerLocation = 3;
// The position in this list is the location number used by gLocations, FindWellKnownFolder and
// MakeWellKnownModel, so the order must not change. "invalid" fills slot 0 and is never matched,
// because WellKnownIndex starts at 1.
const char* const kWellKnownNames[kLocationCount] = {
    "invalid",
    "kelvra:special:desktop",
    "kelvra:special:documents",
    "kelvra:special:computer",
    "kelvra:special:pictures",
    "kelvra:special:home",
};
/// Length of "kelvra:fs:file:///", which keeps its slash.
constexpr unsigned long kRootUriLength = 18;
constexpr const char* kQuerySessionPrefix = "kelvra:special:querySession=";
// 7 for "kelvra:", 8 for "special:", 12 for "querySession" and 1 for "=". MakeModel cuts this many
// bytes from the URI, so it must change together with the prefix.
constexpr unsigned long kQuerySessionPrefixLength = 28;

// The folder can be set while the URI is empty, when the path could not be turned into a URL.
struct FileSystemExtensionLocation {
  ZFileSpec folder;
  CString uri;
};

// Written only inside the call_once of InitWellKnownLocations, so a reader that calls that
// function first needs no lock. Slots 0 and 3 stay empty.
FileSystemExtensionLocation gLocations[kLocationCount];
std::once_flag gLocationsOnce;

// Guards gInstance. Holders copy or swap the pointer and let go before they call anything that
// takes long.
std::mutex gInstanceMutex;
boost::shared_ptr<FileSystemExtension> gInstance;

/// The full path of the file at a file URL; empty when it names none.
CString ImportedFilePath(const CString& fileUrl) {
  // The copied reference keeps the extension alive while the model is made, even if it is
  // unregistered meanwhile, and the making runs without the lock.
  boost::shared_ptr<FileSystemExtension> instance;
  {
    std::lock_guard<std::mutex> hold(gInstanceMutex);
    instance = gInstance;
  }
  const CString uri = MakeFileSystemUri(fileUrl);
  if (!instance || uri.IsEmpty())
    return CString();
  // A URI that gives no model, or a model of another class, ends as an empty path, which the
  // rating and label calls below treat as nothing to do.
  auto model = boost::dynamic_pointer_cast<FileSystemModel>(instance->MakeModel(uri));
  return model ? model->GetFullPath() : CString();
}

/// What the node layer asks the registered extension.
const FileSystemCalls kNodeCalls = {
    &GetWellKnownLocationUri,
    &FileSystemModel::GetDynamicMediaTypeForFile,
    [](ExtensionModel& model) {
      auto* fileSystem = dynamic_cast<FileSystemModel*>(&model);
      return fileSystem ? fileSystem->GetFullPath() : CString();
    },
    [](ExtensionModel& model, const CString& cookie) {
      // A cookie of another kind of model comes back unchanged.
      auto* fileSystem = dynamic_cast<FileSystemModel*>(&model);
      return fileSystem ? fileSystem->RebaseCookie(cookie) : cookie;
    },
    [](const CString& fileUrl, int32_t rating) {
      const CString path = ImportedFilePath(fileUrl);
      if (!path.IsEmpty())
        LabelsAndRatingsFile::GetInstance().SetRatingForPath(path, rating);
    },
    [](const CString& fileUrl, const CString& label) {
      const CString path = ImportedFilePath(fileUrl);
      if (!path.IsEmpty())
        LabelsAndRatingsFile::GetInstance().SetLabelForPath(path, label);
    },
};

bool StartsWith(const CString& text, const char* prefix) {
  return text.StartsWithASCII(prefix, true);
}

// Accepts a backslash as well as a slash as the closing separator.
bool EndsWithSeparator(const CString& text) {
  return text.EndsWithASCII("/", true) || text.EndsWithASCII("\\", true);
}

// The text must not be empty, since its count less one is used as the new length. Callers test
// EndsWithSeparator first, which settles that.
CString WithoutLastCharacter(const CString& text) {
  CString copy(text);
  copy.TruncateToLength(copy.Count() - 1);
  return copy;
}

/// The well-known location a text names exactly, or 0.
int32_t WellKnownIndex(const CString& text) {
  // The whole text must match: "kelvra:special:desktop" gives 1, and the same text with a slash
  // after it gives 0.
  for (int32_t i = 1; i < kLocationCount; ++i)
    if (text.EqualsASCII(kWellKnownNames[i]))
      return i;
  return 0;
}

// MakeFileSystemUri and the location table both build their URIs here, so a path and a well-known
// folder come out in the same form.
CString FileSystemUri(URL url) {
  KelvraURI uri;
  uri.SetExtension(CString("fs"));
  uri.SetURL(url);
  return uri.AsString();
}

} // namespace

// The extension ------------------------------------------------------------------------------

FileSystemExtension::FileSystemExtension() { SetName(CString("fileSystem")); }

// The registry holds a counted reference with each of its prefixes, so by
// the time this runs the empty prefix maps to another handler, if to any:
// it stays where it is.
FileSystemExtension::~FileSystemExtension() = default;

boost::shared_ptr<FileSystemExtension> FileSystemExtension::Instance() {
  std::lock_guard<std::mutex> hold(gInstanceMutex);
  return gInstance;
}

CString FileSystemExtension::GetKelvraUriForPath(const CString& text) {
  return MakeFileSystemUri(text);
}

// Sorts the text by its prefix: node URIs pass through, well-known names become their folder's
// URI, and the rest is read as a file URL or a path. Takes no lock and needs no registered
// extension.
CString MakeFileSystemUri(const CString& text) {
  if (text.IsEmpty() || StartsWith(text, "kelvra:fs"))
    return EndsWithSeparator(text) && text.Count() > kRootUriLength ? WithoutLastCharacter(text)
                                                                    : text;

  if (StartsWith(text, "kelvra:special:")) {
    // The folder's URI replaces the special name, so a desktop reached by name and by path is one
    // node. The computer has no folder and keeps its name.
    if (int32_t location = WellKnownIndex(text)) {
      CString uri = GetWellKnownLocationUri(location);
      return EndsWithSeparator(uri) ? WithoutLastCharacter(uri) : uri;
    }
    // Search URIs pass unchanged, without the test for "=" and a number that MakeModel makes.
    // Other special names are answered as empty.
    if (StartsWith(text, "kelvra:special:querySession"))
      return text;
    return CString();
  }

  const bool isURL = StartsWith(text, "file://");
  const unsigned long bareLength = isURL ? 8 : 1;
  CString path = text;
  if (EndsWithSeparator(path) && path.Count() > bareLength)
    path = WithoutLastCharacter(path);
  // Text that cannot be made into a URL is reported to the caller as an empty URI, not as an
  // exception.
  try {
    return FileSystemUri(URL(path, isURL ? URL::kURLMode : URL::kPathMode));
  } catch (...) {
    return CString();
  }
}

// Expects a URI, so a plain path must go through MakeFileSystemUri first, as ImportedFilePath
// does. An empty reference is the answer to whatever names no model.
ExtensionModelRef FileSystemExtension::MakeModel(const CString& uri) {
  // Each way through this branch returns, so a special name never reaches the file parsing below.
  if (StartsWith(uri, "kelvra:special")) {
    if (int32_t location = WellKnownIndex(uri))
      return FileSystemModel::MakeWellKnownModel(location);
    // The prefix with nothing after it is refused. Otherwise the model gets the remainder:
    // "kelvra:special:querySession=7&x" passes on "7&x".
    if (StartsWith(uri, kQuerySessionPrefix) && uri.Count() > kQuerySessionPrefixLength) {
      return MakeQuerySessionModel(
          CString::FromUTF8(uri.UTF8String().substr(kQuerySessionPrefixLength)));
    }
    return ExtensionModelRef();
  }
  // Both URL exceptions fall through to the empty reference at the end; exceptions of other types
  // go on to the caller.
  try {
    if (StartsWith(uri, "kelvra:fs:")) {
      URL url = KelvraURI(uri).GetURL();
      if (url.IsEmpty())
        return ExtensionModelRef();
      ZFileSpec spec(url.GetPath());
      if (!spec.IsValid())
        return ExtensionModelRef();
      return ExtensionModelRef(new FileSystemModel(spec, url, 0));
    }
    if (StartsWith(uri, "file://")) {
      URL url(uri, URL::kURLMode);
      ZFileSpec spec(url.GetPath());
      if (spec.Resolve() != 0)
        return ExtensionModelRef();
      return ExtensionModelRef(new FileSystemModel(spec, url, 0));
    }
  } catch (const URL::InvalidURL&) {
  } catch (const URL::InvalidPath&) {
  }
  return ExtensionModelRef();
}

// Looks for each candidate by name: for "/Photos/a.dng" and the extension "xmp" it tries
// "/Photos/a.xmp". Nodes without a find get no entry.
SidecarMapRef FileSystemExtension::GetSidecars(const NodeList& nodes,
                                               const std::vector<CString>& extensions) {
  SidecarMapRef map(new SidecarMap());
  const NodeAccess access = GetNodeAccess();
  // If one of these calls is not installed, the caller still gets a map, an empty one.
  if (!access.getNode || !access.getFilePath || !access.getPhysicalFileName || !access.getURI)
    return map;
  for (const KelvraNodeRef& node : nodes) {
    if (!node)
      continue;
    ZFileSpec spec(access.getFilePath(node));
    CString base, extension;
    access.getPhysicalFileName(node).FileNameExtension(base, extension, true);
    CString folder;
    spec.GetFullPath(folder, false, false, false);
    // The candidate is joined as plain text, so exactly one slash must stand between folder and
    // name.
    if (!folder.EndsWithASCII("/", true))
      folder.Append(CString("/"));
    std::vector<CString> found;
    for (const CString& each : extensions) {
      CString candidate(folder);
      candidate.Append(base);
      candidate.Append(CString("."));
      candidate.Append(each);
      if (!Tarvo::PathIsValid(candidate))
        continue;
      if (KelvraNodeRef sidecar = access.getNode(candidate))
        found.push_back(access.getURI(sidecar));
    }
    if (!found.empty())
      map->emplace(node, found);
  }
  return map;
}

// This and the operator methods below hold no logic: they pass their arguments to the installed
// maker, and the answer is empty when there is none.
OperatorRef FileSystemExtension::SetXMP(const NodeList& nodes, const CallbackRef& listener,
                                        const std::vector<CString>& packets, int32_t option,
                                        bool suppressUi, const CString& message) {
  return MakeSetXMPOperator(nodes, listener, packets, option, suppressUi, message);
}

OperatorRef FileSystemExtension::MoveToTrash(const NodeList& nodes, const CallbackRef& listener,
                                             int32_t option, bool suppressUi,
                                             const CString& message) {
  return MakeDeleteOperator(nodes, listener, option, suppressUi, message);
}

OperatorRef FileSystemExtension::Rotate(const NodeList& nodes, const CallbackRef& listener,
                                        int32_t rotation, int32_t option, bool suppressUi,
                                        const CString& message) {
  return MakeRotateOperator(nodes, listener, rotation, option, suppressUi, message);
}

OperatorRef FileSystemExtension::SetRatings(const std::vector<KelvraNodeRef>& nodes, int32_t rating,
                                            const CallbackRef& listener, int32_t option,
                                            bool suppressUi, const CString& message) {
  return MakeSetRatingsOperator(nodes, rating, listener, option, suppressUi, message);
}

OperatorRef FileSystemExtension::SetLabels(const std::vector<NodeLabel>& labels,
                                           const CallbackRef& listener, int32_t option,
                                           bool suppressUi, const CString& message) {
  return MakeSetLabelsOperator(labels, listener, option, suppressUi, message);
}

OperatorRef FileSystemExtension::Duplicate(const NodeList& nodes, const CallbackRef& listener,
                                           int32_t option, bool suppressUi,
                                           const CString& message) {
  return MakeDuplicateOperator(nodes, listener, option, suppressUi, message);
}

// Registration -------------------------------------------------------------------------------

void RegisterFileSystemExtension() {
  boost::shared_ptr<FileSystemExtension> made;
  {
    std::lock_guard<std::mutex> hold(gInstanceMutex);
    // A second call returns before anything is registered, so the handler and prefix are not
    // entered twice.
    if (gInstance)
      return;
    made.reset(new FileSystemExtension());
    gInstance = made;
  }
  // Runs after the mutex is released. The instance is stored first, so the node calls installed
  // below find it through gInstance.
  RegisterExtensionHandler(made);
  RegisterExtensionPrefix(CString(), made);
  SetFileSystemCalls(&kNodeCalls);
  SetMetadataFileWriter(&gFsMetadataFileWriter);
}

void UnregisterFileSystemExtension() {
  // Withdrawn first, so the write jobs no longer find this writer while the rest is taken down.
  SetMetadataFileWriter(nullptr);
  // Labels and ratings changed since the last save reach their folder.
  LabelsAndRatingsFile::Shutdown();
  boost::shared_ptr<FileSystemExtension> instance;
  {
    std::lock_guard<std::mutex> hold(gInstanceMutex);
    // The swap empties gInstance under the lock and leaves the last step, dropping this reference,
    // to the end of the function outside it.
    instance.swap(gInstance);
  }
  // Skipped when nothing was registered. Otherwise the node layer loses its calls before the
  // handler goes.
  if (instance) {
    SetFileSystemCalls(nullptr);
    UnregisterExtensionHandler(instance);
  }
}

// Well-known locations -----------------------------------------------------------------------

bool FindWellKnownFolder(int32_t location, const std::function<void(const ZFileSpec&)>& receiver) {
  uint32_t type = 0;
  switch (location) {
  case 5: {
    // A HOME that is set but empty counts as not set, and the platform is asked instead.
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
      receiver(ZFileSpec(CString::FromUTF8(home)));
      return true;
    }
    plat::fs::Ref ref;
    if (plat::fs::FindFolder(plat::fs::kUserDomain, plat::FourCC("cusr"), false, ref) != 0)
      return false;
    receiver(ZFileSpec(ref));
    return true;
  }
  case 1: type = plat::FourCC("desk"); break;
  case 2: type = plat::FourCC("docs"); break;
  case 4: type = plat::FourCC("pdoc"); break;
  // The computer ends here too, so its receiver is never called.
  default: return false;
  }
  plat::fs::Ref ref;
  // Here true has a missing folder made, unlike the search for home above, which passes false.
  if (plat::fs::FindFolder(plat::fs::kOnAppropriateDisk, type, true, ref) != 0)
    return false;
  receiver(ZFileSpec(ref));
  return true;
}

void InitWellKnownLocations() {
  // Threads that arrive during the first call wait until the table is full. A folder not found
  // then stays empty, as the lookup is not repeated.
  std::call_once(gLocationsOnce, [] {
    for (int32_t i = 1; i < kLocationCount; ++i) {
      FileSystemExtensionLocation& entry = gLocations[i];
      if (!FindWellKnownFolder(i, [&entry](const ZFileSpec& folder) { entry.folder = folder; }))
        continue;
      CString path;
      entry.folder.GetFullPath(path, true, true, true);
      if (path.IsEmpty())
        continue;
      try {
        // The path of a folder can end in a slash, and so can this URI; MakeFileSystemUri cuts it
        // off when it hands the URI on.
        entry.uri = FileSystemUri(URL(path, URL::kPathMode));
      } catch (...) {
        entry.uri.Clear();
      }
    }
  });
}

CString GetWellKnownLocationUri(int32_t location) {
  // Must come before the table: 3 is within the range, but its entry is empty.
  if (location == kComputerLocation)
    return CString(kWellKnownNames[kComputerLocation]);
  if (location < 1 || location >= kLocationCount)
    return CString();
  InitWellKnownLocations();
  return gLocations[location].uri;
}

ZFileSpec GetWellKnownLocationFolder(int32_t location) {
  // Number 3 passes this test and gets the empty folder of its entry.
  if (location < 1 || location >= kLocationCount)
    return ZFileSpec();
  InitWellKnownLocations();
  return gLocations[location].folder;
}

// Tests the start of the text, so a longer URI that begins with the computer's name is accepted
// too.
bool IsComputerUri(const CString& uri) {
  return uri.StartsWithASCII(kWellKnownNames[kComputerLocation], true);
}

} // namespace KelvraCore
