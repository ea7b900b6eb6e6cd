// The value thread: the merge of the selected files' values, which fields
// get rows, files whose metadata is not loaded yet, and the thread's
// result posted to its list, never after a cancel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "application/metadatapanel/CalculateMetadataValuesThread.h"
#include "application/metadatapanel/tests/MetadataTestSupport.h"
#include "application/shell/PPreferences.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/CProcess.h"
#include "platform/loop/PlatLoop.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraUI {
namespace {

using namespace KelvraUI::testing;
using Tarvo::CString;

// Merges the metadata of small tagged JPEGs and checks the groups and fields that come out. Most
// tests go through Merge, which calls Calculate directly on the test's own thread. The last two
// start a real thread, whose result travels as a MetadataMessage through the process queue to a
// ResultLog. Those tests therefore have to wait for the thread to stop and then Drain the queue
// before they read the log. The fixture gives each test its own process object and a directory
// named after the test.
struct ResultLog : Tarvo::CMessenger {
  bool HandleOther(const Tarvo::CMessage& message) override {
    // Messages of another type are not recorded, yet they still count as handled, so the size of
    // results is exactly the number of posted merges.
    if (const auto* result = dynamic_cast<const MetadataMessage*>(&message))
      results.push_back(result->Groups());
    return true;
  }
  std::vector<MetadataGroupList> results;
};

// Finds the first field that matches within the group. A null ns matches only fields without a
// namespace, by property name alone; otherwise IsProperty decides. The returned reference points
// into groups, so the caller has to keep that list alive while using it.
const MetadataField& Field(const MetadataGroupList& groups, const char* id, const char* ns,
                           const char* property) {
  for (const MetadataGroup& group : groups)
    if (S(group.id) == id)
      for (const MetadataField& field : group.fields)
        if (ns == nullptr ? field.namespaceURI == nullptr && S(CString(field.property)) == property
                          : field.IsProperty(ns, property))
          return field;
  // Static, so that the reference stays valid after the return. ADD_FAILURE marks the test failed
  // but lets it run on with this default field.
  static MetadataField none;
  ADD_FAILURE() << id << " " << property;
  return none;
}

const MetadataGroup& Group(const MetadataGroupList& groups, const char* id) {
  for (const MetadataGroup& group : groups)
    if (S(group.id) == id)
      return group;
  static MetadataGroup none;
  ADD_FAILURE() << id;
  return none;
}

class ValueThread : public ::testing::Test {
protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp here, but TearDown still runs. The process pointer is then
    // still null, which is how TearDown knows there is nothing to undo.
    if (!HaveJPEGTools())
      GTEST_SKIP() << "cjpeg and exiftool are needed";
    plat::FlushEventQueue(plat::GetMainEventQueue());
    process = std::make_unique<Tarvo::CProcess>();
    // The fixture keeps no pointer to this object and TearDown does not delete it, so it outlives
    // the test that made it.
    if (GetPreferences() == nullptr)
      new PPreferences("com.tovik.Kelvra.MetadataTests");
    KelvraCore::RegisterFileSystemExtension();
    KelvraCore::InstallNodeGetters(true);
    ClearMetadataGroups();
    root = std::string(std::getenv("HOME")) + "/" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(root);
  }
  void TearDown() override {
    if (!process)
      return;
    // Undoes SetUp in reverse: groups, node getters, file-system extension, then the process. The
    // event queue is flushed last, once no process is left.
    ClearMetadataGroups();
    KelvraCore::InstallNodeGetters(false);
    KelvraCore::UnregisterFileSystemExtension();
    process.reset();
    plat::FlushEventQueue(plat::GetMainEventQueue());
    std::filesystem::remove_all(root);
  }
  // Writes a JPEG into the test's directory and returns its full path. Several tags go into one
  // string, separated by spaces.
  std::string Jpeg(const std::string& name, const std::string& tags) {
    const std::string path = root + "/" + name;
    MakeTaggedJPEG(path, tags);
    return path;
  }
  // Takes a new list from GetMetadataGroups and lets Calculate fill it in place, with no thread
  // object and no message involved. The order of nodes matters, because later files are compared
  // with the first.
  MetadataGroupList Merge(const MetadataNodeList& nodes, bool hide = true) {
    MetadataGroupList groups = GetMetadataGroups(true);
    EXPECT_TRUE(CalculateMetadataValuesThread::Calculate(groups, nodes, false, hide, nullptr,
                                                         nullptr));
    return groups;
  }
  // Dispatches what is queued without waiting for more. The limit of 100 rounds keeps a queue that
  // refills itself from hanging the test.
  void Drain() {
    for (int i = 0; i < 100 && process->Pending(); ++i)
      process->Execute(Tarvo::CProcess::kExecuteNoWait | Tarvo::CProcess::kExecuteNoIdlers);
  }
  // Has to come before Drain: while the thread runs, its result may not be in the queue yet, and
  // Drain would return with nothing delivered.
  static void WaitUntilStopped(const CalculateMetadataValuesThread& thread) {
    while (thread.IsRunning())
      std::this_thread::yield();
  }

