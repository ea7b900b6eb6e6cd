//===- application/panels/PlacesModel.cpp ---------------------------------===//
#include "application/panels/PlacesModel.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <zlib.h>

#include "application/panels/LivenessToken.h"
#include "application/shell/MaskIconPixels.h"
#include "application/shell/PPreferences.h"
#include "common/ZFileSpec.h"
#include "core/nodes/MessageData.h"
#include "core/cache/KelvraNode.h"
#include "core/services/URL.h"
#include "formats/pixels/Pixels.h"
#include "framework/files/CContainer.h"
#include "framework/files/CVolEntry.h"
#include "framework/menus/CMenuItem.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/CProcessEvent.h"
#include "platform/fs/PlatFS.h"
#include "platform/xmp/XMPClient.h"

namespace KelvraUI {

using KelvraCore::KelvraNode;
using Tarvo::CMutexLocker;
using Tarvo::CString;
namespace fs = std::filesystem;

namespace PlacesModelIDs {
// Each identifier is a function-local static, so its CObjID is built the first time the function
// is called and does not depend on the initialization order of other source files.
#define PLACES_ID(name, text)                                                                      \
  Tarvo::CObjID name() {                                                                           \
    static const Tarvo::CObjID id(text);                                                           \
    return id;                                                                                     \
  }
PLACES_ID(ItemAdded, "kPlacesModel_ItemAdded")
PLACES_ID(ItemRemoved, "kPlacesModel_ItemRemoved")
PLACES_ID(ItemChanged, "kPlacesModel_ItemChanged")
PLACES_ID(ChildAdded, "kPlacesModel_ChildAdded")
PLACES_ID(Reordered, "kPlacesModel_Reordered")
PLACES_ID(ItemDisabled, "kPlacesModel_ItemDisabled")
PLACES_ID(ItemEnabled, "kPlacesModel_ItemEnabled")
PLACES_ID(ItemRenamed, "kPlacesModel_ItemRenamed")
PLACES_ID(WorkspaceChanged, "kPlacesModel_WorkspaceChanged")
#undef PLACES_ID
} // namespace PlacesModelIDs

namespace {

// Load accepts stored arrays only when the preferences hold exactly this number. With any other
// number it starts from the default places and saves again, so raising it discards the lists users
// have stored.
constexpr int32_t kPlacesVersion = 3;
constexpr uint32_t kPlaceIconSize = 64;

// Preference keys, in the order Save writes them.
constexpr const char* kPlaceKeys[] = {"Favorites",
                                 "FavoritesIcons",
                                 "FavoritesDisplayNames",
                                 "FavoritesFileSystemPaths",
                                 "FavoritesParents",
                                 "FavoritesDeprecatedDisplayPaths",
                                 "FavoritesEnabledStates",
                                 "FavoritesWorkspaces",
                                 "FavoritesLocations",
                                 "FavoritesAliases"};
// These values index both kPlaceKeys and the local arrays in Load and Save, so the two orders must
// change together. kPlaceKeyCount must stay last, because it sizes those arrays and bounds the
// loops over the keys.
enum { kUris, kIcons, kNames, kPaths, kParents, kDisplayPaths, kEnabled, kWorkspaces, kLocations,
       kAliases, kPlaceKeyCount };

const char* const kDefaultShown[] = {"kelvra:special:computer", "kelvra:special:collections"};
const char* const kDefaultUser[] = {"kelvra:special:home", "kelvra:special:desktop",
                                    "kelvra:special:documents", "kelvra:special:pictures"};

// One mutex guards the lists, the listeners and the globals below. Public methods lock it and then
// call one another (ToggleFavorite calls HasPlace, which locks again), so it has to be a mutex
// that the same thread can take repeatedly.
Tarvo::CMutex& ModelMutex() {
  static Tarvo::CMutex mutex;
  return mutex;
}

PlacesModel* gInstance = nullptr;
bool gLoaded = false;
// The last serial given out. InsertPlace raises it before use, so the first entry inserted in the
// process gets 1, and a later model carries on counting.
int32_t gSerial = 0;

// Stands for "none" in the stored arrays. Save writes it in place of an empty path, parent,
// workspace or alias, which keeps every array at one element per entry.
const CString kPlaceDash("-");

// An empty URL and one that the URL class rejects by throwing both give an empty path, so callers
// need only test for emptiness.
CString PlacePathOfFileUrl(const CString& url) {
  if (url.IsEmpty())
    return CString();
  try {
    return KelvraCore::URL(url, KelvraCore::URL::kURLMode).GetPath();
  } catch (...) {
    return CString();
  }
}

/// A core report about the node of an entry, posted to the model.
class PlaceNodeEvent : public Tarvo::CMessage {
public:
  // The event shares ownership of the node, so the node stays alive until the posted message has
  // been handled, even if its entry is removed meanwhile.
  explicit PlaceNodeEvent(const boost::shared_ptr<KelvraNode>& node) : fNode(node) {}
  PlaceNodeEvent(const PlaceNodeEvent&) = default;
  Tarvo::CMessage* Clone() const override { return new PlaceNodeEvent(*this); }
  const boost::shared_ptr<KelvraNode>& Node() const { return fNode; }

private:
  boost::shared_ptr<KelvraNode> fNode;
};

/// The model's node callback: a node of an entry changed.
void PlaceNodeCallback(int32_t, int32_t, const KelvraCore::NoticeRef& notice,
                       const KelvraCore::UserDataRef& data) {
  // The model creates its callback with its own LivenessToken as user data, which is what makes
  // this cast valid. Without a messenger in the token, or without a notice, nothing is posted.
  const auto* token = static_cast<const LivenessToken*>(data.get());
  Tarvo::CMessenger* model = token != nullptr ? token->Messenger() : nullptr;
  if (model == nullptr || !notice)
    return;
  const PlaceNodeEvent message(notice->GetSourceNode());
  Tarvo::CMessageEvent::Post(message, model, Tarvo::CMessageEvent::kRouteTarget, -50);
}

std::string PlaceBase64(const std::string& raw) {
  std::string out;
  SXMPUtils::EncodeToBase64(raw.data(), static_cast<unsigned>(raw.size()), &out);
  return out;
}

// Reverses IconElement: base64 text to bytes, bytes to a container, container to pixels. An empty
// element, the dash and data that throws while being read all give a null icon, so a damaged
// picture costs the entry its icon but not its place in the list.
boost::shared_ptr<Velmira::Pixels> DecodePlaceIcon(const CString& element) {
  if (element.IsEmpty() || element == kPlaceDash)
    return {};
  try {
    std::string raw;
    const std::string text = element.UTF8String();
    SXMPUtils::DecodeFromBase64(text.data(), static_cast<unsigned>(text.size()), &raw);
    Tarvo::CMemoryContainer container(256);
    if (!raw.empty())
      container.Put(raw.data(), raw.size());
    // Put has written the bytes into the container, so reading must be set back to the start
    // before the picture is parsed.
    container.SetReadPosition(0);
    return Velmira::Pixels::FromUncompressedStream(&container, 0);
  } catch (...) {
    return {};
  }
}

// Searches top-level entries only; children are not looked at. The iterator is valid only until
// the list next changes, so the caller must hold the lock for as long as it uses it.
PlaceList::iterator FindPlace(PlaceList& list, const CString& uri) {
  return std::find_if(list.begin(), list.end(),
                      [&](const PlaceEntry& e) { return e.uri == uri; });
}

} // namespace

// Entries -----------------------------------------------------------------------------------------

PlaceEntry::PlaceEntry(const CString& uri_, const CString& displayName_, const CString& aliasName_,
                       const boost::shared_ptr<Velmira::Pixels>& icon_,
                       const CString& displayPath_, const CString& fileSystemPath_, bool enabled_)
    : icon(icon_), uri(uri_), displayName(displayName_), displayPath(displayPath_),
      fileSystemPath(fileSystemPath_), enabled(enabled_), aliasName(aliasName_) {}

// Fills the entry from a live node. With a null node all text but the alias name keeps its
// default, and Load recognizes such an entry by its empty URI.
PlaceEntry::PlaceEntry(const NodeRef& node_, const CString& aliasName_)
    : node(node_), aliasName(aliasName_) {
  if (!node)
    return;
  uri = node->GetURI();
  displayName = node->GetName();
  displayPath = node->GetDisplayPath();
  fileSystemPath = PlacePathOfFileUrl(node->GetFileUrl());
}

// The singleton -------------------------------------------------------------------------------------

PlacesModel* PlacesModel::Instance() {
  if (gInstance != nullptr)
    return gInstance;
  CMutexLocker lock(ModelMutex());
  if (gInstance == nullptr)
    gInstance = new PlacesModel();
  return gInstance;
}

// Never creates a model, unlike Instance, so the result may be null. ToggleFavoriteOfExisting and
// IsShownFavorite rely on this to do nothing, or answer false, when no model has been made.
PlacesModel* PlacesModel::Existing() {
  CMutexLocker lock(ModelMutex());
  return gInstance;
}

// The destructor takes the same lock again on this thread and clears gInstance itself as well.
void PlacesModel::DeleteInstance() {
  CMutexLocker lock(ModelMutex());
  delete gInstance;
  gInstance = nullptr;
}

PlacesModel::PlacesModel()
    : fToken(new LivenessToken(this)),
      fNodeCallback(KelvraCore::MakeCallback(&PlaceNodeCallback, fToken)) {}

PlacesModel::~PlacesModel() {
  CMutexLocker lock(ModelMutex());
  fToken->Kill();
  PPreferences::RemoveListener(this);
  std::vector<CString> stored;
  // Writes the lists when the preferences hold no URI array. That happens when Load found the
  // current version number but no list: it fills in the defaults and, the version being right,
  // does not save them. Save works only while gLoaded is true, so this must come before the flag
  // is cleared below.
  if (GetPreferences() != nullptr && !GetPreferences()->GetStringArray(CString(kPlaceKeys[kUris]), stored))
    Save();
  for (PlaceList* list : {&fShown, &fHidden, &fUser})
    for (const PlaceEntry& entry : *list)
      if (entry.node)
        entry.node->RemoveInfosetCallback(fNodeCallback);
  if (gInstance == this)
    gInstance = nullptr;
  // A later model of this process (tests make several) loads afresh.
  gLoaded = false;
}

bool PlacesModel::IsLoaded() const { return gLoaded; }

// Returns the member list itself, not a copy, so the reference may be used only while the lock is
// held. A number that is neither kShown nor kHidden after Normal means the user list.
PlaceList& PlacesModel::ListOf(int32_t list) {
  switch (Normal(list)) {
  case kShown:
    return fShown;
  case kHidden:
    return fHidden;
  default:
    return fUser;
  }
}

// Returns a copy made under the lock. Callers can walk it freely, but changes to it do not reach
// the model.
PlaceList PlacesModel::GetList(int32_t list) {
  CMutexLocker lock(ModelMutex());
  return ListOf(list);
}

// Load and save ---------------------------------------------------------------------------------

void PlacesModel::Load() {
  if (gLoaded)
    return;
  CMutexLocker lock(ModelMutex());
  // Asked again under the lock because another thread may have finished loading while this one
  // waited; loading twice would append every place a second time.
  if (gLoaded)
    return;
  // Keeps InsertPlace from saving after each entry, when the lists are still only partly filled.
  fLoading = true;
  PPreferences* prefs = GetPreferences();
  int32_t version = 0;
  std::vector<CString> arrays[kPlaceKeyCount];
  if (prefs != nullptr)
    prefs->GetLong(CString("FavoritesVersion"), version);
  if (prefs != nullptr && version == kPlacesVersion && prefs->GetStringArray(CString(kPlaceKeys[kUris]), arrays[kUris])) {
    for (int k = 1; k < kPlaceKeyCount; ++k)
      prefs->GetStringArray(CString(kPlaceKeys[k]), arrays[k]);
    const std::vector<CString>& uris = arrays[kUris];
    for (size_t i = 0; i < uris.size(); ++i) {
      // Element i of each array describes entry i. An entry is skipped when any of these seven
      // arrays is too short for it. Names and workspaces may be short: a missing name makes the
      // code below look up the node, and a missing workspace leaves the entry without one.
      bool complete = true;
      for (int k : {kIcons, kPaths, kParents, kDisplayPaths, kEnabled, kLocations, kAliases})
        complete = complete && i < arrays[k].size();
      if (!complete)
        continue;
      // The stored alias name is later joined to the alias folder's path, so one that could not be
      // a plain file name there is replaced by the dash.
      const CString alias = IsUsableAliasName(arrays[kAliases][i]) ? arrays[kAliases][i] : kPlaceDash;
      PlaceEntry entry;
      if (i < arrays[kNames].size()) {
        const CString& path = arrays[kPaths][i];
        // An entry built from stored text has no node. ResolvePlaceNode looks the node up when it
        // is first needed, so loading does not have to find every item.
        entry = PlaceEntry(uris[i], arrays[kNames][i], alias, DecodePlaceIcon(arrays[kIcons][i]),
                           arrays[kDisplayPaths][i], path == kPlaceDash ? CString() : path, true);
      } else if (NodeRef node = KelvraNode::GetNode(uris[i], CString())) {
        entry = PlaceEntry(node, alias);
      }
      if (entry.uri.IsEmpty()) {
        if (NodeRef node = KelvraNode::GetNode(uris[i], CString()))
          InsertPlace(kShown, static_cast<int32_t>(fShown.size()), PlaceEntry(node, alias));
        continue;
      }
      if (i < arrays[kWorkspaces].size() && arrays[kWorkspaces][i] != kPlaceDash) {
        entry.workspace = arrays[kWorkspaces][i];
        entry.hasWorkspace = true;
      }
      // Only standard places can be hidden. A user favourite is enabled whatever its stored state
      // says, since removing one deletes it outright.
      const bool standard = arrays[kLocations][i] == CString("standard");
      entry.enabled = standard ? arrays[kEnabled][i] == CString("true") : true;
      if (!entry.enabled) {
        fHidden.push_back(entry);
        continue;
      }
      const CString& parent = arrays[kParents][i];
      // A real parent URI is longer than two characters, while the dash for "no parent" has one.
      // The parent is already in a list at this point, because Save writes each top-level entry
      // directly before its children.
      if (parent.Count() > 2) {
        if (standard)
          AddChildPlace(IndexOfPlace(kHidden, parent) >= 0 ? kHidden : kShown, parent, entry);
        continue;
      }
      // Appending at the current end of the list keeps the order in which the entries were stored.
      const int32_t list = standard ? kShown : kUser;
      InsertPlace(list, static_cast<int32_t>(ListOf(list).size()), entry);
    }
  } else {
    for (const char* uri : kDefaultShown)
      if (NodeRef node = KelvraNode::GetNode(CString(uri), CString()))
        InsertPlace(kShown, static_cast<int32_t>(fShown.size()), PlaceEntry(node, CString()));
    for (const char* uri : kDefaultUser)
      if (NodeRef node = KelvraNode::GetNode(CString(uri), CString()))
        InsertPlace(kUser, static_cast<int32_t>(fUser.size()), PlaceEntry(node, CString()));
    if (prefs != nullptr)
      prefs->SetLong(CString("FavoritesVersion"), kPlacesVersion);
  }
  fLoading = false;
  // Must be set before the Save below, which returns at once while gLoaded is false.
  gLoaded = true;
  if (version != kPlacesVersion)
    Save();
}

// Chooses the picture to store: the entry's own icon, else the node's theme icon, else the node's
// bitmap. It is resized, made chunky if planar, serialized and encoded as base64. With no picture,
// an empty result or an exception, the dash is returned, so one bad icon cannot stop the whole
// list from being saved.
CString PlacesModel::IconElement(const PlaceEntry& entry) {
  boost::shared_ptr<Velmira::Pixels> pixels = entry.icon;
  if (!pixels && entry.node) {
    // A node without a picture of its own shows its theme icon.
    boost::shared_ptr<Tarvo::CMaskIcon> icon;
    if (entry.node->GetIcon(&icon, KelvraCore::CallbackRef()) && icon)
      pixels = MakePixelsFromMaskIcon(*icon);
    if (!pixels)
      entry.node->GetBitmap(&pixels, KelvraCore::CallbackRef());
  }
  if (!pixels)
    return kPlaceDash;
  try {
    if (boost::shared_ptr<Velmira::Pixels> smaller = pixels->Resize(kPlaceIconSize, Velmira::ScaleQuality(0)))
      pixels = smaller;
    if (pixels->format == Velmira::Pixels::kPlanar)
      if (boost::shared_ptr<Velmira::Pixels> chunky = pixels->ConvertToChunky())
        pixels = chunky;
    Tarvo::CMemoryContainer container(4096);
    pixels->Serialize(&container);
    const Tarvo::CMemoryBlock& block = container.Block();
    if (container.GetLength() == 0)
      return kPlaceDash;
    const std::string raw(static_cast<const char*>(block.Data()),
                          static_cast<size_t>(container.GetLength()));
    return CString::FromUTF8(PlaceBase64(raw));
  } catch (...) {
    return kPlaceDash;
  }
}

void PlacesModel::Save() {
  if (!gLoaded)
    return;
  CMutexLocker lock(ModelMutex());
  if (!gLoaded)
    return;
  PPreferences* prefs = GetPreferences();
  if (prefs == nullptr)
    return;
  // The order shown, hidden, user, with children right after their parent, is the order Load reads
  // back. Working on a joined copy lets one loop serve all three lists.
  PlaceList all = fShown;
  all.insert(all.end(), fHidden.begin(), fHidden.end());
  all.insert(all.end(), fUser.begin(), fUser.end());
  std::vector<CString> arrays[kPlaceKeyCount];
  auto visit = [&](const PlaceEntry& e) {
    // The URI is settled before anything is pushed. An entry without one is left out of all ten
    // arrays; leaving it out of only some would shift every later entry against its other values.
    CString uri = e.uri;
    if (uri.IsEmpty() && e.node)
      uri = e.node->GetURI();
    if (uri.IsEmpty())
      return;
    arrays[kUris].push_back(uri);
    arrays[kIcons].push_back(IconElement(e));
    arrays[kNames].push_back(e.displayName.IsEmpty() && e.node ? e.node->GetName() : e.displayName);
    // An entry read back from the preferences has no node: its stored
    // paths are written again rather than lost.
    CString path = e.node ? PlacePathOfFileUrl(e.node->GetFileUrl()) : e.fileSystemPath;
    arrays[kPaths].push_back(path.IsEmpty() ? kPlaceDash : path);
    arrays[kParents].push_back(e.parentUri.IsEmpty() ? kPlaceDash : e.parentUri);
    CString display = e.node ? e.node->GetDisplayPath() : e.displayPath;
    arrays[kDisplayPaths].push_back(display.IsEmpty() ? kPlaceDash : display);
    arrays[kEnabled].push_back(CString(e.enabled ? "true" : "false"));
    arrays[kWorkspaces].push_back(e.hasWorkspace ? e.workspace : kPlaceDash);
    // Only top-level user entries are found here, so a child of a user favourite is normally
    // written as "standard". Load then passes it to AddChildPlace, which finds its parent by
    // searching on into the user list.
    arrays[kLocations].push_back(CString(FindPlace(fUser, uri) != fUser.end() ? "user" : "standard"));
    arrays[kAliases].push_back(e.aliasName.IsEmpty() ? kPlaceDash : e.aliasName);
  };
  for (const PlaceEntry& top : all) {
    visit(top);
    for (const PlaceEntry& child : top.children)
      visit(child);
  }
  for (int k = 0; k < kPlaceKeyCount; ++k)
    prefs->SetStringArray(CString(kPlaceKeys[k]), arrays[k]);
}

// Listeners --------------------------------------------------------------------------------------

void PlacesModel::AddListener(Tarvo::CMessenger* listener) {
  CMutexLocker lock(ModelMutex());
  // Removing the listener before appending it keeps it in the list at most once, so a second
  // registration does not make it receive every notice twice. The list holds plain pointers: a
  // listener must remove itself before it is destroyed.
  fListeners.erase(std::remove(fListeners.begin(), fListeners.end(), listener), fListeners.end());
  fListeners.push_back(listener);
}

void PlacesModel::RemoveListener(Tarvo::CMessenger* listener) {
  CMutexLocker lock(ModelMutex());
  auto it = std::find(fListeners.begin(), fListeners.end(), listener);
  if (it != fListeners.end())
    fListeners.erase(it);
}

// Does not lock by itself; its callers hold the lock already. The message is posted to each
// listener as an event rather than handed to it by a direct call.
void PlacesModel::Broadcast(const Tarvo::CMessage& message) {
  for (Tarvo::CMessenger* listener : fListeners)
    Tarvo::CMessageEvent::Post(message, listener, Tarvo::CMessageEvent::kRouteTarget, 0);
}

// Questions ------------------------------------------------------------------------------------------

bool PlacesModel::HasPlace(const CString& uri) {
  // Unlike IndexOfPlace and GetPlace, this also looks at children. For a URI that occurs only as a
  // child it answers true while IndexOfPlace gives -1 for all three lists, so methods that test
  // both leave such an entry alone.
  CMutexLocker lock(ModelMutex());
  for (PlaceList* list : {&fShown, &fHidden, &fUser})
    for (const PlaceEntry& entry : *list) {
      if (entry.uri == uri)
        return true;
      for (const PlaceEntry& child : entry.children)
        if (child.uri == uri)
          return true;
    }
  return false;
}

int32_t PlacesModel::IndexOfPlace(int32_t list, const CString& uri) {
  CMutexLocker lock(ModelMutex());
  PlaceList& entries = ListOf(list);
  auto it = FindPlace(entries, uri);
  return it == entries.end() ? -1 : static_cast<int32_t>(it - entries.begin());
}

bool PlacesModel::GetPlace(const CString& uri, PlaceEntry* out) {
  CMutexLocker lock(ModelMutex());
  for (PlaceList* list : {&fShown, &fHidden, &fUser}) {
    auto it = FindPlace(*list, uri);
    if (it != list->end()) {
      // out may be null when only the answer matters, and it is left untouched when the URI is not
      // found.
      if (out != nullptr)
        *out = *it;
      return true;
    }
  }
  return false;
}

int32_t PlacesModel::GetPlaceCount(bool user) {
  CMutexLocker lock(ModelMutex());
  return static_cast<int32_t>((user ? fUser : fShown).size());
}

// Changes ----------------------------------------------------------------------------------------

void PlacesModel::InsertPlace(int32_t list, int32_t index, const PlaceEntry& entry) {
  CMutexLocker lock(ModelMutex());
  PlaceList& entries = ListOf(list);
  // An index outside the list is moved to the nearest end: in a list of 3, -1 becomes 0 and 9
  // becomes 3, which appends.
  index = std::clamp<int32_t>(index, 0, static_cast<int32_t>(entries.size()));
  PlaceEntry copy = entry;
  // The serial goes to the stored copy, not to the caller's entry. Duplicates are not checked
  // here; InsertPlaceAt, InsertFromNode and AddPlaceEntry ask HasPlace first.
  copy.serial = ++gSerial;
  entries.insert(entries.begin() + index, copy);
  if (!fLoading)
    Save();
  // Registers for changes of the node. RemoveEntry and the destructor take the callback off again,
  // so an entry that leaves the model by another route needs the same care.
  if (copy.node)
    copy.node->AddInfosetCallback(fNodeCallback);
  Broadcast(PlacesModelNote(PlacesModelIDs::ItemAdded(), Normal(list), copy));
}

bool PlacesModel::InsertPlaceAt(int32_t list, int32_t index, const NodeRef& node) {
  CMutexLocker lock(ModelMutex());
  // An empty node or a place already in the model changes nothing, and the result is true in that
  // case too.
  if (node && !HasPlace(node->GetURI()))
    InsertPlace(list, std::min<int32_t>(index, static_cast<int32_t>(ListOf(list).size())),
                PlaceEntry(node, CString()));
  return true;
}

bool PlacesModel::InsertFromNode(int32_t list, const NodeRef& node, const CString& neighbour,
                                 bool before, bool alias) {
  CMutexLocker lock(ModelMutex());
  if (!node || HasPlace(node->GetURI()))
    return false;
  // Made only after the duplicate test, because it can write a file to the alias folder that would
  // otherwise belong to no entry.
  const CString aliasName = alias ? MakeAliasRecord(node) : CString();
  PlaceList& entries = ListOf(list);
  // The end of the list is the default, used when no neighbour is given or it is not in this list.
  // With the neighbour at index 2, the new entry goes to 2 when placed before it and to 3 when
  // placed after it.
  int32_t index = static_cast<int32_t>(entries.size());
  if (neighbour.NotEmpty()) {
    auto it = FindPlace(entries, neighbour);
    if (it != entries.end())
      index = static_cast<int32_t>(it - entries.begin()) + (before ? 0 : 1);
  }
  InsertPlace(list, index, PlaceEntry(node, aliasName));
  return true;
}

bool PlacesModel::AddPlace(int32_t list, const NodeRef& node) {
  return InsertFromNode(list, node, CString(), true, true);
}

bool PlacesModel::AddPlaceEntry(int32_t list, const PlaceEntry& entry) {
  CMutexLocker lock(ModelMutex());
  if (HasPlace(entry.uri))
    return false;
  InsertPlace(list, static_cast<int32_t>(ListOf(list).size()), entry);
  return true;
}

bool PlacesModel::AddPlaceBefore(int32_t list, const NodeRef& node, const CString& neighbour) {
  return InsertFromNode(list, node, neighbour, true, true);
}

bool PlacesModel::AddPlaceAfter(int32_t list, const NodeRef& node, const CString& neighbour) {
  // Passes false for the alias, so an entry added this way has an empty alias name and no alias
  // file is written. AddPlaceBefore does request one.
  return InsertFromNode(list, node, neighbour, false, false);
}

void PlacesModel::AddFavorite(const NodeRef& node, const CString& neighbour, bool before) {
  if (!node)
    return;
  CMutexLocker lock(ModelMutex());
  const CString uri = node->GetURI();
  // A place already known is never added twice or moved: if hidden it is shown again, and
  // otherwise it stays as it is and the neighbour is ignored.
  if (HasPlace(uri)) {
    if (IndexOfPlace(kHidden, uri) >= 0)
      EnablePlace(uri);
  } else if (before) {
    AddPlaceBefore(kUser, node, neighbour);
  } else {
    AddPlaceAfter(kUser, node, neighbour);
  }
}

void PlacesModel::AddOrEnableFavorite(const NodeRef& node) {
  if (!node)
    return;
  CMutexLocker lock(ModelMutex());
  const CString uri = node->GetURI();
  if (HasPlace(uri)) {
    if (IndexOfPlace(kHidden, uri) >= 0)
      EnablePlace(uri);
  } else {
    AddPlace(kUser, node);
  }
}

void PlacesModel::RemoveFavorite(const NodeRef& node) {
  if (!node)
    return;
  CMutexLocker lock(ModelMutex());
  const CString uri = node->GetURI();
  if (!HasPlace(uri))
    return;
  // A user favourite is deleted, but a standard place is only moved to the hidden list, from which
  // EnablePlace can bring it back. Hidden places and children are left as they are.
  if (IndexOfPlace(kUser, uri) >= 0)
    RemovePlace(uri);
  else if (IndexOfPlace(kShown, uri) >= 0)
    DisablePlace(uri);
}

void PlacesModel::ToggleFavoriteOfExisting(const NodeRef& node) {
  if (PlacesModel* places = Existing())
    places->ToggleFavorite(node);
}

bool PlacesModel::IsShownFavorite(const NodeRef& node) {
  PlacesModel* places = Existing();
  if (places == nullptr || !node)
    return false;
  const Tarvo::CString uri = node->GetURI();
  // Children count as shown here, since HasPlace finds them and the top-level hidden list does
  // not.
  return places->HasPlace(uri) && places->IndexOfPlace(kHidden, uri) < 0;
}

void PlacesModel::ToggleFavorite(const NodeRef& node) {
  if (!node)
    return;
  CMutexLocker lock(ModelMutex());
  const CString uri = node->GetURI();
  // The cases form a cycle for standard places, shown to hidden and back, while a user favourite
  // is removed and, when toggled again, added anew at the end of the user list.
  if (!HasPlace(uri))
    AddPlace(kUser, node);
  else if (IndexOfPlace(kUser, uri) >= 0)
    RemovePlace(uri);
  else if (IndexOfPlace(kShown, uri) >= 0)
    DisablePlace(uri);
  else if (IndexOfPlace(kHidden, uri) >= 0)
    EnablePlace(uri);
}

bool PlacesModel::AddChildPlace(int32_t list, const CString& parentUri, const PlaceEntry& entry) {
  CMutexLocker lock(ModelMutex());
  // A pointer rather than a reference, because the search may move on to another list. parent and
  // where must always change together: the iterator can only be compared with the end of the list
  // it came from.
  PlaceList* where = &ListOf(list);
  auto parent = FindPlace(*where, parentUri);
  // A child stored under a user favourite comes back under it too.
  for (PlaceList* other : {&fHidden, &fUser}) {
    if (parent != where->end())
      break;
    where = other;
    parent = FindPlace(*where, parentUri);
  }
  if (parent == where->end())
    return false;
  // Duplicates are refused only among this parent's own children. The notice below carries the
  // parent with its new child, not the child alone.
  if (FindPlace(parent->children, entry.uri) != parent->children.end())
    return false;
  PlaceEntry child = entry;
  child.parentUri = parent->uri;
  parent->children.push_back(child);
  Broadcast(PlacesModelNote(PlacesModelIDs::ChildAdded(), list, *parent));
  return true;
}

bool PlacesModel::AddChildPlace(int32_t list, const CString& parentUri, const NodeRef& node) {
  return node && AddChildPlace(list, parentUri, PlaceEntry(node, CString()));
}

PlacesModel::NodeRef PlacesModel::ResolvePlaceNode(int32_t list, int32_t index) {
  CMutexLocker lock(ModelMutex());
  PlaceList& entries = ListOf(list);
  if (index < 0 || index >= static_cast<int32_t>(entries.size()))
    return NodeRef();
  PlaceEntry& entry = entries[static_cast<size_t>(index)];
  // The node found is kept in the stored entry, so later calls skip the lookup. When nothing is
  // found the entry stays without a node and the next call tries again.
  if (!entry.node)
    entry.node = KelvraNode::GetNode(entry.uri, CString());
  return entry.node;
}

bool PlacesModel::AttachWorkspace(const NodeRef& node, const CString& workspace, PlaceEntry& out) {
  if (!node)
    return false;
  const CString uri = node->GetURI();
  CMutexLocker lock(ModelMutex());
  // User favourites are not searched. On success out receives a copy of the changed entry;
  // otherwise it is untouched. The workspace reaches the preferences with the model's next Save.
  for (PlaceList* list : {&fShown, &fHidden}) {
    for (PlaceEntry& entry : *list) {
      if (entry.node == node || entry.uri == uri) {
        entry.workspace = workspace;
        entry.hasWorkspace = true;
        out = entry;
        return true;
      }
    }
  }
  return false;
}

bool PlacesModel::UpdatePlace(const CString& uri, const PlaceEntry& entry) {
  CMutexLocker lock(ModelMutex());
  // Only the user list is searched. The given entry replaces the old one whole, including its URI
  // and serial, so callers should start from a copy of the current entry.
  auto it = FindPlace(fUser, uri);
  if (it == fUser.end())
    return false;
  *it = entry;
  Broadcast(PlacesModelNote(PlacesModelIDs::ItemChanged(), kUser, entry));
  return true;
}

void PlacesModel::MovePlace(int32_t list, int32_t from, int32_t to) {
  CMutexLocker lock(ModelMutex());
  PlaceList& entries = ListOf(list);
  const auto size = static_cast<int32_t>(entries.size());
  if (from == to || from < 0 || to < 0 || from >= size || to >= size)
    return;
  // to is the index the entry has afterwards. Moving 0 to 2 in A B C D first leaves B C D, then
  // gives B C A D. The entry is copied first because erasing destroys it.
  PlaceEntry moved = entries[from];
  entries.erase(entries.begin() + from);
  entries.insert(entries.begin() + std::min<int32_t>(to, size - 1), moved);
  Save();
  Broadcast(PlacesModelNote(PlacesModelIDs::Reordered(), Normal(list), moved));
}

void PlacesModel::RemoveEntry(int32_t list, PlaceList::iterator entry) {
  // The copy is needed because the erase below ends the entry's life, while the node and the
  // notice still use it. The iterator must belong to the list named by the number, and the caller
  // must hold the lock.
  const PlaceEntry copy = *entry;
  // The dash has to be tested separately, since IsUsableAliasName accepts it as a file name.
  if (copy.aliasName.NotEmpty() && copy.aliasName != kPlaceDash)
    DeleteAliasRecord(copy.aliasName);
  ListOf(list).erase(entry);
  Save();
  if (copy.node)
    copy.node->RemoveInfosetCallback(fNodeCallback);
  Broadcast(PlacesModelNote(PlacesModelIDs::ItemRemoved(), Normal(list), copy));
}

void PlacesModel::RemovePlace(const CString& uri) {
  CMutexLocker lock(ModelMutex());
  for (int32_t list : {kShown, kHidden, kUser}) {
    PlaceList& entries = ListOf(list);
    auto it = FindPlace(entries, uri);
    if (it != entries.end()) {
      RemoveEntry(list, it);
      return;
    }
  }
}

void PlacesModel::RemovePlaceAt(int32_t list, int32_t index) {
  CMutexLocker lock(ModelMutex());
  PlaceList& entries = ListOf(list);
  if (index >= 0 && index < static_cast<int32_t>(entries.size()))
    RemoveEntry(list, entries.begin() + index);
}

void PlacesModel::DisablePlace(const CString& uri) {
  CMutexLocker lock(ModelMutex());
  if (!HasPlace(uri))
    return;
  const NodeRef node = KelvraNode::GetNode(uri, CString());
  // A place matches by URI or by leading to the same node, so an item that can be named by two
  // URIs is found under either of them.
  auto it = std::find_if(fShown.begin(), fShown.end(), [&](const PlaceEntry& e) {
    if (e.uri == uri)
      return true;
    return node && KelvraNode::GetNode(e.uri, CString()) == node;
  });
  if (it == fShown.end())
    return;
  // The whole entry moves, children included, and goes to the end of the hidden list. It keeps its
  // node and callback, as it has not left the model.
  PlaceEntry copy = *it;
  copy.enabled = false;
  fHidden.push_back(copy);
  fShown.erase(it);
  Save();
  Broadcast(PlacesModelNote(PlacesModelIDs::ItemDisabled(), kShown, copy));
}

void PlacesModel::EnablePlace(const CString& uri) {
  CMutexLocker lock(ModelMutex());
  auto it = FindPlace(fHidden, uri);
  if (it == fHidden.end())
    return;
  // The URIs are copied first because each recursive call erases from fHidden and so invalidates
  // the iterator. Children that are also hidden entries of their own are enabled before the parent
  // and therefore come ahead of it in the shown list.
  std::vector<CString> children;
  for (const PlaceEntry& child : it->children)
    children.push_back(child.uri);
  for (const CString& child : children)
    if (child != uri && FindPlace(fHidden, child) != fHidden.end())
      EnablePlace(child);
  // Searched afresh, since the recursion may have moved this entry or shown it already.
  it = FindPlace(fHidden, uri);
  if (it == fHidden.end())
    return;
  PlaceEntry copy = *it;
  copy.enabled = true;
  fShown.push_back(copy);
  fHidden.erase(it);
  Save();
  Broadcast(PlacesModelNote(PlacesModelIDs::ItemEnabled(), kShown, copy));
}

// Snapshot -------------------------------------------------------------------------------------------

void PlacesModel::BeginEdit() {
  CMutexLocker lock(ModelMutex());
  // Copies all three lists. A second BeginEdit before the edit ends replaces the snapshot, so
  // RevertEdit goes back to the latest one.
  fSnapshot = std::make_unique<Snapshot>(Snapshot{fShown, fHidden, fUser});
}

void PlacesModel::RevertEdit() {
  CMutexLocker lock(ModelMutex());
  if (!fSnapshot)
    return;
  fShown = fSnapshot->shown;
  fHidden = fSnapshot->hidden;
  fUser = fSnapshot->user;
  Save();
  fSnapshot.reset();
  // All lists may have changed, so the notice carries an empty entry. Listeners should read the
  // lists again rather than look for the entry that moved.
  Broadcast(PlacesModelNote(PlacesModelIDs::Reordered(), kShown, PlaceEntry()));
}

void PlacesModel::EndEdit() {
  CMutexLocker lock(ModelMutex());
  fSnapshot.reset();
}

// Alias records -------------------------------------------------------------------------------------

const std::vector<CString>& PlacesModel::DefaultUserPlaces() {
  CMutexLocker lock(ModelMutex());
  // Filled at the first call and not changed afterwards, so the returned reference keeps its
  // contents after the lock is released.
  static std::vector<CString> places;
  if (places.empty())
    for (const char* uri : kDefaultUser)
      places.emplace_back(uri);
  return places;
}

std::string PlacesModel::AliasFolder() {
  Tarvo::CDirectory support;
  if (!GetAppSupportDirectory(support))
    return {};
  const fs::path folder = fs::path(support.Path().UTF8String()) / "Favorite Alias";
  std::error_code ec;
  // The folder is created on demand, and an error here is ignored: the test below decides, and an
  // empty string tells callers that there is no usable folder.
  fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec) ? folder.string() : std::string();
}

