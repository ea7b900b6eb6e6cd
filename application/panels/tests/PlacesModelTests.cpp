// The favourites model: first-start defaults, stored sets of any shape,
// children under user favourites across a restart, alias records that stay
// inside their folder, reordering and toggling with their notices.
#include "application/browser/tests/BrowserTestSupport.h"

#include <cstring>
#include <map>

#include <boost/make_shared.hpp>

#include "application/panels/PlacesModel.h"
#include "application/shell/PPreferences.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "formats/pixels/Pixels.h"
#include "framework/menus/CMenuItem.h"
#include "platform/theme/PlatIcons.h"

namespace KelvraUI::testing {
namespace {

namespace fs = std::filesystem;

// Runs the favourites model against the preference store, where a set is kept as ten parallel
// string arrays with one element per entry. Tests either start from nothing or write the arrays
// with Store, then read the lists back as URIs. Restart discards the model instance and loads a
// new one, so what it shows has come through the preferences. The model's notices are posted, so a
// listener has them only after Drain. SetUp clears the arrays, the version and the alias records,
// which keeps one test's set out of the next.
const char* const kKeys[] = {"Favorites",
                             "FavoritesIcons",
                             "FavoritesDisplayNames",
                             "FavoritesFileSystemPaths",
                             "FavoritesParents",
                             "FavoritesDeprecatedDisplayPaths",
                             "FavoritesEnabledStates",
                             "FavoritesWorkspaces",
                             "FavoritesLocations",
                             "FavoritesAliases"};

// Picks the model's notes out of whatever else is delivered. Other messages are also answered with
// true but leave no trace.
struct NoteRecorder : Tarvo::CMessenger {
  bool HandleOther(const Tarvo::CMessage& message) override {
    if (const auto* note = dynamic_cast<const PlacesModelNote*>(&message))
      notes.push_back({S(note->ID().GetNameString()), note->List()});
    return true;
  }
  // Pairs of note name and list number in order of arrival, so a test can compare whole sequences.
  std::vector<std::pair<std::string, int32_t>> notes;
};

class Favorites : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    for (const char* key : kKeys)
      GetPreferences()->RemoveValue(CString(key), true);
    // With the version gone as well as the arrays, Load finds no stored set and builds the
    // defaults.
    GetPreferences()->RemoveValue(CString("FavoritesVersion"), true);
    PlacesModel::DeleteAllAliasRecords();
  }
  void TearDown() override {
    // The instance outlives a test unless it is deleted; the next Instance call then makes an
    // empty one.
    PlacesModel::DeleteInstance();
    BrowserTest::TearDown();
  }
  void Drain() {
    // Stops as soon as nothing is pending. The cap of 100 rounds keeps a message that posts itself
    // again from hanging the test, and kExecuteNoWait keeps an empty queue from blocking it.
    for (int i = 0; i < 100 && process->Pending(); ++i)
      process->Execute(Tarvo::CProcess::kExecuteNoWait | Tarvo::CProcess::kExecuteNoIdlers);
  }
  std::vector<std::string> Array(const char* key) {
    std::vector<CString> values;
    GetPreferences()->GetStringArray(CString(key), values);
    std::vector<std::string> out;
    for (const CString& v : values)
      out.push_back(S(v));
    return out;
  }
  // Writes version 3, the same value a first start leaves behind, so that Load accepts the arrays
  // as a stored set. The arrays may differ in length; keys not passed keep the removed state from
  // SetUp.
  void Store(const std::map<std::string, std::vector<std::string>>& arrays) {
    GetPreferences()->SetLong(CString("FavoritesVersion"), 3);
    for (const auto& [key, values] : arrays) {
      std::vector<CString> strings;
      for (const std::string& v : values)
        strings.push_back(C(v));
      GetPreferences()->SetStringArray(C(key), strings);
    }
  }
  // Lists the top level only; children of an entry are not walked.
  static std::vector<std::string> Uris(const PlaceList& list) {
    std::vector<std::string> out;
    for (const PlaceEntry& e : list)
      out.push_back(S(e.uri));
    return out;
  }
  // Deletes the old model, so pointers to it dangle afterwards and callers must go on with the
  // returned one.
  PlacesModel* Restart() {
    PlacesModel::DeleteInstance();
    PlacesModel* model = PlacesModel::Instance();
    model->Load();
    return model;
  }
};

