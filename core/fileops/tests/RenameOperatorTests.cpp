//===- core/fileops/tests/RenameOperatorTests.cpp -----------------===//
//
// Batches of real files renamed through their nodes: exchanges, cycles and
// chains of names within the batch, companions, case-only changes, names
// taken from outside or given twice, and a run stopped half-way. After
// every run each file's bytes are found under exactly one name and no
// temporary name is left.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/fileops/RenameOperator.h"
#include "core/fileops/RenameOperatorTesting.h"
#include "core/fileops/tests/FileOperatorTestSupport.h"

namespace KelvraCore {
namespace {

using namespace fileops_test;
using Tarvo::CString;

// Batches of small files are renamed for real, and the folder is then compared with a map from
// name to bytes. Files writes each file's original name as its contents, so after any shuffle the
// bytes still tell which file it was. Make turns the leaf names into paths and nodes, and hands
// the operator a pointer to fResults, which the run fills with the nodes that replaced the old
// ones. The tests then read Contents, and sometimes fResults, once Run has returned.
class RenameOperatorTest : public FileOperatorTest {
protected:
  /// Files named after their contents ("a.jpg" holds "a.jpg").
  void Files(const std::vector<std::string>& names) {
    for (const std::string& name : names)
      Write(fSource + "/" + name, name);
  }
  // The two lists are matched by position: from[i] is to become to[i]. New names are bare leaf
  // names, while old ones get the folder put in front.
  boost::shared_ptr<RenameOperator> Make(const std::vector<std::string>& from,
                                         const std::vector<std::string>& to) {
    std::vector<std::string> paths;
    for (const std::string& name : from)
      paths.push_back(fSource + "/" + name);
    std::vector<CString> names;
    for (const std::string& name : to)
      names.push_back(C(name));
    auto op = MakeRenameOperator(Nodes(paths), CallbackRef(), 1000, true, CString(), names,
                                     &fResults);
    op->SetFinishCallback(MakeCallback(&OnEnd, fEnding));
    return op;
  }
  /// name -> contents of every file in the folder.
  std::map<std::string, std::string> Contents() {
    std::map<std::string, std::string> out;
    for (const std::string& name : Names(fSource))
      out[name] = Read(fSource + "/" + name);
    return out;
  }
  // The prefix is looked for anywhere in the name, not just at its start.
  static bool HasTemporaryName(const std::map<std::string, std::string>& files) {
    for (const auto& [name, bytes] : files)
      if (name.find(RenameOperator::TemporaryPrefix()) != std::string::npos)
        return true;
    return false;
  }
  RenameResultMap fResults;
};

// In the cycle a becomes b, b becomes c and c becomes a, so "a.jpg" must end up holding the bytes
// "c.jpg". None of these may gain a number: a target name held by a batch member that is itself
// moving away, or by the very same file, does not count as taken.
TEST_F(RenameOperatorTest, ExchangesCyclesChainsAndCaseChangesEndUnderTheNewNames) {
  struct Case {
    const char* what;
    std::vector<std::string> files, from, to;
    std::map<std::string, std::string> expected; // name -> the file it was
  } cases[] = {
      {"swap", {"a.jpg", "b.jpg"}, {"a.jpg", "b.jpg"}, {"b.jpg", "a.jpg"},
       {{"a.jpg", "b.jpg"}, {"b.jpg", "a.jpg"}}},
      {"cycle", {"a.jpg", "b.jpg", "c.jpg"}, {"a.jpg", "b.jpg", "c.jpg"},
       {"b.jpg", "c.jpg", "a.jpg"}, {{"a.jpg", "c.jpg"}, {"b.jpg", "a.jpg"}, {"c.jpg", "b.jpg"}}},
      {"chain", {"a.jpg", "b.jpg"}, {"a.jpg", "b.jpg"}, {"b.jpg", "c.jpg"},
       {{"b.jpg", "a.jpg"}, {"c.jpg", "b.jpg"}}},
      {"case only", {"IMG_1.JPG"}, {"IMG_1.JPG"}, {"img_1.jpg"}, {{"img_1.jpg", "IMG_1.JPG"}}},
      {"unchanged", {"same.jpg"}, {"same.jpg"}, {"same.jpg"}, {{"same.jpg", "same.jpg"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder and the result map outlive a case, so both are emptied; a leftover "a.jpg" would
    // otherwise show up in the next comparison.
    stdfs::remove_all(fSource);
    stdfs::create_directories(fSource);
    fResults.clear();
    Files(c.files);
    auto op = Make(c.from, c.to);
    Run(op);
    EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
    EXPECT_EQ(Contents(), c.expected);
  }
}

TEST_F(RenameOperatorTest, AnExchangeGoesThroughTemporaryNamesAndTheResultMapTellsSo) {
  Files({"a.jpg", "b.jpg"});
  auto op = Make({"a.jpg", "b.jpg"}, {"b.jpg", "a.jpg"});
  // The node is kept before the run because it is the key under which the result map records the
  // first step.
  const KelvraNodeRef a = fNodes[0];
  Run(op);
  // The map is followed in two steps, from the old node to the temporary one and from there to the
  // final one. The assertions come first because operator[] would insert an empty entry for a
  // missing key.
  ASSERT_EQ(fResults.count(a), 1u);
  const KelvraNodeRef temporary = fResults[a];
  EXPECT_EQ(S(temporary->GetPhysicalFileName()),
            std::string(RenameOperator::TemporaryPrefix()) + "1b.jpg");
  ASSERT_EQ(fResults.count(temporary), 1u);
  EXPECT_EQ(S(fResults[temporary]->GetPhysicalFileName()), "b.jpg");
  EXPECT_DOUBLE_EQ(op->GetPercentageComplete(), 1.0);
}

TEST_F(RenameOperatorTest, NamesTakenFromOutsideOrGivenTwiceEndUniqueAndNothingIsReplaced) {
  Files({"a.jpg", "b.jpg", "c.jpg", "keep.jpg"});
  // "keep.jpg" belongs to a file outside the batch, so a.jpg gives way and becomes "keep (1).jpg".
  // For the doubled "x.jpg" the earlier item, b.jpg, gets the plain name and c.jpg the numbered
  // one.
  auto op = Make({"a.jpg", "b.jpg", "c.jpg"}, {"keep.jpg", "x.jpg", "x.jpg"});
  Run(op);
  EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{"keep (1).jpg", "a.jpg"},
                                                            {"keep.jpg", "keep.jpg"},
                                                            {"x (1).jpg", "c.jpg"},
                                                            {"x.jpg", "b.jpg"}}));
}

TEST_F(RenameOperatorTest, ARawFilesSidecarTakesTheNewBaseName) {
  Files({"DSC_1.NEF", "DSC_1.xmp"});
  // Only the raw file is in the batch; the .xmp follows by itself and keeps its own extension.
  auto op = Make({"DSC_1.NEF"}, {"Trip_001.NEF"});
  Run(op);
  EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{"Trip_001.NEF", "DSC_1.NEF"},
                                                            {"Trip_001.xmp", "DSC_1.xmp"}}));
}

