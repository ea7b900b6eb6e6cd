//===- core/search/tests/CollectionOperatorTests.cpp ----------------------===//
//
// Adding nodes and dropped items to a hand-made collection and removing
// them, with undo and redo.
//
//===----------------------------------------------------------------------===//
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs/FileSystemExtension.h"
#include "core/fs/tests/FileSystemTestSupport.h"
#include "core/fs/tests/TestDrop.h"
#include "core/cache/KelvraNode.h"
#include "core/search/ArbitraryCollection.h"
#include "core/search/CollectionOperators.h"
#include "core/search/Collections.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;

// Runs the add, remove and drop operators of a hand-made collection and compares its members after
// each step. The collection makes the operator; Start then does the work, Restart undoes it, and a
// further Start does it again from what the operator recorded. The fixture registers the file
// system extension and the collection handler before it makes the collection over an empty file,
// while the files to add live in a separate temporary folder.
class CollectionOperatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterFileSystemExtension();
    RegisterCollectionHandler();
    collections = S(GetCollectionsFolder());
    const std::string path = collections + "/Ops.filelist";
    // Leaves an empty file behind, because the handler makes a collection only for a file that
    // exists.
    std::ofstream{path};
    collection = boost::dynamic_pointer_cast<ArbitraryCollectionModel>(
        GetCollectionHandler()->MakeModel(CollectionUriForPath(C(path))));
    ASSERT_TRUE(collection);
  }
  void TearDown() override {
    // The model goes before its folder does: a save still waiting is written when the model is
    // destroyed, and after remove_all that write would find no folder.
    collection.reset();
    std::filesystem::remove_all(collections);
    UnregisterCollectionHandler();
    UnregisterFileSystemExtension();
  }
  KelvraNodeRef Node(const std::string& path) { return KelvraNode::GetNode(C(path)); }
  std::string Uri(const std::string& path) { return S(Node(path)->GetURI()); }
  std::vector<std::string> Members() {
    std::vector<std::string> out;
    for (const CString& m : collection->GetMembers())
      out.push_back(S(m));
    return out;
  }

  std::string collections;
  boost::shared_ptr<ArbitraryCollectionModel> collection;
  TempFolder folder;
};

TEST_F(CollectionOperatorTest, AddingTakesFilesOnlyAndUndoRemovesWhatItAdded) {
  const std::string a = folder.Touch("a.jpg"), b = folder.Touch("b.jpg"), kept = folder.Touch("k.jpg");
  const std::string sub = folder.Make("sub");
  // This file is a member before the operator runs, so the operator must not record it as added;
  // otherwise undo would take it out.
  collection->AddMember(C(Uri(kept)));
  // Of the five entries just a.jpg and b.jpg are new files. The folder, the existing member and
  // the empty reference are passed over, which makes 1 + 2 = 3 members.
  OperatorRef add = collection->LinkFrom({Node(a), Node(sub), Node(b), Node(kept), KelvraNodeRef()},
                                         CallbackRef(), 0, false, CString(), {});
  const int32_t status = add->GetOperationStatus();
  add->Start();
  // Running the operator leaves its reported status as it was before Start.
  EXPECT_EQ(add->GetOperationStatus(), status);
  const std::vector<std::string> all = Members();
  EXPECT_EQ(all.size(), 3u);
  EXPECT_TRUE(collection->IsSavePending());

  ASSERT_TRUE(add->Restart());  // undo
  EXPECT_EQ(Members(), std::vector<std::string>{Uri(kept)});
  add->Start();  // redo
  EXPECT_EQ(Members(), all);
  ASSERT_TRUE(add->Restart());
  EXPECT_EQ(Members(), std::vector<std::string>{Uri(kept)});
}