  std::unique_ptr<Tarvo::CProcess> process;
  std::string root;
};

TEST_F(ValueThread, EqualValuesShowAndDifferingOnesShowMultipleValues) {
  const auto a = LoadedNode(Jpeg("a.jpg", "-XMP-photoshop:Headline=Harbour "
                                          "-XMP-dc:Description=Boats"));
  const auto b = LoadedNode(Jpeg("b.jpg", "-XMP-photoshop:Headline=Harbour "
                                          "-XMP-dc:Description=Gulls"));
  const auto c = LoadedNode(Jpeg("c.jpg", "-XMP-photoshop:Headline=Harbour"));
  ASSERT_TRUE(a && b && c);

  const MetadataGroupList one = Merge({a});
  EXPECT_EQ(S(Field(one, "iptcCoreRoot", kXMP_NS_Tessaline, "Headline").value), "Harbour");
  // The file was tagged with dc:Description, but its text is looked up as the property Caption.
  EXPECT_EQ(S(Field(one, "iptcCoreRoot", kXMP_NS_Tessaline, "Caption").value), "Boats");
  for (const MetadataGroup& group : one)
    for (const MetadataField& field : group.fields)
      EXPECT_FALSE(field.multipleValues) << S(field.label);
  EXPECT_TRUE(Field(one, "iptcCoreRoot", kXMP_NS_Tessaline, "Caption").editableNow);
  EXPECT_EQ(S(Field(one, "fileRoot", nullptr, "DisplayName").value), "a.jpg");

  // The first pair differs in text, Boats against Gulls; in the second, c.jpg has no description
  // at all. Both must give the same outcome, so a missing value counts as a different one. The
  // headline is Harbour in all three files and stays a plain value.
  for (const MetadataNodeList& pair : {MetadataNodeList{a, b}, MetadataNodeList{a, c}}) {
    const MetadataGroupList two = Merge(pair);
    const MetadataField& headline = Field(two, "iptcCoreRoot", kXMP_NS_Tessaline, "Headline");
    EXPECT_EQ(S(headline.value), "Harbour");
    EXPECT_FALSE(headline.multipleValues);
    const MetadataField& description = Field(two, "iptcCoreRoot", kXMP_NS_Tessaline, "Caption");
    EXPECT_EQ(S(description.value), "(Multiple values)");
    EXPECT_TRUE(description.multipleValues);
    // Differing values do not lock a field; it can still be edited for both files together.
    EXPECT_TRUE(description.editableNow);
  }
}

TEST_F(ValueThread, EmptyReadOnlyFieldsLoseTheirRowsWhenHiddenButEditableAndExtensionFieldsKeepThem) {
  const auto a = LoadedNode(Jpeg("a.jpg", "-XMP-photoshop:Headline=Harbour"));
  ASSERT_TRUE(a);
  const MetadataGroupList hidden = Merge({a}, true);
  // The JPEG carries only a headline, so City is empty. It keeps its row because it is editable,
  // while Lens below is just as empty but read-only and loses its row.
  const MetadataField& city = Field(hidden, "iptcCoreRoot", kXMP_NS_Tessaline, "City");
  EXPECT_TRUE(city.value.IsEmpty());
  EXPECT_TRUE(city.hasRow) << "editable";
  EXPECT_TRUE(Field(hidden, "iptcExtRoot", kXMP_NS_IPTCExt, "DigImageGUID").hasRow);
  const MetadataField& lens = Field(hidden, "exifRoot", kXMP_NS_EXIF_Aux, "Lens");
  EXPECT_FALSE(lens.hasRow) << "empty and read-only";
  EXPECT_FALSE(Field(hidden, "fontsRoot", kXMP_NS_XMP_TPg, "Fonts").hasRow);
  EXPECT_TRUE(Field(hidden, "fileRoot", nullptr, "DisplayName").hasRow);
  EXPECT_EQ(Group(hidden, "fileRoot").shownState, 1) << "some File Properties fields are off";
  EXPECT_EQ(Group(hidden, "fontsRoot").shownState, 0);
  EXPECT_EQ(Group(hidden, "iptcExtRoot").shownState, 2);

  // Rows are numbered within each group.
  uint32_t expected = 0;
  // The counter advances only on fields that have a row, so hidden fields must leave no gap:
  // shown, hidden, shown has to number 0, none, 1.
  for (const MetadataField& field : Group(hidden, "iptcCoreRoot").fields)
    if (field.hasRow)
      EXPECT_EQ(field.row, expected++);
  // Without this check the loop would also pass if no field in the group had a row.
  EXPECT_GT(expected, 0u);

  // With hiding off, empty read-only fields get their rows back, but a field that is switched off
  // still has none.
  const MetadataGroupList shown = Merge({a}, false);
  EXPECT_TRUE(Field(shown, "exifRoot", kXMP_NS_EXIF_Aux, "Lens").hasRow);
  EXPECT_TRUE(Field(shown, "fontsRoot", kXMP_NS_XMP_TPg, "Fonts").hasRow);
  EXPECT_FALSE(Field(shown, "fileRoot", nullptr, "FileCreateDate").hasRow) << "switched off";
}

