//===- application/panels/PlacesModel.h - The user's favourites ----------===//
//
// PlacesModel is the one process-wide model of the favourites: the
// standard places the Favorites panel shows (list 0), the standard places
// the user hid (list 1) and the favourites the user added (list 2; any
// other list number means it too). Entries keep their order; a top-level
// entry may carry child entries.
//
// The model keeps the favourites in the preference store as ten parallel
// string arrays ("Favorites", "FavoritesIcons", ... "FavoritesAliases")
// and "FavoritesVersion" 3, rewritten whole after every change once Load
// has run. Items on network volumes get an alias record: a symbolic link
// in "Favorite Alias" of the program's support folder, named by the item's
// base name and the CRC-32 of its full path. An alias name read back from
// the preferences names a file of that folder only: a name that is not a
// plain leaf ("", ".", "..", a "/" or a NUL in it) counts as no alias.
//
// Every change is announced by posting a PlacesModelNote to each listener
// (never delivered inside the model's lock). One re-entrant mutex guards
// the lists, the listeners, the snapshot and the singleton: the model is
// called from the main thread and from the remote-panel worker.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_PLACESMODEL_H
#define APPLICATION_PANELS_PLACESMODEL_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/nodes/Callback.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CMessenger.h"
#include "framework/text/CString.h"

namespace KelvraCore {
class KelvraNode;
}
namespace Velmira {
class Pixels;
}

namespace KelvraUI {

class LivenessToken;

/// One favourite. Copies are deep; two entries are the same favourite when
/// their URIs are equal.
struct PlaceEntry {
  using NodeRef = boost::shared_ptr<KelvraCore::KelvraNode>;

  PlaceEntry() = default;
  /// From stored values: no node, no parent, no children, no workspace.
  PlaceEntry(const Tarvo::CString& uri, const Tarvo::CString& displayName,
             const Tarvo::CString& aliasName, const boost::shared_ptr<Velmira::Pixels>& icon,
             const Tarvo::CString& displayPath, const Tarvo::CString& fileSystemPath,
             bool enabled);
  /// From a node: its URI, name, display path and the path of its file URL.
  PlaceEntry(const NodeRef& node, const Tarvo::CString& aliasName);

  bool operator==(const PlaceEntry& other) const { return uri == other.uri; }

  NodeRef node;
  boost::shared_ptr<Velmira::Pixels> icon;
  Tarvo::CString uri;
  Tarvo::CString displayName;
  int32_t serial = 0;
  Tarvo::CString parentUri;
  std::vector<PlaceEntry> children;
  Tarvo::CString displayPath;
  Tarvo::CString fileSystemPath;
  bool enabled = true;
  bool hasWorkspace = false;
  Tarvo::CString workspace;
  Tarvo::CString aliasName;
};

using PlaceList = std::vector<PlaceEntry>;

/// The identifiers of the model's notices.
namespace PlacesModelIDs {
Tarvo::CObjID ItemAdded();
Tarvo::CObjID ItemRemoved();
Tarvo::CObjID ItemChanged();
Tarvo::CObjID ChildAdded();
Tarvo::CObjID Reordered();
Tarvo::CObjID ItemDisabled();
Tarvo::CObjID ItemEnabled();
Tarvo::CObjID ItemRenamed();
/// A script attached a workspace to a standard favourite.
Tarvo::CObjID WorkspaceChanged();
} // namespace PlacesModelIDs

/// A change of the model: which list and a copy of the entry concerned.
class PlacesModelNote : public Tarvo::CMessage {
public:
  PlacesModelNote(Tarvo::CObjID id, int32_t list, const PlaceEntry& entry)
      : Tarvo::CMessage(id), fList(list), fEntry(entry) {}
  PlacesModelNote(const PlacesModelNote&) = default;
  Tarvo::CMessage* Clone() const override { return new PlacesModelNote(*this); }
  int32_t List() const { return fList; }
  const PlaceEntry& Entry() const { return fEntry; }

private:
  int32_t fList;
  PlaceEntry fEntry;
};

class PlacesModel : public Tarvo::CMessenger {
public:
  using NodeRef = PlaceEntry::NodeRef;
  enum : int32_t { kShown = 0, kHidden = 1, kUser = 2 };

  /// The singleton, made on first use.
  static PlacesModel* Instance();
  /// The singleton when it exists; null otherwise (nothing is made).
  static PlacesModel* Existing();
  /// Deletes the singleton (the application's exit).
  static void DeleteInstance();

  ~PlacesModel() override;

  // Persistence
  /// Once per process: the stored favourites, or the defaults.
  void Load();
  void AfterScriptingInitialize() {}
  /// Writes the ten arrays; nothing before Load has run.
  void Save();
  bool IsLoaded() const;

  // Listeners
  void AddListener(Tarvo::CMessenger* listener);
  void RemoveListener(Tarvo::CMessenger* listener);
  /// Posts a clone of the message to every listener.
  void Broadcast(const Tarvo::CMessage& message);