bool PlacesModel::IsUsableAliasName(const CString& aliasName) {
  const std::string name = aliasName.UTF8String();
  // Accepts only a single path component, so that joining it to the alias folder always names
  // something directly inside it. The length 2 is needed because the string would otherwise end at
  // the zero character and only the slash would be searched for.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

CString PlacesModel::AliasNameFor(const std::string& path) {
  // The checksum covers the path and its terminating zero, hence size plus one. It is written low
  // byte first: for a path ending in "Photos" with checksum 0x12345678 the name is
  // "Photos78563412". The same path always gives the same name, so leaving out the zero or
  // changing the byte order would change the names of existing aliases.
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(path.c_str()),
                          static_cast<uInt>(path.size() + 1));
  char digits[9];
  std::snprintf(digits, sizeof digits, "%02x%02x%02x%02x", unsigned(crc & 0xff),
                unsigned((crc >> 8) & 0xff), unsigned((crc >> 16) & 0xff),
                unsigned((crc >> 24) & 0xff));
  return CString::FromUTF8(fs::path(path).filename().string() + digits);
}

bool PlacesModel::IsOnNetworkVolume(const CString& path) {
  try {
    plat::fs::Ref ref;
    int16_t refNum = 0;
    plat::fs::VolumeInfo info;
    // Each call needs the result of the one before it, so the order matters. Any failure counts as
    // "not on a network volume", and no alias is then made.
    if (plat::fs::MakeRef(path.UTF8String().c_str(), ref, nullptr) != 0 ||
        plat::fs::GetVolumeOf(ref, refNum) != 0 ||
        plat::fs::GetVolumeDescription(refNum, info) != 0)
      return false;
    return info.remote;
  } catch (...) {
    return false;
  }
}