TEST_F(ValueThread, FilesWithoutLoadedMetadataShowDashesAndALaterFileDiffersFromTheEmptyFirst) {
  const auto a = LoadedNode(Jpeg("a.jpg", "-XMP-photoshop:Headline=Harbour"));
  const std::string unloadedPath = Jpeg("b.jpg", "-XMP-photoshop:Headline=Harbour");
  // Unlike LoadedNode, this only obtains the node for the path and leaves its metadata unloaded,
  // although the file on disk does hold a headline.
  const auto b = KelvraCore::KelvraNode::GetNode(
      KelvraCore::MakeFileSystemUri(CString::FromUTF8(unloadedPath)));
  ASSERT_TRUE(a && b);

  const MetadataGroupList none = Merge({b});
  const MetadataField& headline = Field(none, "iptcCoreRoot", kXMP_NS_Tessaline, "Headline");
  EXPECT_EQ(S(headline.value), "---");
  EXPECT_FALSE(headline.editableNow);
  // Even the display name shows dashes, so the placeholder is not limited to fields read from XMP.
  EXPECT_EQ(S(Field(none, "fileRoot", nullptr, "DisplayName").value), "---");

  // The unloaded file comes first and contributes an empty headline, so Harbour from a.jpg counts
  // as different, even though both files contain the same text.
  const MetadataGroupList later = Merge({b, a});
  EXPECT_EQ(S(Field(later, "iptcCoreRoot", kXMP_NS_Tessaline, "Headline").value),
            "(Multiple values)");
}

TEST_F(ValueThread, AFinishedRunPostsItsResultAndACancelledOnePostsNothing) {
  const auto a = LoadedNode(Jpeg("a.jpg", "-XMP-photoshop:Headline=Harbour"));
  ASSERT_TRUE(a);
  ResultLog list;
  Tarvo::CMutex mutex;
  CalculateMetadataValuesThread thread({a}, &list, &mutex);
  EXPECT_EQ(thread.GetCThreadPriority(), Tarvo::CThread::kPriority_Low);
  EXPECT_TRUE(thread.RequestsMissing()) << "file-system nodes are asked by the body";
  thread.Start(0x80000);
  WaitUntilStopped(thread);
  Drain();
  // Fatal on a mismatch, because results[0] is read right after it.
  ASSERT_EQ(list.results.size(), 1u);
  EXPECT_EQ(S(Field(list.results[0], "iptcCoreRoot", kXMP_NS_Tessaline, "Headline").value),
            "Harbour");

  // Held at its first file by the list's mutex, then cancelled.
  mutex.Enter();
  thread.Start(0x80000);
  // Cancel has to happen while the mutex is still held. If the mutex were released first, the run
  // could finish and post its result before the cancel arrived.
  thread.Cancel();
  mutex.Leave();
  WaitUntilStopped(thread);
  Drain();
  EXPECT_EQ(list.results.size(), 1u) << "the cancelled run posted nothing";

  // Started again on the same object, it runs to the end.
  thread.Start(0x80000);
  WaitUntilStopped(thread);
  Drain();
  // One result from the first run and one from this run. An earlier Cancel therefore does not
  // carry over into the next Start.
  EXPECT_EQ(list.results.size(), 2u);
}

TEST_F(ValueThread, AResultForAListThatIsGoneIsDropped) {
  const auto a = LoadedNode(Jpeg("a.jpg", "-XMP-photoshop:Headline=Harbour"));
  ASSERT_TRUE(a);
  auto list = std::make_unique<ResultLog>();
  Tarvo::CMutex mutex;
  {
    CalculateMetadataValuesThread thread({a}, list.get(), &mutex);
    thread.Start(0x80000);
    WaitUntilStopped(thread);
  }
  // Shows that the result is really waiting in the queue; without it the test could pass with no
  // message ever posted.
  EXPECT_TRUE(process->Pending());
  // The list goes after the post but before delivery, so Drain meets a message whose receiver no
  // longer exists. The thread object is already gone too, at the end of the block above.
  list.reset();
  Drain();
  EXPECT_FALSE(process->Pending());
}

} // namespace
} // namespace KelvraUI