  // Questions
  /// Top level or child, in any list.
  bool HasPlace(const Tarvo::CString& uri);
  /// Of the first top-level entry; -1 when none.
  int32_t IndexOfPlace(int32_t list, const Tarvo::CString& uri);
  /// Top level of the shown, hidden, then user list.
  bool GetPlace(const Tarvo::CString& uri, PlaceEntry* out = nullptr);
  /// Top-level entries of the shown list (false) or the user list (true).
  int32_t GetPlaceCount(bool user);
  /// A copy of one list, taken under the lock.
  PlaceList GetList(int32_t list);

  // Changes
  void InsertPlace(int32_t list, int32_t index, const PlaceEntry& entry);
  bool InsertPlaceAt(int32_t list, int32_t index, const NodeRef& node);
  bool AddPlace(int32_t list, const NodeRef& node);
  bool AddPlaceEntry(int32_t list, const PlaceEntry& entry);
  bool AddPlaceBefore(int32_t list, const NodeRef& node, const Tarvo::CString& neighbour);
  bool AddPlaceAfter(int32_t list, const NodeRef& node, const Tarvo::CString& neighbour);
  void AddFavorite(const NodeRef& node, const Tarvo::CString& neighbour, bool before);
  void AddOrEnableFavorite(const NodeRef& node);
  void RemoveFavorite(const NodeRef& node);
  void ToggleFavorite(const NodeRef& node);
  /// The window's Add to / Remove from Favorites: toggles the node in the
  /// model when there is one; nothing without.
  static void ToggleFavoriteOfExisting(const NodeRef& node);
  /// Whether the node is a favourite the panel shows: in the model and not
  /// among the hidden standard places; false without a model.
  static bool IsShownFavorite(const NodeRef& node);
  bool AddChildPlace(int32_t list, const Tarvo::CString& parentUri, const PlaceEntry& entry);
  bool AddChildPlace(int32_t list, const Tarvo::CString& parentUri, const NodeRef& node);
  /// The node of the list's entry at index, resolved from its URI on first
  /// use and kept in the entry; null outside the list.
  NodeRef ResolvePlaceNode(int32_t list, int32_t index);
  /// Attaches the workspace to the first entry of the shown, then the
  /// hidden list whose node is the node or whose URI is the node's, and
  /// copies the entry to out; false when there is none. Does not save.
  bool AttachWorkspace(const NodeRef& node, const Tarvo::CString& workspace, PlaceEntry& out);
  /// Replaces the user-list entry of the URI; does not save.
  bool UpdatePlace(const Tarvo::CString& uri, const PlaceEntry& entry);
  void MovePlace(int32_t list, int32_t from, int32_t to);
  void RemovePlace(const Tarvo::CString& uri);
  void RemovePlaceAt(int32_t list, int32_t index);
  void EnablePlace(const Tarvo::CString& uri);
  void DisablePlace(const Tarvo::CString& uri);

  // The preferences dialog's undo
  void BeginEdit();
  void RevertEdit();
  void EndEdit();

  // Alias records
  static const std::vector<Tarvo::CString>& DefaultUserPlaces();
  /// The file name of the record made for an item on a network volume;
  /// "-" when none was made.
  Tarvo::CString MakeAliasRecord(const NodeRef& node);
  /// The alias folder, "/" and the name; empty for a name that is not a
  /// plain leaf.
  static Tarvo::CString GetAliasPath(const Tarvo::CString& aliasName);
  static void DeleteAliasRecord(const Tarvo::CString& aliasName);
  /// Unlinks every entry of the alias folder that is no folder; links are
  /// removed, never followed.
  static void DeleteAllAliasRecords();
  static bool IsOnNetworkVolume(const Tarvo::CString& path);
  /// "Favorite Alias" inside the support folder, made when missing; empty
  /// when it cannot be made.
  static std::string AliasFolder();
  /// The record's name for a path: base name and the CRC-32 of the path
  /// with its terminating zero, least significant byte first.
  static Tarvo::CString AliasNameFor(const std::string& path);
  /// Whether a stored alias name may name a file of the alias folder.
  static bool IsUsableAliasName(const Tarvo::CString& aliasName);

  bool HandleOther(const Tarvo::CMessage& message) override;

private:
  PlacesModel();
  PlaceList& ListOf(int32_t list);
  static int32_t Normal(int32_t list) { return list == kShown || list == kHidden ? list : kUser; }
  void RemoveEntry(int32_t list, PlaceList::iterator entry);
  bool InsertFromNode(int32_t list, const NodeRef& node, const Tarvo::CString& neighbour,
                      bool before, bool alias);
  Tarvo::CString IconElement(const PlaceEntry& entry);

  PlaceList fShown;
  PlaceList fUser;
  PlaceList fHidden;
  std::vector<Tarvo::CMessenger*> fListeners;
  struct Snapshot {
    PlaceList shown, hidden, user;
  };
  std::unique_ptr<Snapshot> fSnapshot;
  boost::shared_ptr<LivenessToken> fToken;
  KelvraCore::CallbackRef fNodeCallback;
  bool fLoading = false;
};

} // namespace KelvraUI

#endif