CString PlacesModel::MakeAliasRecord(const NodeRef& node) {
  if (!node)
    return kPlaceDash;
  try {
    const CString path = node->GetFilePath();
    // Alias files are made only for items on network volumes. Every other outcome, including
    // failure and exceptions, returns the dash, so adding a favourite never fails for want of an
    // alias.
    if (path.IsEmpty() || !IsOnNetworkVolume(path))
      return kPlaceDash;
    const std::string folder = AliasFolder();
    if (folder.empty())
      return kPlaceDash;
    const CString name = AliasNameFor(path.UTF8String());
    if (!IsUsableAliasName(name))
      return kPlaceDash;
    if (!ZFileSpec(path).MakeAlias(ZFileSpec(CString::FromUTF8(folder)), name))
      return kPlaceDash;
    return name;
  } catch (...) {
    return kPlaceDash;
  }
}

CString PlacesModel::GetAliasPath(const CString& aliasName) {
  if (!IsUsableAliasName(aliasName))
    return CString();
  const std::string folder = AliasFolder();
  if (folder.empty())
    return CString();
  return CString::FromUTF8(folder + "/" + aliasName.UTF8String());
}

void PlacesModel::DeleteAliasRecord(const CString& aliasName) {
  const CString path = GetAliasPath(aliasName);
  if (path.IsEmpty())
    return;
  std::error_code ec;
  const fs::path file(path.UTF8String());
  // symlink_status looks at the link itself, so a link to a folder is removed as a link and its
  // target is kept. A real directory is left in place, and errors while removing are ignored.
  if (!fs::is_directory(fs::symlink_status(file, ec)))
    fs::remove(file, ec);
}