TEST_F(Favorites, AFirstStartGivesTheDefaultsAndWritesAllTenArraysAtOnce) {
  PlacesModel* model = PlacesModel::Instance();
  model->Load();
  const std::vector<std::string> shown = Uris(model->GetList(PlacesModel::kShown));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), S(KelvraNode::GetNode(CString("kelvra:special:computer"))->GetURI()));
  const std::vector<std::string> user = Uris(model->GetList(PlacesModel::kUser));
  std::vector<std::string> expected;
  // A folder that gives no node on this machine is left out of the expectation. The node's own URI
  // is compared, since it need not be spelled like the name it was asked for by.
  for (const char* uri : {"kelvra:special:home", "kelvra:special:desktop",
                          "kelvra:special:documents", "kelvra:special:pictures"})
    if (KelvraNodeRef node = KelvraNode::GetNode(CString(uri)))
      expected.push_back(S(node->GetURI()));
  EXPECT_EQ(user, expected);
  int32_t version = 0;
  EXPECT_TRUE(GetPreferences()->GetLong(CString("FavoritesVersion"), version));
  EXPECT_EQ(version, 3);
  // Shown entries come first and user entries last in the arrays, which is why front is checked as
  // "standard" and back as "user". With, say, 5 shown and 4 user entries each array holds 9
  // elements, absent values being written as "-" to keep the indexes aligned.
  const size_t count = shown.size() + user.size();
  for (const char* key : kKeys)
    EXPECT_EQ(Array(key).size(), count) << key;
  EXPECT_EQ(Array("FavoritesLocations").back(), "user");
  EXPECT_EQ(Array("FavoritesLocations").front(), "standard");
  EXPECT_EQ(Array("FavoritesAliases").front(), "-");
}

TEST_F(Favorites, StoredSetsOfAnyShapeLoadByTheShorterArrayRules) {
  // A real folder, so the entry at index 4 could be built from its node; only its missing alias
  // element keeps it out.
  const std::string folder = Folder("named");
  const std::string uri = S(KelvraCore::MakeFileSystemUri(C(folder)));
  // Five URIs meet three names, one workspace and four aliases. Index 3 has an alias but no name,
  // index 4 has neither, and both are expected to be missing from the loaded lists.
  Store({{"Favorites", {"kelvra:a", "kelvra:b", "kelvra:c", "kelvra:skipped", uri}},
         {"FavoritesIcons", {"-", "-", "-"  , "-", "-"}},
         {"FavoritesDisplayNames", {"A", "B", "C"}},
         {"FavoritesFileSystemPaths", {"/a", "-", "-", "-", "-"}},
         {"FavoritesParents", {"-", "-", "-", "-", "-"}},
         {"FavoritesDeprecatedDisplayPaths", {"-", "-", "-", "-", "-"}},
         {"FavoritesEnabledStates", {"true", "false", "false", "true", "true"}},
         {"FavoritesWorkspaces", {"Light"}},
         {"FavoritesLocations", {"standard", "standard", "user", "standard", "user"}},
         {"FavoritesAliases", {"-", "../x", "a/b", "-"}}});
  PlacesModel* model = Restart();
  const PlaceList shown = model->GetList(PlacesModel::kShown);
  const PlaceList hidden = model->GetList(PlacesModel::kHidden);
  const PlaceList user = model->GetList(PlacesModel::kUser);
  // Location and state together choose the list: index 0 is standard and "true", so shown; index 1
  // is standard and "false", so hidden; index 2 is a user entry, for which "false" has no effect.
  EXPECT_EQ(Uris(shown), std::vector<std::string>{"kelvra:a"});
  EXPECT_EQ(Uris(hidden), std::vector<std::string>{"kelvra:b"}) << "\"false\" on a standard entry";
  EXPECT_EQ(Uris(user), std::vector<std::string>{"kelvra:c"})
      << "a user entry stored \"false\" comes back shown; the element with no alias is skipped";
  EXPECT_EQ(S(shown[0].fileSystemPath), "/a");
  // The workspace array has a single element, so index 0 is the one entry that gets a workspace; a
  // short array here does not drop the others.
  EXPECT_TRUE(shown[0].hasWorkspace);
  EXPECT_EQ(S(shown[0].workspace), "Light");
  EXPECT_FALSE(shown[0].icon) << "an icon element \"-\" loads as no icon";
  EXPECT_EQ(S(hidden[0].aliasName), "-") << "a stored alias name that is no leaf counts as none";
  EXPECT_EQ(S(user[0].aliasName), "-");
  EXPECT_TRUE(user[0].enabled);
}