TEST_F(RenameOperatorTest, BadNamesAreSkippedItemByItem) {
  Files({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  // The empty name and ".." leave a.jpg and b.jpg alone, and the items after them are still
  // renamed.
  auto op = Make({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, {"", "..", "x/y", "good.jpg"});
  Run(op);
  EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{"a.jpg", "a.jpg"},
                                                            {"b.jpg", "b.jpg"},
                                                            {"good.jpg", "d.jpg"},
                                                            {"x:y", "c.jpg"}}))
      << "a slash in a name is stored as the colon it shows as: still one leaf";
}

void StopAfterTheFirstTemporary(RenameOperator& op, int pass) {
  if (pass == 2)
    op.Stop();
}

TEST_F(RenameOperatorTest, AStoppedRunLeavesEveryFileUnderItsOldOrNewNameAndNoTemporaryOne) {
  Files({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  // Two exchanges: pass 2 moves a aside, the stop comes, b keeps its name.
  auto op = Make({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, {"b.jpg", "a.jpg", "d.jpg", "c.jpg"});
  // The hook must be set before the run starts; it is what makes the stop fall at a fixed point
  // rather than by chance.
  RenameOperatorTesting::SetItemHook(*op, StopAfterTheFirstTemporary);
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationCancelled);
  const auto files = Contents();
  EXPECT_FALSE(HasTemporaryName(files));
  EXPECT_EQ(files.size(), 4u);
  // Four files with four different contents, each found exactly once, mean that nothing was lost,
  // replaced or doubled.
  for (const char* bytes : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
    int found = 0;
    for (const auto& [name, contents] : files)
      found += contents == bytes;
    EXPECT_EQ(found, 1) << bytes;
  }
  EXPECT_EQ(files.at("b.jpg"), "b.jpg") << "b was never moved aside";
  EXPECT_EQ(files.at("b (1).jpg"), "a.jpg") << "a, already aside, ends under a unique name";
}

} // namespace
} // namespace KelvraCore