void PlacesModel::DeleteAllAliasRecords() {
  const std::string folder = AliasFolder();
  if (folder.empty())
    return;
  std::error_code ec;
  // The paths are gathered first because the standard leaves open what a directory iterator sees
  // when entries are removed during the walk.
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (!fs::is_directory(it->symlink_status(ec)))
      doomed.push_back(it->path());
  for (const fs::path& file : doomed)
    fs::remove(file, ec);
}

// Messages --------------------------------------------------------------------------------------------

bool PlacesModel::HandleOther(const Tarvo::CMessage& message) {
  // Only a renaming notice refreshes an entry; the node events the model
  // posts itself carry no identifier.
  const auto* event = dynamic_cast<const PlaceNodeEvent*>(&message);
  if (event == nullptr || message.ID() != PlacesModelIDs::ItemRenamed())
    return true;
  CMutexLocker lock(ModelMutex());
  for (int32_t list : {kShown, kUser}) {
    PlaceList& entries = ListOf(list);
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const PlaceEntry& e) { return e.node && e.node == event->Node(); });
    if (it != entries.end()) {
      Save();
      Broadcast(PlacesModelNote(PlacesModelIDs::ItemChanged(), list, *it));
      break;
    }
  }
  return true;
}

} // namespace KelvraUI