TEST_F(Favorites, ANamelessStoredEntryIsBuiltFromItsNode) {
  const std::string folder = Folder("from node");
  const std::string uri = S(KelvraCore::MakeFileSystemUri(C(folder)));
  // Index 1 lacks only its display name and, being optional, its workspace. Its alias element is
  // present, which is what lets it load, unlike the last entry of the previous test.
  Store({{"Favorites", {"kelvra:a", uri}},
         {"FavoritesIcons", {"-", "-"}},
         {"FavoritesDisplayNames", {"A"}},
         {"FavoritesFileSystemPaths", {"-", "-"}},
         {"FavoritesParents", {"-", "-"}},
         {"FavoritesDeprecatedDisplayPaths", {"-", "-"}},
         {"FavoritesEnabledStates", {"true", "true"}},
         {"FavoritesWorkspaces", {}},
         {"FavoritesLocations", {"standard", "user"}},
         {"FavoritesAliases", {"-", "-"}}});
  PlacesModel* model = Restart();
  const PlaceList user = model->GetList(PlacesModel::kUser);
  ASSERT_EQ(user.size(), 1u);
  EXPECT_EQ(S(user[0].displayName), "from node");
  EXPECT_TRUE(user[0].node);
  // The stored path is "-", so this value can only have come from the node.
  EXPECT_EQ(S(user[0].fileSystemPath), folder);
}

TEST_F(Favorites, AChildUnderAUserFavouriteAndStoredPathsSurviveRestarts) {
  PlacesModel* model = PlacesModel::Instance();
  model->Load();
  // Declarators are evaluated left to right, so the parent folder is made before the one inside
  // it.
  const KelvraNodeRef parent = Node(Folder("parent")), child = Node(Folder("parent/child"));
  ASSERT_TRUE(model->AddPlace(PlacesModel::kUser, parent));
  ASSERT_TRUE(model->AddChildPlace(PlacesModel::kUser, parent->GetURI(), child));
  model->Save();
  // Two rounds are needed: the first reads what the original model saved, the second what a loaded
  // model saved. A child or path lost while loading would show only in the second.
  for (int run = 0; run < 2; ++run) {
    model = Restart();
    PlaceEntry entry;
    ASSERT_TRUE(model->GetPlace(parent->GetURI(), &entry)) << run;
    ASSERT_EQ(entry.children.size(), 1u) << run;
    EXPECT_EQ(entry.children[0].uri, child->GetURI());
    EXPECT_EQ(entry.children[0].parentUri, parent->GetURI());
    EXPECT_EQ(S(entry.fileSystemPath), root + "/parent") << "kept without a node, run " << run;
    model->Save();
  }
  EXPECT_FALSE(model->AddChildPlace(PlacesModel::kUser, parent->GetURI(), child))
      << "the same child twice";
}

