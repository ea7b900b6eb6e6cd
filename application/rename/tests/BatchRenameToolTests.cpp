//===- application/rename/tests/BatchRenameToolTests.cpp ------------------===//

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/rename/BatchRenameElements.h"
#include "application/rename/BatchRenameTool.h"
#include "application/rename/tests/RenameTestSupport.h"

namespace KelvraUI {
namespace {

using testing::C;
using testing::S;
using testing::KelvraNodeRef;
using Tarvo::CString;

// Records what the tool hands over: calls adds up, while nodes and names hold only the latest
// call. Tests pass it through std::ref, since a copy would do the counting where they can't see
// it.
struct Ready {
  int calls = 0;
  std::vector<KelvraNodeRef> nodes;
  std::vector<std::string> names;

  void operator()(const BatchRenameNodeList& named, const BatchRenameNames& computed) {
    ++calls;
    nodes.assign(named.begin(), named.end());
    names.clear();
    for (const Tarvo::CString& name : computed)
      names.push_back(S(name));
  }
};

class BatchRenameToolTest : public testing::RenameTest {
protected:
  BatchRenameElement* Text(const char* value, int32_t priority = kBatchRenameNormal) {
    BatchRenameElement* element = tool.AddElement(kBatchRenameText, priority);
    element->SetValue(C(value));
    return element;
  }
  BatchRenameTool tool;
  Ready ready;
};

TEST_F(BatchRenameToolTest, ListsKeepOrderAndFindElementsByIdentity) {
  if (IsSkipped())
    return;
  BatchRenameElement* a = Text("a");
  BatchRenameElement* c = Text("c");
  // Inserted after a although c was added earlier, which gives a, b, c.
  BatchRenameElement* b = tool.InsertElementAfter(kBatchRenameText, a);
  BatchRenameElement* post = tool.AddElement(kBatchRenameCompatibility, kBatchRenamePost);
  EXPECT_EQ(tool.GetElements(kBatchRenameNormal), (BatchRenameElementList{a, b, c}));
  // The anchor sits in the post list, but the new element goes to the normal one, where no such
  // anchor exists.
  BatchRenameElement* front = tool.InsertElementAfter(kBatchRenameText, post);
  EXPECT_EQ(tool.GetElements(kBatchRenameNormal).front(), front) << "not in that list: the front";
  // The new element takes b's place in the list instead of going to the end.
  BatchRenameElement* number = tool.ReplaceElement(b, kBatchRenameSequenceNumber);
  EXPECT_EQ(tool.GetElements(kBatchRenameNormal), (BatchRenameElementList{front, a, number, c}));
  // Never added to the tool, so replacing it returns null and the count stays at four.
  SequenceNumberElement outsider;
  EXPECT_EQ(tool.ReplaceElement(&outsider, kBatchRenameText), nullptr);
  EXPECT_EQ(tool.GetElementCount(kBatchRenameNormal), 4);
  EXPECT_EQ(tool.CountElementsOfType(kBatchRenameText, kBatchRenameNormal), 3);
  EXPECT_TRUE(tool.HasElementOfType(kBatchRenameCompatibility));
  // With a priority only that list is searched; the call above, without one, finds the element in
  // the post list.
  EXPECT_FALSE(tool.HasElementOfType(kBatchRenameCompatibility, kBatchRenameNormal));
  EXPECT_TRUE(tool.HasSequenceElement());
  tool.RemoveElement(number);
  EXPECT_FALSE(tool.HasSequenceElement());
  tool.SetNormalElements({c, a, front});
  EXPECT_EQ(tool.GetElements(kBatchRenameNormal), (BatchRenameElementList{c, a, front}));
  tool.DeleteAllElements();
  EXPECT_EQ(tool.GetElementCount(kBatchRenamePost), 0);
}

TEST_F(BatchRenameToolTest, NamesAreBuiltPreNormalPostWithWholeNameTransformsInPlace) {
  if (IsSkipped())
    return;
  const KelvraNodeRef one = FileNode("IMG_1.jpg"), two = FileNode("IMG_2.jpg");
  // Elements are added out of order on purpose: the name must follow pre, normal, post, whatever
  // the order of the calls.
  tool.AddElement(kBatchRenameAutoExtension, kBatchRenamePost);
  Text("Trip: ");
  tool.AddElement(kBatchRenameSequenceNumber)->SetOption(kFormatTwoDigits);
  Text("pre_", kBatchRenamePre);
  // Comes after the extension in the post list and works on the whole name built so far, turning
  // the colon of "Trip: " into a hyphen.
  tool.AddElement(kBatchRenameCompatibility, kBatchRenamePost)->SetFormat(kOptionWindows);
  tool.ResetSequences();
  tool.ComputeNames({one, two}, std::ref(ready));
  EXPECT_EQ(ready.calls, 1) << "everything loaded: the callback fires at once";
  EXPECT_EQ(ready.names, (std::vector<std::string>{"pre_Trip- 01.jpg", "pre_Trip- 02.jpg"}));
  EXPECT_EQ(ready.nodes, (std::vector<KelvraNodeRef>{one, two}));
  EXPECT_FALSE(tool.IsBusy());
}

TEST_F(BatchRenameToolTest, AFileWhoseMetadataArrivesLateIsNamedLastWithTheNextNumber) {
  if (IsSkipped())
    return;
  const KelvraNodeRef first = FileNode("first.jpg"), second = FileNode("second.jpg"),
                      third = FileNode("third.jpg");
  LoadMetadata(first);
  LoadMetadata(third);
  // The date needs metadata and stands before the number, so the attempt on the second file stops
  // before it takes a number.
  tool.AddElement(kBatchRenameDate)->SetOption(kFormatYYYY);
  tool.AddElement(kBatchRenameSequenceNumber)->SetOption(kFormatOneDigit);
  tool.ResetSequences();
  // The first and third files are named 1 and 2 while the second waits; the callback holds off
  // until every file is settled.
  tool.ComputeNames({first, second, third}, std::ref(ready));
  EXPECT_EQ(ready.calls, 0);
  EXPECT_TRUE(tool.IsBusy());
  tool.PreviewName(first, std::ref(ready));
  EXPECT_EQ(ready.calls, 0) << "no preview while a run waits";
  // True only says that the notice was taken, not that the wait is over.
  EXPECT_TRUE(tool.HandleOther(Notice(second))) << "a notice before the data: still waiting";
  EXPECT_EQ(ready.calls, 0);
  LoadMetadata(second);
  EXPECT_TRUE(tool.HandleOther(Notice(second)));
  ASSERT_EQ(ready.calls, 1);
  // Nodes come back in the order they were named, not the order given, so names must be matched
  // through this list.
  EXPECT_EQ(ready.nodes, (std::vector<KelvraNodeRef>{first, third, second}));
  ASSERT_EQ(ready.names.size(), 3u);
  EXPECT_EQ(ready.names[0].back(), '1');
  EXPECT_EQ(ready.names[1].back(), '2');
  EXPECT_EQ(ready.names[2].back(), '3');
  EXPECT_FALSE(tool.IsBusy());
  EXPECT_FALSE(tool.ComputeNameForNode(second)) << "already named in this run";
}

TEST_F(BatchRenameToolTest, ANumberBeforeAWaitingElementIsUsedUpByEachAttempt) {
  if (IsSkipped())
    return;
  const KelvraNodeRef first = FileNode("f.jpg"), second = FileNode("s.jpg"),
                      third = FileNode("t.jpg");
  LoadMetadata(first);
  LoadMetadata(third);
  // The reverse of the previous test: the number now stands before the date, so it is taken before
  // the attempt fails.
  tool.AddElement(kBatchRenameSequenceNumber)->SetOption(kFormatOneDigit);
  tool.AddElement(kBatchRenameDate)->SetOption(kFormatYYYY);
  tool.ResetSequences();
  tool.ComputeNames({first, second, third}, std::ref(ready));
  LoadMetadata(second);
  tool.HandleOther(Notice(second));
  ASSERT_EQ(ready.calls, 1);
  // First takes 1, second takes 2 and stops at the date, third takes 3, and second, tried again,
  // takes 4.
  EXPECT_EQ(ready.names[0].front(), '1');
  EXPECT_EQ(ready.names[1].front(), '3');
  EXPECT_EQ(ready.names[2].front(), '4') << "the failed attempt used up 2";
}

TEST_F(BatchRenameToolTest, DeletedNodesGetNoNameAndDoNotHoldTheCallbackBack) {
  if (IsSkipped())
    return;
  const KelvraNodeRef kept = FileNode("kept.jpg"), gone = FileNode("gone.jpg");
  Text("n");
  // Removed after its node was made, so the tool gets a valid node whose file is gone.
  std::filesystem::remove(root + "/gone.jpg");
  tool.ComputeNames({kept, gone}, std::ref(ready));
  ASSERT_EQ(ready.calls, 1);
  EXPECT_EQ(ready.nodes, (std::vector<KelvraNodeRef>{kept}));
  // Starts the count afresh, so the empty run has to bring its own call.
  ready = Ready();
  tool.ResetSequences();
  tool.ComputeNames({}, std::ref(ready));
  EXPECT_EQ(ready.calls, 1) << "an empty list is ready at once";
}

TEST_F(BatchRenameToolTest, APreviewSkipsPreserveFilenameAndARunPreparesIt) {
  if (IsSkipped())
    return;
  const KelvraNodeRef node = FileNode("IMG_9.JPG");
  LoadMetadata(node);
  Text("x");
  tool.AddElement(kBatchRenamePreserveFilename, kBatchRenamePost)->SetFormat(kOptionYes);
  // A preview must leave no pending metadata behind; only the real run below records an entry for
  // the file.
  tool.PreviewName(node, std::ref(ready));
  ASSERT_EQ(ready.calls, 1);
  EXPECT_TRUE(tool.GetPendingMetadata().empty());
  tool.ResetSequences();
  tool.ComputeNames({node}, std::ref(ready));
  EXPECT_EQ(tool.GetPendingMetadata().size(), 1u);
}

} // namespace
} // namespace KelvraUI