TEST_F(CollectionOperatorTest, RemovingRecordsOnlyMembersAndUndoPutsThemBack) {
  const std::string a = folder.Touch("a.jpg"), b = folder.Touch("b.jpg"), c = folder.Touch("c.jpg");
  collection->AddMember(C(Uri(a)));
  collection->AddMember(C(Uri(b)));
  // c.jpg is not a member, so nothing is recorded for it; undo then gives two members, not three.
  OperatorRef remove =
      collection->RemoveFrom({Node(a), Node(c)}, CallbackRef(), 0, false, CString(), {});
  remove->Start();
  EXPECT_EQ(Members(), std::vector<std::string>{Uri(b)});
  ASSERT_TRUE(remove->Restart());
  EXPECT_EQ(Members().size(), 2u);
  remove->Start();
  EXPECT_EQ(Members(), std::vector<std::string>{Uri(b)});
}

TEST_F(CollectionOperatorTest, DropsPreferTheNodeUriAndTakePlainFilesByPath) {
  const std::string byUri = folder.Touch("uri.jpg"), byPath = folder.Touch("path.jpg");
  const std::string other = folder.Touch("other.jpg");
  TestDrop drop;
  // Item 1 carries both flavours: the node URI wins over the other path.
  std::u16string uri;
  // Widens byte by byte, which is right for ASCII text only.
  for (char c : Uri(byUri))
    uri += static_cast<char16_t>(c);
  uri += u'\0';
  drop.drag.AddDataItem(1, plat::kDragFlavorTypeHFS, other.data(), static_cast<long>(other.size()), 0);
  // The size is in bytes, two for each UTF-16 unit, and includes the closing zero.
  drop.drag.AddDataItem(1, plat::kDragFlavorTypeNodeURI, uri.data(), static_cast<long>(uri.size() * 2), 0);
  drop.drag.AddDataItem(2, plat::kDragFlavorTypeHFS, byPath.data(), static_cast<long>(byPath.size()), 0);
  drop.Make();
  OperatorRef op = collection->Drop(drop.drop, CallbackRef(), 0, false, CString());
  op->Start();
  // Members are kept sorted, so path.jpg comes before uri.jpg although it was the second item.
  // other.jpg is absent because its item also had a node URI.
  EXPECT_EQ(Members(), (std::vector<std::string>{Uri(byPath), Uri(byUri)}));
  ASSERT_TRUE(op->Restart());
  EXPECT_TRUE(Members().empty());
  op->Start();  // the drop is not read again
  EXPECT_EQ(Members().size(), 2u);
}

TEST(NodeUriFlavorTest, DecodesUtf16Leniently) {
  auto bytes = [](std::u16string units, std::size_t extra = 0) {
    // Bytes beyond the units keep the filler 0x41, an "A" that would show up in the result if the
    // odd byte were decoded.
    std::vector<uint8_t> out(units.size() * 2 + extra, 0x41);
    std::memcpy(out.data(), units.data(), units.size() * 2);
    return out;
  };
  EXPECT_EQ(S(DecodeNodeUriFlavor(bytes(u"kelvra:fs:x"))), "kelvra:fs:x");
  EXPECT_EQ(S(DecodeNodeUriFlavor(bytes(std::u16string(u"ab\0", 3), 1))), "ab");  // zero, odd byte
  EXPECT_EQ(S(DecodeNodeUriFlavor(bytes(u"a\xD83D"))), "a\xEF\xBF\xBD");          // lone high
  // An unpaired surrogate becomes U+FFFD, and decoding goes on with the next unit, so the "z"
  // survives.
  EXPECT_EQ(S(DecodeNodeUriFlavor(bytes(u"\xDE00z"))), "\xEF\xBF\xBDz");          // lone low
  // The pair joins into one character: 0x3D << 10 is 0xF400, plus 0x200 and 0x10000 gives U+1F600,
  // four bytes in UTF-8.
  EXPECT_EQ(S(DecodeNodeUriFlavor(bytes(u"\xD83D\xDE00"))), "\xF0\x9F\x98\x80");
  EXPECT_EQ(S(DecodeNodeUriFlavor({})), "");
}

} // namespace
} // namespace KelvraCore