TEST_F(Favorites, AFavouriteWithoutAPictureIsStoredWithItsIcon) {
  // Opaque red, with alpha in the top byte: alpha FF, red FF, green 00, blue 00.
  const std::vector<uint32_t> red(16 * 16, 0xFFFF0000u);
  std::vector<uint32_t> probe;
  plat::IconRef ref = plat::NewIconRefFromPixels(16, 16, red.data());
  // A trial drawing at size 4 tells whether icons can be rendered here at all.
  const bool drawable = plat::IconRefPixels(ref, 4, probe);
  if (!drawable) {
    // GTEST_SKIP returns from the test, so the reference has to be given back first.
    plat::ReleaseIconRef(ref);
    GTEST_SKIP() << "no icons without a GUI application";
  }
  PlacesModel* model = PlacesModel::Instance();
  model->Load();
  const KelvraNodeRef node = Node(Folder("plain"));
  auto element = node->GetCacheElement();
  ASSERT_TRUE(element);
  element->SetIcon(boost::make_shared<Tarvo::CMaskIcon>(ref));
  plat::ReleaseIconRef(ref);
  element->SetIconStatus(KelvraCore::InfosetStatus(CString("s"), KelvraCore::kStatusGood, 0));
  ASSERT_TRUE(model->AddPlace(PlacesModel::kUser, node));
  model->Save();
  // Calling back on an empty vector is undefined, hence the fatal check.
  ASSERT_FALSE(Array("FavoritesIcons").empty());
  EXPECT_NE(Array("FavoritesIcons").back(), "-") << "the theme icon stands in for a picture";

  model = Restart();
  PlaceEntry entry;
  ASSERT_TRUE(model->GetPlace(node->GetURI(), &entry));
  ASSERT_TRUE(entry.icon);
  EXPECT_EQ(entry.icon->width, 64u) << "kept at 64 on its longer side";
  uint8_t argb[4] = {};
  ASSERT_EQ(entry.icon->format, Velmira::Pixels::kChunky);
  // Copies pixel (32, 32) of the enlarged 64 by 64 picture: 32 rows down, then 32 pixels of 4
  // bytes across. With 256-byte rows that is offset 32 * 256 + 128 = 8320. The row length is taken
  // from the picture because rows may be padded.
  std::memcpy(argb, entry.icon->Base() + 32 * entry.icon->rowBytes + 4 * 32, 4);
  // The bounds leave room for rounding when the icon is scaled up from 16 pixels.
  EXPECT_GE(argb[0], 250) << "opaque in the middle";
  EXPECT_GE(argb[1], 250) << "and red";
  EXPECT_LE(argb[3], 10);
}

TEST_F(Favorites, AliasNamesOnlyEverNameFilesOfTheAliasFolder) {
  const std::string folder = PlacesModel::AliasFolder();
  ASSERT_FALSE(folder.empty());
  // The parent directory is where "../x" would lead if it were joined to the alias folder
  // unchecked.
  const std::string outside = fs::path(folder).parent_path().string();
  std::ofstream(outside + "/x") << "keep";
  std::ofstream(folder + "/record") << "alias";
  fs::create_directories(root + "/target");
  std::ofstream(root + "/target/kept") << "keep";
  // The link stands inside the alias folder but leads to a directory elsewhere, so clearing the
  // folder by following links would delete the file "kept".
  fs::create_symlink(root + "/target", folder + "/linked");
  // One entry each with a name that leaves the folder, with none, and with a real record.
  Store({{"Favorites", {"kelvra:a", "kelvra:b", "kelvra:c"}},
         {"FavoritesIcons", {"-", "-", "-"}},
         {"FavoritesDisplayNames", {"A", "B", "C"}},
         {"FavoritesFileSystemPaths", {"-", "-", "-"}},
         {"FavoritesParents", {"-", "-", "-"}},
         {"FavoritesDeprecatedDisplayPaths", {"-", "-", "-"}},
         {"FavoritesEnabledStates", {"true", "true", "true"}},
         {"FavoritesWorkspaces", {}},
         {"FavoritesLocations", {"user", "user", "user"}},
         {"FavoritesAliases", {"../x", "-", "record"}}});
  PlacesModel* model = Restart();
  model->RemovePlace(CString("kelvra:a"));
  model->RemovePlace(CString("kelvra:b"));
  EXPECT_TRUE(fs::exists(outside + "/x")) << "\"../x\" deletes nothing outside the folder";
  EXPECT_TRUE(fs::exists(folder + "/record"));
  model->RemovePlace(CString("kelvra:c"));
  EXPECT_FALSE(fs::exists(folder + "/record")) << "exactly the entry's own record goes";
  EXPECT_TRUE(fs::is_symlink(folder + "/linked"));
  for (const char* bad : {"", ".", "..", "../x", "a/b"})
    EXPECT_TRUE(PlacesModel::GetAliasPath(CString(bad)).IsEmpty()) << bad;
  // The explicit length of 3 makes the zero byte part of the string; read as a plain C string it
  // would be the harmless "a".
  EXPECT_FALSE(PlacesModel::IsUsableAliasName(CString("a\0b", 3)));

  PlacesModel::DeleteAllAliasRecords();
  // symlink_status looks at the link itself. A plain exists follows it, and would report a link
  // left dangling as gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/linked")));
  EXPECT_TRUE(fs::exists(root + "/target/kept")) << "links are removed, not followed";
  EXPECT_TRUE(fs::exists(outside + "/x"));
  // This file lies beyond what DeleteAllAliasRecords clears, so the test removes it itself.
  fs::remove(outside + "/x");
}

// The name is the path's last component followed by the checksum's four bytes as hex, lowest
// first: 0x62f3d756 gives 56, d7, f3, 62, so "/a/b" becomes "b" plus "56d7f362".
TEST_F(Favorites, AliasRecordNamesEndInThePathsCrcLeastSignificantByteFirst) {
  // The CRC-32 of "/a/b" with its zero byte is 0x62f3d756.
  EXPECT_EQ(S(PlacesModel::AliasNameFor("/a/b")), "b56d7f362");
  // A local folder is not on a network volume: no record.
  PlacesModel* model = PlacesModel::Instance();
  EXPECT_EQ(S(model->MakeAliasRecord(Node(Folder("local")))), "-");
}

TEST_F(Favorites, MovingTogglingAndEnablingAnnounceEachChange) {
  PlacesModel* model = PlacesModel::Instance();
  model->Load();
  NoteRecorder recorder;
  model->AddListener(&recorder);
  const KelvraNodeRef a = Node(Folder("a")), b = Node(Folder("b")), c = Node(Folder("c"));
  // Also the index that a will get, since new favourites go to the end: with 4 before, a, b and c
  // stand at 4, 5 and 6.
  const int32_t before = model->GetPlaceCount(true);
  for (const KelvraNodeRef& n : {a, b, c})
    ASSERT_TRUE(model->AddPlace(PlacesModel::kUser, n));
  EXPECT_FALSE(model->AddPlace(PlacesModel::kUser, a)) << "already a favourite";
  // The notices of the three additions are still queued; clearing without draining first would let
  // them turn up in the counts below.
  Drain();
  recorder.notes.clear();

  model->MovePlace(PlacesModel::kUser, before, before);
  Drain();
  EXPECT_TRUE(recorder.notes.empty()) << "equal indexes send no notice";
  // Moves from 4 to 6 in that example, turning a, b, c into b, c, a. The target is the index the
  // entry has after the move.
  model->MovePlace(PlacesModel::kUser, before, before + 2);
  std::vector<std::string> user = Uris(model->GetList(PlacesModel::kUser));
  EXPECT_EQ(user.back(), S(a->GetURI())) << "to the last index appends";
  Drain();
  // One move is one notice, not a removal followed by an addition; the 2 is the number of the user
  // list.
  ASSERT_EQ(recorder.notes.size(), 1u);
  EXPECT_EQ(recorder.notes[0], std::make_pair(std::string("kPlacesModel_Reordered"), 2));

  const KelvraNodeRef computer = KelvraNode::GetComputerNode();
  ASSERT_TRUE(computer);
  recorder.notes.clear();
  model->ToggleFavorite(computer);
  // Nothing was hidden before, so the computer entry lands at index 0.
  EXPECT_EQ(model->IndexOfPlace(PlacesModel::kHidden, computer->GetURI()), 0) << "hidden";
  model->ToggleFavorite(computer);
  EXPECT_GE(model->IndexOfPlace(PlacesModel::kShown, computer->GetURI()), 0) << "shown again";
  // The same call acts by the kind of entry: a standard one is only hidden and can come back, a
  // user one is dropped from the model.
  model->ToggleFavorite(b);
  EXPECT_FALSE(model->HasPlace(b->GetURI())) << "a user favourite is removed";
  Drain();
  std::vector<std::string> ids;
  for (const auto& note : recorder.notes)
    ids.push_back(note.first);
  EXPECT_EQ(ids, (std::vector<std::string>{"kPlacesModel_ItemDisabled", "kPlacesModel_ItemEnabled",
                                           "kPlacesModel_ItemRemoved"}));
  // The arrays must stay equally long through hiding and removal, since Load skips entries whose
  // elements are missing.
  EXPECT_EQ(Array("FavoritesEnabledStates").size(), Array("Favorites").size());
  // The recorder is a local and the model lives on until TearDown, so it has to leave the
  // listeners before it goes out of scope.
  model->RemoveListener(&recorder);
}

} // namespace
} // namespace KelvraUI::testing
