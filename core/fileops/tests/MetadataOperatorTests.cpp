//===- core/fileops/tests/MetadataOperatorTests.cpp ---------------===//
//
// XMP packets, labels, ratings and orientations written into real JPEGs
// (made by cjpeg, read back by exiftool) through write jobs that the test
// runs as the controller would: one MetadataDate per run, conflicts
// answered inside the callback, later or never, stops, the side file of
// files that cannot take XMP, and the orientation arithmetic.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "common/GlobalHaltSignal.h"
#include "core/fs/FileSystemModel.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/MutableMetadata.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/cache/CacheElement.h"
#include "core/cachedb/StoreServices.h"
#include "core/nodes/MessageData.h"
#include "core/operators/MetadataWriteJob.h"
#include "core/fileops/PendingMetadataWrites.h"
#include "core/fileops/RenameOperator.h"
#include "core/fileops/RotateOperator.h"
#include "core/fileops/SetLabelsOperator.h"
#include "core/fileops/SetRatingsOperator.h"
#include "core/fileops/SetXMPOperator.h"
#include "core/fileops/tests/FileOperatorTestSupport.h"
#include "core/services/CoreServiceHooks.h"
#include "core/services/JobManagers.h"
#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FileFormatManager.h"
#include "framework/runtime/CManualClock.h"
#include "platform/xmp/TXMPFiles.h"
#include "platform/xmp/XmpFileFormats.h"
#include "platform/xmp/XMPTypes.h"
#include "CameraCorpus.h"
#include "Exiftool.h"

namespace KelvraCore {
namespace {

using namespace fileops_test;
using Tarvo::CString;
using XmpListener = OperatorListener<SetXMPOperator>;

bool HaveImageTools() {
  return std::system("command -v cjpeg >/dev/null && command -v djpeg >/dev/null && "
                     "command -v exiftool >/dev/null") == 0;
}

/// What a shell command prints, without the last line break.
std::string Output(const std::string& command) {
  std::string text = kelvra_testing::ShellOutput(command, kelvra_testing::ErrTo::Stderr);
  while (!text.empty() && text.back() == '\n')
    text.pop_back();
  return text;
}

std::string Tag(const std::string& path, const std::string& tag) {
  return Output("exiftool -s3 -" + tag + " '" + path + "'");
}

class MetadataOperatorTest : public FileOperatorTest {
protected:
  void SetUp() override {
    FileOperatorTest::SetUp();
    MakeInfosetDescriptions();
    Velmira::FileFormatManager::Instance()->AddFormat(Velmira::FBJPEGFormat::Instance());
    SetPluginCheckValue(77);
    MetadataWriteJobManager::GetInstance()->RemoveAllJobs();
  }
  void TearDown() override {
    MetadataWriteJobManager::GetInstance()->RemoveAllJobs();
    FileOperatorTest::TearDown();
  }

  /// A small gradient JPEG made by cjpeg, tagged with exiftool arguments.
  std::string Jpeg(const std::string& name, const std::string& tags = std::string()) {
    const std::string ppm = fSource + "/" + name + ".ppm";
    const std::string jpg = fSource + "/" + name;
    std::string image = "P6\n16 8\n255\n";
    for (int i = 0; i < 16 * 8; ++i)
      image += std::string{char(i * 2), char(255 - i), char(96)};
    Write(ppm, image);
    EXPECT_EQ(std::system(("cjpeg -quality 85 '" + ppm + "' > '" + jpg + "'").c_str()), 0);
    std::remove(ppm.c_str());
    if (!tags.empty())
      EXPECT_EQ(kelvra_testing::System("exiftool -q -overwrite_original " + tags + " '" + jpg + "'"),
                0);
    return jpg;
  }
  NodeList ReadyNodes(const std::vector<std::string>& paths) {
    NodeList nodes;
    for (const std::string& path : paths)
      nodes.push_back(Ready(path));
    return nodes;
  }
  /// Runs the queued write jobs on this thread, as the first controller
  /// thread would; the number of runs.
  int Drain() {
    int runs = 0;
    while (ManagedJobRef job = MetadataWriteJobManager::GetInstance()->GetNextJob()) {
      job->Run();
      ++runs;
    }
    return runs;
  }
  static boost::shared_ptr<MutableMetadata> Packet(const std::string& title) {
    auto packet = boost::make_shared<MutableMetadata>();
    packet->SetProperty(kXMP_NS_DC, "title", C(title), true);
    return packet;
  }
};

TEST_F(MetadataOperatorTest, PacketsGoToEveryFileWithOneMetadataDate) {
  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  const std::string a = Jpeg("a.jpg"), b = Jpeg("b.jpg");
  const std::string pixels = Output("djpeg -pnm '" + a + "' | md5sum");
  XmpListener listener;
  auto op = SetXMPOperator::Create(ReadyNodes({a, b}), ListenerCallback(&listener),
                                   {Packet("first"), Packet("second")}, 0, false, CString());
  EXPECT_EQ(op->GetType(), kOperatorTypeBackground);
  EXPECT_EQ(op->GetPurpose(), kPurposeSetXmp);
  op->Start();
  EXPECT_EQ(op->GetProcessingStatus(), kProcessingInProgress);
  EXPECT_EQ(Drain(), 1);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(op->GetProcessingStatus(), kProcessingCompleted);
  EXPECT_EQ(listener.finals, 1);
  EXPECT_DOUBLE_EQ(op->GetPercentageComplete(), 1.0);
  EXPECT_EQ(Tag(a, "XMP:Title"), "first");
  EXPECT_EQ(Tag(b, "XMP:Title"), "second");
  const std::string date = Tag(a, "XMP:MetadataDate");
  EXPECT_FALSE(date.empty());
  EXPECT_EQ(Tag(b, "XMP:MetadataDate"), date);
  EXPECT_EQ(Output("djpeg -pnm '" + a + "' | md5sum"), pixels) << "the image stays as it was";

  // An empty list ends at once with its final message.
  XmpListener none;
  auto empty = SetXMPOperator::Create(NodeList(), ListenerCallback(&none), {}, 0, false, CString());
  empty->Start();
  Drain();
  EXPECT_EQ(empty->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(none.finals, 1);
  EXPECT_DOUBLE_EQ(empty->GetPercentageComplete(), 0.0);
}

TEST_F(MetadataOperatorTest, AConflictAnsweredInsideTheCallbackLetsTheRunGoOn) {
  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  const std::string locked = Jpeg("locked.jpg"), b = Jpeg("b.jpg");
  ::chmod(locked.c_str(), 0444);
  XmpListener listener;
  listener.answer = [](SetXMPOperator& op, int32_t type) {
    op.ResolveConflict(type, kResolutionOverride, kScopeApplyForOneConflictOnly);
  };
  auto op = SetXMPOperator::Create(ReadyNodes({locked, b}), ListenerCallback(&listener),
                                   {Packet("x"), Packet("y")}, 0, false, CString());
  op->Start();
  EXPECT_EQ(Drain(), 1) << "no second run is needed";
  EXPECT_EQ(listener.conflicts, std::vector<int32_t>{kConflictReadOnlyFileExists});
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(listener.finals, 1);
  EXPECT_EQ(Tag(b, "XMP:Title"), "y");
  EXPECT_EQ(Tag(locked, "XMP:Title"), "");
  ::chmod(locked.c_str(), 0644);
}

// A rating, a label and a turn given to a file no one may write (mode
// 0444) beside a writable one: the locked file is raised as locked, named
// in the conflict, and left as it was; the writable one is written. Without
// anyone to ask, the run's end says a file was not written.
TEST_F(MetadataOperatorTest, ALockedFileIsRaisedAsLockedByEveryWriterOfItsOwn) {
  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  using Maker = std::function<boost::shared_ptr<SetXMPOperator>(const NodeList&, const CallbackRef&)>;
  const struct {
    const char* name;
    Maker make;
    const char* tag;
    const char* value;
  } writers[] = {
      {"rating",
       [](const NodeList& n, const CallbackRef& cb) {
         return SetRatingsOperator::Create({{n.front(), 3}, {n.back(), 3}}, SetRatingsOperator::kRatingAbsolute, cb,
                                           0, true, CString());
       },
       "XMP:Rating", "3"},
      {"label",
       [](const NodeList& n, const CallbackRef& cb) {
         return SetLabelsOperator::Create({{n.front(), false, C("Red")}, {n.back(), false, C("Red")}}, cb, 0,
                                          true, CString());
       },
       "XMP:Label", "Red"},
      {"turn",
       [](const NodeList& n, const CallbackRef& cb) { return RotateOperator::Create(n, cb, 90, 0, true, CString()); },
       "XMP-tiff:Orientation#", "6"},
  };
  int index = 0;
  for (const auto& w : writers) {
    for (bool asked : {true, false}) {
      SCOPED_TRACE(std::string(w.name) + (asked ? ", asked" : ", nobody to ask"));
      const std::string tag = std::to_string(index++);
      const std::string locked = Jpeg("locked" + tag + ".jpg"), b = Jpeg("b" + tag + ".jpg");
      ::chmod(locked.c_str(), 0444);
      const std::string before = Read(locked);
      XmpListener listener;
      listener.answer = [](SetXMPOperator& op, int32_t type) {
        op.ResolveConflict(type, kResolutionNoOverride, kScopeApplyForOneConflictOnly);
      };
      auto op = w.make(ReadyNodes({locked, b}), asked ? ListenerCallback(&listener) : CallbackRef());
      op->Start();
      Drain();
      EXPECT_EQ(Tag(b, w.tag), w.value);
      EXPECT_EQ(Read(locked), before);
      if (asked) {
        EXPECT_EQ(listener.conflicts, std::vector<int32_t>{kConflictReadOnlyFileExists});
        EXPECT_EQ(op->GetConflictInfo().originalPath.UTF8String(), locked);
      } else {
        EXPECT_EQ(op->GetOperationStatus(), kOperationInError) << "the run says a file was not written";
        EXPECT_EQ(op->GetConflictInfo().originalPath.UTF8String(), locked);
      }
      ::chmod(locked.c_str(), 0644);
    }
  }
}

TEST_F(MetadataOperatorTest, ALaterAnswerBringsTheJobBackAndAStopEndsItForGood) {
  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "answered");
    const std::string tag = stop ? "s" : "a";
    const std::string locked = Jpeg(tag + "locked.jpg"), b = Jpeg(tag + "b.jpg"),
                      c = Jpeg(tag + "c.jpg");
    ::chmod(locked.c_str(), 0444);
    XmpListener listener;
    listener.answer = [](SetXMPOperator&, int32_t) {}; // decided later
    auto op = SetXMPOperator::Create(ReadyNodes({locked, b, c}), ListenerCallback(&listener),
                                     {Packet("x"), Packet("y"), Packet("z")}, 0, false, CString());
    op->Start();
    EXPECT_EQ(Drain(), 1);
    EXPECT_EQ(op->GetOperationStatus(), kOperationInConflict);
    EXPECT_EQ(op->GetProcessingStatus(), kProcessingAwaitingResume);
    EXPECT_EQ(MetadataWriteJobManager::GetInstance()->GetJobCount(), 0)
        << "a pending answer holds no controller thread";
    if (stop) {
      op->Stop();
      EXPECT_EQ(Drain(), 0);
      EXPECT_EQ(op->GetOperationStatus(), kOperationCancelled);
      EXPECT_EQ(Tag(b, "XMP:Title"), "");
    } else {
      op->ResolveConflict(kConflictReadOnlyFileExists, kResolutionNoOverride,
                          kScopeApplyToAllConflicts);
      EXPECT_EQ(op->GetAnswersForAll(), SetXMPOperator::kAnswerLeaveReadOnly);
      EXPECT_EQ(Drain(), 1);
      EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
      EXPECT_EQ(Tag(b, "XMP:Title"), "y");
      EXPECT_EQ(Tag(c, "XMP:Title"), "z");
    }
    EXPECT_EQ(op->GetProcessingStatus(), kProcessingCompleted);
    EXPECT_EQ(listener.finals, 1);
    // An answer that comes when nothing is asked changes nothing.
    op->ResolveConflict(kConflictReadOnlyFileExists, kResolutionOverride,
                        kScopeApplyForOneConflictOnly);
    EXPECT_EQ(Drain(), 0);
    ::chmod(locked.c_str(), 0644);
  }
}

TEST_F(MetadataOperatorTest, ALinkSwappedInAfterListingIsNeverWrittenThroughAndTheRunSaysSo) {
  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  // Another folder's photo, and a listed photo that a link to it replaces;
  // the model keeps the listed file's reference, or takes the path anew as
  // a change notice has it do.
  const std::string other = fTarget + "/other.jpg";
  ASSERT_EQ(std::rename(Jpeg("other.jpg").c_str(), other.c_str()), 0);
  const std::string otherBytes = Read(other);
  const struct {
    bool asked, takenAnew;
    int32_t conflict;
  } cases[] = {{false, false, kConflictFatalErrorSourceFileNotAvailable},
               {false, true, kConflictFatalErrorTargetAccessDenied},
               {true, true, kConflictFatalErrorTargetAccessDenied}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.asked ? "asked" : "nobody to ask")
                                      << (c.takenAnew ? ", path taken anew" : ", reference kept"));
    const std::string name = "listed" + std::to_string(++n) + ".jpg";
    const std::string listed = Jpeg(name), kept = Jpeg("b-" + name);
    NodeList nodes = ReadyNodes({listed, kept});
    ASSERT_EQ(std::rename(listed.c_str(), (listed + ".moved").c_str()), 0);
    ASSERT_EQ(::symlink(other.c_str(), listed.c_str()), 0);
    if (c.takenAnew) {
      auto model = boost::dynamic_pointer_cast<FileSystemModel>(nodes.front()->GetModel());
      ASSERT_TRUE(model);
      model->ResetFileSpec(ZFileSpec(CString::FromUTF8(listed)));
    }
    XmpListener listener;
    listener.answer = [](SetXMPOperator& op, int32_t type) {
      op.ResolveConflict(type, kResolutionOverride, kScopeApplyForOneConflictOnly);
    };
    auto op = SetXMPOperator::Create(nodes, c.asked ? ListenerCallback(&listener) : CallbackRef(),
                                     {Packet("x"), Packet("y")}, 0, false, CString());
    op->Start();
    Drain();
    EXPECT_TRUE(Read(other) == otherBytes) << "the other folder's photo is untouched";
    struct stat st;
    ASSERT_EQ(::lstat(listed.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    EXPECT_EQ(Tag(kept, "XMP:Title"), "y") << "the other file of the run is written";
    if (c.asked) {
      EXPECT_EQ(listener.conflicts, std::vector<int32_t>{c.conflict});
    } else {
      EXPECT_EQ(op->GetOperationStatus(), kOperationInError) << "not written is no success";
      EXPECT_EQ(op->GetConflictInfo().conflictType, c.conflict);
      EXPECT_FALSE(op->GetConflictInfo().originalPath.IsEmpty());
    }
    EXPECT_EQ(op->GetProcessingStatus(), kProcessingCompleted);
  }
}

TEST_F(MetadataOperatorTest, RatingsChangeOnlyWhatTheyChangeAndReadBack) {
  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  struct Case {
    const char* tags;
    int32_t rating;
    int32_t mode;
    bool written;
    const char* ratingAfter;
    const char* labelAfter;
  };
  const Case cases[] = {
      {"-XMP:Rating=5", 1, SetRatingsOperator::kRatingRelative, false, "5", ""},
      {"-XMP:Rating=-1", -1, SetRatingsOperator::kRatingRelative, false, "-1", ""},
      {"-XMP:Rating=1", -1, SetRatingsOperator::kRatingRelative, true, "", ""},
      {"-XMP:Rating=3 -XMP:Label=Red", SetRatingsOperator::kClearRatingAndLabel,
       SetRatingsOperator::kRatingAbsolute, true, "", ""},
      {"-XMP:Rating=2", 2, SetRatingsOperator::kRatingAbsolute, false, "2", ""},
      {"-XMP:Label=Blue", 4, SetRatingsOperator::kRatingAbsolute, true, "4", "Blue"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tags);
    const std::string file = Jpeg("r" + std::to_string(index++) + ".jpg", c.tags);
    const std::string before = Read(file);
    auto op = SetRatingsOperator::Create({{Ready(file), c.rating}}, c.mode, CallbackRef(), 0, true,
                                         CString());
    EXPECT_EQ(op->GetType(), kOperatorTypeProgressBackground);
    op->Start();
    Drain();
    EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
    EXPECT_EQ(Read(file) == before, !c.written);
    EXPECT_EQ(op->GetProcessedNodeCount(), c.written ? 1u : 0u);
    EXPECT_EQ(Tag(file, "XMP:Rating"), c.ratingAfter);
    EXPECT_EQ(Tag(file, "XMP:Label"), c.labelAfter);
  }
  EXPECT_EQ(SetRatingsOperator::NewRating(3, 4, SetRatingsOperator::kRatingRelative), 5);
  EXPECT_EQ(SetRatingsOperator::NewRating(-3, 1, SetRatingsOperator::kRatingRelative), -1);
  EXPECT_EQ(SetRatingsOperator::NewRating(0, 4, SetRatingsOperator::kRatingAbsolute), 0);
}

TEST_F(MetadataOperatorTest, LabelsOfOneRunShareTheirDateAndTheSideFileIsSavedFirst) {
  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  const std::string a = Jpeg("a.jpg", "-XMP:Label=Green"), b = Jpeg("b.jpg");
  Write(fSource + "/sketch.psd", "not an image the handlers read");
  KelvraNodeRef sketch = Ready(fSource + "/sketch.psd");
  ASSERT_EQ(GetLabelOrRatingTarget(sketch), kLabelInSideFile);
  ASSERT_EQ(GetLabelOrRatingTarget(Ready(a)), kLabelInXmp);
  auto op = SetLabelsOperator::Create(
      {{Ready(a), false, C("Red")}, {sketch, false, C("Purple")}, {Ready(b), false, C("Yellow")}},
      CallbackRef(), 0, true, CString());
  op->Start();
  CString held;
  int32_t rating = -1;
  EXPECT_TRUE(LabelsAndRatingsFile::GetInstance().GetLabelAndRating(sketch, held, rating));
  EXPECT_EQ(S(held), "Purple");
  EXPECT_FALSE(LabelsAndRatingsFile::GetInstance().IsDirty())
      << "saved before any packet is written";
  EXPECT_EQ(MetadataWriteJobManager::GetInstance()->GetJobCount(), 1);
  Drain();
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(op->GetProcessedNodeCount(), 2u) << "the side file's request is not counted";
  EXPECT_EQ(Tag(a, "XMP:Label"), "Red");
  EXPECT_EQ(Tag(b, "XMP:Label"), "Yellow");
  EXPECT_EQ(Tag(a, "XMP:MetadataDate"), Tag(b, "XMP:MetadataDate"));

  // A cleared label goes from XMP; the side file takes the text as it is.
  auto clear = SetLabelsOperator::Create({{Ready(a), true, C("ignored")}}, CallbackRef(), 0, true,
                                         CString());
  clear->Start();
  Drain();
  EXPECT_EQ(Tag(a, "XMP:Label"), "");
  EXPECT_EQ(Tag(a, "XMP:Rating"), "");

  // Nothing for XMP: it completes inside Start.
  XmpListener listener;
  auto quick = SetRatingsOperator::Create({{sketch, 3}}, SetRatingsOperator::kRatingAbsolute,
                                          ListenerCallback(&listener), 0, true, CString());
  quick->Start();
  EXPECT_EQ(quick->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(quick->GetProcessingStatus(), kProcessingCompleted);
  EXPECT_EQ(listener.finals, 1);
  EXPECT_EQ(MetadataWriteJobManager::GetInstance()->GetJobCount(), 0);
}

TEST_F(MetadataOperatorTest, OrientationsTurnByTheTableAndAJpegTurnsByItsXmp) {
  struct Turn {
    int32_t current;
    int32_t angle;
    int32_t expected;
  };
  const Turn turns[] = {
      {1, 90, 6},  {1, -90, 8},  {1, 180, 3},  {2, 90, 7},  {5, 90, 2},  {0, 90, 6},
      {6, 360, 6}, {1, 360, 1},  {1, 270, 8},  {6, 90, 3},  {8, 90, 1},  {4, 180, 2},
      {7, -90, 2}, {1, -450, 8}, {1, -720, 1}, {3, 540, 1}, {20, 90, 6}, {180, 90, 8},
  };
  for (const Turn& t : turns)
    EXPECT_EQ(RotateOperator::TurnedOrientation(t.current, t.angle), t.expected)
        << t.current << " by " << t.angle;

  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  struct Case {
    const char* orientation; // tiff "Orientation" before, as text; "" none
    int32_t angle;
    const char* after; // exiftool -n
  };
  const Case cases[] = {
      {"", 90, "6"}, {"topleft", 90, "6"}, {"90", 90, "3"}, {"6", 360, "6"}, {"1", -90, "8"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    const std::string file = Jpeg("t" + std::to_string(index++) + ".jpg");
    if (*c.orientation) {
      auto packet = boost::make_shared<MutableMetadata>();
      packet->SetProperty(kXMP_NS_TIFF, "Orientation", C(c.orientation), true);
      auto before =
          SetXMPOperator::Create(ReadyNodes({file}), CallbackRef(), {packet}, 0, true, CString());
      before->Start();
      Drain();
      ASSERT_EQ(Tag(file, "XMP-tiff:Orientation#"), c.orientation);
    }
    const std::string pixels = Output("djpeg -pnm '" + file + "' | md5sum");
    auto op =
        RotateOperator::Create(ReadyNodes({file}), CallbackRef(), c.angle, 0, true, CString());
    ASSERT_EQ(op->GetRotateMethod(fNodes.back()), RotateOperator::kByOrientation);
    op->Start();
    Drain();
    EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
    EXPECT_EQ(op->GetHandledCount(), 0u);
    EXPECT_EQ(Output("exiftool -n -s3 -XMP-tiff:Orientation '" + file + "'"), c.after);
    EXPECT_EQ(Output("djpeg -pnm '" + file + "' | md5sum"), pixels) << "pixels untouched";
  }
}

/// A JPEG handler whose files turn without loss, as no real handler here
/// offers: the turn answers result and changes nothing.
class LosslessJpegFormat : public Velmira::FBFileFormat {
public:
  explicit LosslessJpegFormat(Velmira::FBFileFormat* real) : fReal(real) {}
  CString GetName() const override { return fReal->GetName(); }
  bool CanGenerateDraftThumbnail() override { return false; }
  Velmira::PixelsPtr ReadDraftThumbnail(const ZFileSpec&, Velmira::ThumbnailMetaInfo&) override {
    return Velmira::PixelsPtr();
  }
  Velmira::PixelsPtr ReadFile(const ZFileSpec&, long, Velmira::ThumbnailMetaInfo&) override {
    return Velmira::PixelsPtr();
  }
  void GetRotateAbility(const ZFileSpec&, unsigned long, Velmira::FormatRotate& answer) override {
    answer = 2;
  }
  int32_t DoLosslessRotate(const ZFileSpec&, unsigned long angle) override {
    turns.push_back(angle);
    return result;
  }
  Velmira::FBFileFormat* fReal;
  std::vector<unsigned long> turns;
  int32_t result = 0;
};

TEST_F(MetadataOperatorTest, AFileThatTurnsWithoutLossIsTurnedInStartAndAFailedTurnIsReported) {
  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  for (int32_t result : {0, -1}) {
    SCOPED_TRACE(result);
    const std::string file = Jpeg("l" + std::to_string(-result) + ".jpg");
    const std::string before = Read(file);
    KelvraNodeRef node = Ready(file);
    auto model = boost::dynamic_pointer_cast<FileSystemModel>(node->GetModel());
    ASSERT_TRUE(model && model->GetFileFormat());
    LosslessJpegFormat lossless(model->GetFileFormat());
    lossless.result = result;
    model->SetFileFormat(&lossless, true, Velmira::kRawNone);
    OperatorListener<RotateOperator> listener;
    auto op = RotateOperator::Create({node}, ListenerCallback(&listener), -90, 0, true, CString());
    ASSERT_EQ(op->GetRotateMethod(node), RotateOperator::kLossless);
    op->Start();
    EXPECT_EQ(MetadataWriteJobManager::GetInstance()->GetJobCount(), 0) << "no job queued";
    EXPECT_EQ(op->GetHandledCount(), 1u);
    EXPECT_EQ(lossless.turns, std::vector<unsigned long>{270});
    EXPECT_EQ(op->GetProcessingStatus(), kProcessingCompleted);
    EXPECT_EQ(listener.finals, 1);
    EXPECT_EQ(listener.errors,
              result == 0 ? std::vector<int32_t>{} : std::vector<int32_t>{kConflictFatalErrorUnknown});
    EXPECT_TRUE(Read(file) == before) << "no orientation written either";
    EXPECT_EQ(Tag(file, "XMP-tiff:Orientation"), "");
    model->SetFileFormat(lossless.fReal, true, Velmira::kRawNone);
  }
}

std::vector<std::string> gRenameHookCalls;

TEST_F(MetadataOperatorTest, RenamedFilesKeepTheirFormatTakeTheirPacketAndTellTheCollections) {
  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  const CoreServiceHooks saved = GetCoreServiceHooks();
  CoreServiceHooks hooks = saved;
  hooks.pauseCollectionThreads = [](bool pause) {
    gRenameHookCalls.push_back(pause ? "pause" : "resume");
  };
  hooks.invalidateLinkedFilesContainers = [] { gRenameHookCalls.push_back("links"); };
  SetCoreServiceHooks(hooks);
  struct Case {
    const char* what;
    std::vector<std::string> to;
    std::vector<std::string> calls;
  } cases[] = {
      // a.jpg renamed directly; b.jpg and c.jpg exchange through temporary names.
      {"direct and exchanged", {"x.jpg", "c.jpg", "b.jpg"}, {"pause", "links", "resume"}},
      // Only exchanges: nothing was renamed directly, so no linked file moved.
      {"exchanged only", {"a.jpg", "c.jpg", "b.jpg"}, {"pause", "resume"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stdfs::remove_all(fSource);
    stdfs::create_directories(fSource);
    gRenameHookCalls.clear();
    const std::string a = Jpeg("a.jpg"), b = Jpeg("b.jpg"), cc = Jpeg("c.jpg");
    const NodeList list = ReadyNodes({a, b, cc});
    const std::vector<KelvraNodeRef> nodes(list.begin(), list.end());
    // a.jpg's handler is one the file's name would never choose again.
    auto aModel = boost::dynamic_pointer_cast<FileSystemModel>(nodes[0]->GetModel());
    ASSERT_TRUE(aModel && aModel->GetFileFormat());
    LosslessJpegFormat handler(aModel->GetFileFormat());
    aModel->SetFileFormat(&handler, true, Velmira::kRawNone);
    RenamePendingMetadata pending;
    const char* titles[] = {"first", "second", "third"};
    for (size_t i = 0; i < nodes.size(); ++i)
      pending[nodes[i]] = Packet(titles[i]);
    RenameResultMap results;
    std::vector<CString> names;
    for (const std::string& name : c.to)
      names.push_back(C(name));
    auto op = MakeRenameOperator(list, CallbackRef(), 1000, true, CString(), names, &results);
    op->SetPendingMetadata(pending);
    op->SetFinishCallback(MakeCallback(&OnEnd, fEnding));
    Run(op);
    for (size_t i : {1, 2})
      EXPECT_EQ(Tag(fSource + "/" + c.to[i], "XMP:Title"), titles[i]) << c.to[i];
    EXPECT_EQ(gRenameHookCalls, c.calls);
    // A file renamed directly keeps the handler it had.
    if (c.to[0] != "a.jpg") {
      ASSERT_TRUE(results[nodes[0]]);
      auto model = boost::dynamic_pointer_cast<FileSystemModel>(results[nodes[0]]->GetModel());
      ASSERT_TRUE(model);
      EXPECT_EQ(model->GetFileFormat(), &handler);
      model->SetFileFormat(handler.fReal, true, Velmira::kRawNone);
    }
    aModel->SetFileFormat(handler.fReal, true, Velmira::kRawNone);
  }
  SetCoreServiceHooks(saved);
}

TEST_F(MetadataOperatorTest, PendingPacketsOfTheFilesReadReachTheRenamedFiles) {
  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  // As the batch rename's "preserve file name" builds them: each file's own
  // metadata as read, with the old name added.
  stdfs::remove_all(fSource);
  stdfs::create_directories(fSource);
  const std::string a = Jpeg("a.jpg", "-XMP-dc:Title=Harbour -XMP:Rating=2"), b = Jpeg("b.jpg");
  const NodeList list = ReadyNodes({a, b});
  const std::vector<KelvraNodeRef> nodes(list.begin(), list.end());
  RenamePendingMetadata pending;
  for (const KelvraNodeRef& node : nodes) {
    CString path;
    node->GetFileSpec().GetFullPath(path, true, true, true);
    TXMPFiles<std::string> file;
    ASSERT_TRUE(file.OpenFile(path.UTF8String().c_str(), kXMPFilesUnknownFormat,
                              kXMPFilesOpenForRead | kXMPFilesOpenUseHandler));
    SXMPMeta xmp;
    file.GetXMP(&xmp);
    file.CloseFile();
    auto read = boost::make_shared<Metadata>();
    read->AssignPacket(xmp);
    auto copy = boost::make_shared<MutableMetadata>(read);
    copy->SetProperty(kNS_XMPMM, "PreservedFileName", node->GetPhysicalFileName(), true);
    pending[node] = copy;
  }
  RenameResultMap results;
  auto op = MakeRenameOperator(list, CallbackRef(), 1000, true, CString(), {C("x.jpg"), C("y.jpg")},
                                   &results);
  op->SetPendingMetadata(pending);
  op->SetFinishCallback(MakeCallback(&OnEnd, fEnding));
  Run(op);
  const std::string x = fSource + "/x.jpg", y = fSource + "/y.jpg";
  ASSERT_TRUE(stdfs::exists(x) && stdfs::exists(y));
  EXPECT_EQ(Tag(x, "XMP-xmpMM:PreservedFileName"), "a.jpg");
  EXPECT_EQ(Tag(y, "XMP-xmpMM:PreservedFileName"), "b.jpg");
  EXPECT_EQ(Tag(x, "XMP:Title"), "Harbour");
  EXPECT_EQ(Tag(x, "XMP:Rating"), "2");
}

TEST_F(MetadataOperatorTest, PendingDescriptionsReachRenamedCameraJpegs) {
  // Three cameras' own JPEGs (EXIF with maker notes, some IPTC and XMP of
  // their own), each packet its file's metadata as read with a description
  // set, as the batch rename builds them.
  std::string why;
  ASSERT_FALSE(kelvra_testing::CameraFiles(&why).empty()) << why;
  std::vector<std::string> paths;
  for (const kelvra_testing::CameraFile& file : kelvra_testing::CameraFilesOfKinds({"JPEG"}, 1)) {
    if (!file.makerNotes)
      continue;
    const std::string to = fSource + "/" + std::to_string(paths.size()) + ".jpg";
    stdfs::copy_file(file.path, to);
    paths.push_back(to);
    if (paths.size() == 3)
      break;
  }
  ASSERT_EQ(paths.size(), 3u);
  // And a file that can take no metadata: its rename stands, and it is named.
  Write(fSource + "/notes.txt", "harbour\n");
  paths.push_back(fSource + "/notes.txt");
  const NodeList list = ReadyNodes(paths);
  const std::vector<KelvraNodeRef> nodes(list.begin(), list.end());
  RenamePendingMetadata pending;
  for (const KelvraNodeRef& node : nodes) {
    CString path;
    node->GetFileSpec().GetFullPath(path, true, true, true);
    auto read = boost::make_shared<Metadata>();
    TXMPFiles<std::string> file;
    if (file.OpenFile(path.UTF8String().c_str(), kXMPFilesUnknownFormat,
                      kXMPFilesOpenForRead | kXMPFilesOpenUseHandler)) {
      SXMPMeta xmp;
      file.GetXMP(&xmp);
      file.CloseFile();
      read->AssignPacket(xmp);
    }
    auto copy = boost::make_shared<MutableMetadata>(read);
    // Not there before: written as simple text, as the packet's own rules say.
    copy->SetProperty(kXMP_NS_DC, "description", C("Harbour at dawn"), true);
    pending[node] = copy;
  }
  RenameResultMap results;
  auto op = MakeRenameOperator(list, CallbackRef(), 1000, true, CString(),
                               {C("x.jpg"), C("y.jpg"), C("z.jpg"), C("w.txt")}, &results);
  op->SetPendingMetadata(pending);
  op->SetFinishCallback(MakeCallback(&OnEnd, fEnding));
  Run(op);
  for (const char* name : {"x.jpg", "y.jpg", "z.jpg"}) {
    const std::string path = fSource + "/" + name;
    ASSERT_TRUE(stdfs::exists(path)) << name;
    EXPECT_EQ(Tag(path, "XMP-dc:Description"), "Harbour at dawn") << name;
  }
  EXPECT_TRUE(stdfs::exists(fSource + "/w.txt"));
  const std::vector<CString> failed = op->GetMetadataFailures();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(S(failed[0]), "w.txt");
}

TEST_F(MetadataOperatorTest, WritesStillQueuedWhenTheirFilesAreRenamedReachTheRenamedFiles) {
  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  struct Case {
    const char* what;
    std::vector<std::string> to;
  } cases[] = {
      {"renamed directly", {"x.jpg", "y.jpg"}},
      // Through temporary names: each write follows two renames.
      {"exchanged", {"b.jpg", "a.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stdfs::remove_all(fSource);
    stdfs::create_directories(fSource);
    const NodeList list = ReadyNodes({Jpeg("a.jpg"), Jpeg("b.jpg")});
    const std::vector<KelvraNodeRef> nodes(list.begin(), list.end());
    // A packet for each file, and a rating for the first, queued and not
    // written yet when the batch is renamed.
    XmpListener listener;
    auto write = SetXMPOperator::Create(list, ListenerCallback(&listener),
                                        {Packet("first"), Packet("second")}, 0, false, CString());
    write->Start();
    XmpListener rated;
    auto rate = SetRatingsOperator::Create({{nodes[0], 4}}, SetRatingsOperator::kRatingAbsolute,
                                           ListenerCallback(&rated), 0, true, CString());
    rate->Start();
    RenameResultMap results;
    std::vector<CString> names;
    for (const std::string& name : c.to)
      names.push_back(C(name));
    auto rename = MakeRenameOperator(list, CallbackRef(), 1000, true, CString(), names, &results);
    rename->SetFinishCallback(MakeCallback(&OnEnd, fEnding));
    Run(rename);
    EXPECT_EQ(Drain(), 2);
    const std::string first = fSource + "/" + c.to[0], second = fSource + "/" + c.to[1];
    EXPECT_EQ(Tag(first, "XMP:Title"), "first");
    EXPECT_EQ(Tag(second, "XMP:Title"), "second");
    EXPECT_EQ(Tag(first, "XMP:Rating"), "4");
    EXPECT_EQ(Tag(second, "XMP:Rating"), "");
    EXPECT_EQ(listener.errors, std::vector<int32_t>{});
    EXPECT_EQ(rated.errors, std::vector<int32_t>{});
  }
}


// Files that stay busy -------------------------------------------------------------------

/// Where the pending writes of a test are kept: in memory, outlasting a
/// Stop and Start as the store does.
struct MemoryKeeper final : PendingWriteKeeper {
  std::map<std::string, std::string> kept;
  void Keep(const std::string& path, const std::string& changes) override { kept[path] = changes; }
  void Drop(const std::string& path) override { kept.erase(path); }
  std::vector<std::pair<std::string, std::string>> Load() override { return {kept.begin(), kept.end()}; }
};

/// While set, every write of a file fails as another program's save
/// would make it fail: refused at its last step.
std::atomic<bool> gRefuseWrites{false};
/// Refusals left before the process is halted as a quit halts it (none:
/// negative).
std::atomic<int> gHaltAfter{-1};
int RefuseWrites(plat::xmp::files::ReplaceStep step) {
  if (!gRefuseWrites.load() || step != plat::xmp::files::ReplaceStep::kRename)
    return 0;
  if (gHaltAfter.load() >= 0 && gHaltAfter.fetch_sub(1) == 0)
    KelvraCommon::GlobalHaltSignal::fHalted.store(true);
  return EACCES;
}

/// The alerts the application was asked to show.
std::mutex gAlertsMutex;
std::vector<std::string> gAlerts;
void CollectAlert(int kind, const boost::shared_ptr<MessageData>& message) {
  std::lock_guard<std::mutex> hold(gAlertsMutex);
  if (kind == 1 && message)
    gAlerts.push_back(message->GetName().UTF8String());
}

class PendingWriteTest : public MetadataOperatorTest {
protected:
  void SetUp() override {
    MetadataOperatorTest::SetUp();
    PendingMetadataWrites::Get().Start(&fKeeper, false);
    plat::xmp::files::SetReplaceFaultHook(RefuseWrites);
    StoreServices::SetAppMessageCallback(CollectAlert);
    std::lock_guard<std::mutex> hold(gAlertsMutex);
    gAlerts.clear();
  }
  void TearDown() override {
    gRefuseWrites = false;
    gHaltAfter = -1;
    KelvraCommon::GlobalHaltSignal::fHalted.store(false);
    plat::xmp::files::SetReplaceFaultHook(nullptr);
    StoreServices::SetAppMessageCallback(nullptr);
    PendingMetadataWrites::Get().Stop();
    MetadataOperatorTest::TearDown();
  }
  /// Writes with every try refused: the run ends as succeeded with the
  /// write kept, having asked about busy files alone.
  void RunWhileBusy(const boost::shared_ptr<SetXMPOperator>& op, XmpListener& listener) {
    gRefuseWrites = true;
    op->Start();
    Drain();
    gRefuseWrites = false;
    EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
    std::lock_guard<std::mutex> hold(listener.mutex);
    EXPECT_FALSE(listener.conflicts.empty());
    for (int32_t type : listener.conflicts)
      EXPECT_EQ(type, kConflictFileIsBusy);
  }
  /// Looks at the pending files now and after the settling time, running
  /// the tries it queues; the number of tries.
  int SettleAndTry(Tarvo::CManualClock& clock) {
    PendingMetadataWrites& pending = PendingMetadataWrites::Get();
    pending.CheckNow();
    int tries = Drain();
    clock.Advance(Tarvo::CSystemTime(PendingMetadataWrites::kSettleSeconds + 0.1));
    pending.CheckNow();
    return tries + Drain();
  }
  std::vector<std::string> Alerts() {
    std::lock_guard<std::mutex> hold(gAlertsMutex);
    return gAlerts;
  }

  MemoryKeeper fKeeper;
};

// A rating, a label and a turn whose file stays busy through every try are
// kept, not raised as write errors: the cell reads the kept rating and
// label, the file is left as it was. Once another program's last save has
// settled, the write lands on what it saved, which stays.
TEST_F(PendingWriteTest, AWriteWhoseFileStaysBusyIsKeptAndLandsOnceTheFileSettles) {
  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  using Maker = std::function<boost::shared_ptr<SetXMPOperator>(const KelvraNodeRef&, const CallbackRef&)>;
  const struct {
    const char* name;
    Maker make;
    const char* tag;
    const char* value;
    int32_t shownRating;
    const char* shownLabel;
  } writers[] = {
      {"rating",
       [](const KelvraNodeRef& n, const CallbackRef& cb) {
         return SetRatingsOperator::Create({{n, 4}}, SetRatingsOperator::kRatingAbsolute, cb, 0, true, CString());
       },
       "XMP:Rating", "4", 4, "Blue"},
      {"label",
       [](const KelvraNodeRef& n, const CallbackRef& cb) {
         return SetLabelsOperator::Create({{n, false, C("Red")}}, cb, 0, true, CString());
       },
       "XMP:Label", "Red", 2, "Red"},
      {"turn",
       [](const KelvraNodeRef& n, const CallbackRef& cb) { return RotateOperator::Create({n}, cb, 90, 0, true, CString()); },
       "XMP-tiff:Orientation#", "6", 2, "Blue"},
  };
  PendingMetadataWrites& pending = PendingMetadataWrites::Get();
  Tarvo::CManualClock clock;
  int index = 0;
  for (const auto& w : writers) {
    SCOPED_TRACE(w.name);
    const std::string file = Jpeg("busy" + std::to_string(index++) + ".jpg", "-XMP:Rating=2 -XMP:Label=Blue");
    const std::string before = Read(file);
    KelvraNodeRef node = Ready(file);
    XmpListener listener;
    RunWhileBusy(w.make(node, ListenerCallback(&listener)), listener);
    EXPECT_EQ(Read(file), before);
    EXPECT_TRUE(pending.IsPending(node));
    EXPECT_EQ(fKeeper.kept.count(file), 1u);
    int32_t rating = 2;
    CString label = C("Blue");
    EXPECT_TRUE(pending.PendingRatingAndLabel(node, rating, label));
    EXPECT_EQ(rating, w.shownRating);
    EXPECT_EQ(S(label), w.shownLabel);

    // Another program saves the file; the write waits for it to settle.
    ASSERT_EQ(kelvra_testing::System("exiftool -q -overwrite_original_in_place -XMP-dc:Title=theirs '" + file + "'"), 0);
    pending.CheckNow();
    EXPECT_EQ(Drain(), 0) << "tried before the file settled";
    EXPECT_EQ(SettleAndTry(clock), 1);
    EXPECT_EQ(Tag(file, w.tag), w.value);
    EXPECT_EQ(Tag(file, "XMP-dc:Title"), "theirs");
    EXPECT_FALSE(pending.IsPending(node));
    EXPECT_TRUE(fKeeper.kept.empty());
  }
  EXPECT_TRUE(Alerts().empty());
}

// Kept writes outlast a restart and land at the next start; one whose file
// is now locked and one whose file is gone each end with an alert naming
// the file. A write that lands meanwhile takes a kept change of the same
// file along.
TEST_F(PendingWriteTest, KeptWritesOutlastARestartAndOnesThatCannotLandAreNamed) {
  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  PendingMetadataWrites& pending = PendingMetadataWrites::Get();
  Tarvo::CManualClock clock;
  const std::string lands = Jpeg("lands.jpg"), locked = Jpeg("locked.jpg"), gone = Jpeg("gone.jpg"),
                    merged = Jpeg("merged.jpg");
  const NodeList nodes = ReadyNodes({lands, locked, gone, merged});
  std::vector<RatingEntry> ratings;
  for (const KelvraNodeRef& node : nodes)
    ratings.push_back({node, 3});
  XmpListener listener;
  RunWhileBusy(SetRatingsOperator::Create(ratings, SetRatingsOperator::kRatingAbsolute, ListenerCallback(&listener),
                                          0, true, CString()),
               listener);
  ASSERT_EQ(pending.Count(), 4u);

  // A label that lands on one of them writes its kept rating too.
  auto label = SetLabelsOperator::Create({{nodes.back(), false, C("Red")}}, CallbackRef(), 0, true, CString());
  label->Start();
  Drain();
  EXPECT_EQ(Tag(merged, "XMP:Rating"), "3");
  EXPECT_EQ(Tag(merged, "XMP:Label"), "Red");
  EXPECT_EQ(pending.Count(), 3u);

  pending.Stop();
  pending.Start(&fKeeper, false);
  ASSERT_EQ(pending.Count(), 3u);
  ::chmod(locked.c_str(), 0444);
  std::remove(gone.c_str());
  EXPECT_EQ(SettleAndTry(clock), 2); // a file gone has no node to try
  EXPECT_EQ(Tag(lands, "XMP:Rating"), "3");
  EXPECT_EQ(Tag(locked, "XMP:Rating"), "");
  EXPECT_EQ(pending.Count(), 0u);
  EXPECT_TRUE(fKeeper.kept.empty());
  const std::vector<std::string> alerts = Alerts();
  auto named = [&](const std::string& a, const std::string& b) {
    return std::count_if(alerts.begin(), alerts.end(), [&](const std::string& text) {
      return text.find(a) != std::string::npos && text.find(b) != std::string::npos;
    });
  };
  EXPECT_EQ(alerts.size(), 2u) << ::testing::PrintToString(alerts);
  EXPECT_EQ(named("locked.jpg", "is locked."), 1) << ::testing::PrintToString(alerts);
  EXPECT_EQ(named("gone.jpg", "could not be found."), 1) << ::testing::PrintToString(alerts);
  ::chmod(locked.c_str(), 0644);
}

// A kept write whose file refuses every try while it holds still (so that
// no settling will let it land) ends after a few tries with the write
// error alert naming the file, and the file stays as it was.
TEST_F(PendingWriteTest, AFileThatRefusesWhileItHoldsStillEndsItsKeptWriteNamingIt) {
  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  PendingMetadataWrites& pending = PendingMetadataWrites::Get();
  Tarvo::CManualClock clock;
  const std::string file = Jpeg("refuses.jpg");
  const std::string before = Read(file);
  XmpListener listener;
  RunWhileBusy(SetRatingsOperator::Create({{Ready(file), 5}}, SetRatingsOperator::kRatingAbsolute,
                                          ListenerCallback(&listener), 0, true, CString()),
               listener);
  gRefuseWrites = true;
  for (int round = 1; round <= PendingMetadataWrites::kRefusedTries; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(pending.Count(), 1u);
    EXPECT_TRUE(Alerts().empty());
    EXPECT_EQ(SettleAndTry(clock), 1);
  }
  EXPECT_EQ(pending.Count(), 0u);
  EXPECT_EQ(Read(file), before);
  EXPECT_EQ(Alerts(), std::vector<std::string>{"There was an error writing metadata to \"refuses.jpg\" "});
}

// A newer rating that lands while a try of the kept one is still queued
// stays: the try finds nothing left to write.
TEST_F(PendingWriteTest, ANewerRatingThatLandsFirstIsNotUndoneByAQueuedTry) {
  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  PendingMetadataWrites& pending = PendingMetadataWrites::Get();
  Tarvo::CManualClock clock;
  const std::string file = Jpeg("newer.jpg");
  KelvraNodeRef node = Ready(file);
  XmpListener listener;
  RunWhileBusy(SetRatingsOperator::Create({{node, 2}}, SetRatingsOperator::kRatingAbsolute,
                                          ListenerCallback(&listener), 0, true, CString()),
               listener);
  auto newer = SetRatingsOperator::Create({{node, 5}}, SetRatingsOperator::kRatingAbsolute, CallbackRef(), 0, true,
                                          CString());
  newer->Start(); // queued ahead of the try
  pending.CheckNow();
  clock.Advance(Tarvo::CSystemTime(PendingMetadataWrites::kSettleSeconds + 0.1));
  pending.CheckNow();
  EXPECT_EQ(Drain(), 2);
  EXPECT_EQ(Tag(file, "XMP:Rating"), "5");
  EXPECT_EQ(pending.Count(), 0u);
  EXPECT_TRUE(Alerts().empty());
}

// Writes given while an earlier one of the same file is kept build on it,
// as the cell shows it: a rating back to the file's own still ends the
// kept one, and two turns make half a turn.
TEST_F(PendingWriteTest, WritesGivenWhileOneIsKeptBuildOnIt) {
  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  PendingMetadataWrites& pending = PendingMetadataWrites::Get();
  Tarvo::CManualClock clock;
  const std::string rated = Jpeg("rated.jpg", "-XMP:Rating=5"), turned = Jpeg("turned.jpg");
  KelvraNodeRef ratedNode = Ready(rated), turnedNode = Ready(turned);
  for (int32_t rating : {3, 5}) {
    XmpListener listener;
    RunWhileBusy(SetRatingsOperator::Create({{ratedNode, rating}}, SetRatingsOperator::kRatingAbsolute,
                                            ListenerCallback(&listener), 0, true, CString()),
                 listener);
  }
  for (int turn = 0; turn < 2; ++turn) {
    XmpListener listener;
    RunWhileBusy(RotateOperator::Create({turnedNode}, ListenerCallback(&listener), 90, 0, true, CString()), listener);
  }
  EXPECT_EQ(pending.Count(), 2u);
  EXPECT_EQ(SettleAndTry(clock), 2);
  EXPECT_EQ(Tag(rated, "XMP:Rating"), "5");
  EXPECT_EQ(Tag(turned, "XMP-tiff:Orientation#"), "3");
  EXPECT_EQ(pending.Count(), 0u);
}

// The user quits while a rating's file is busy, between two of its tries,
// with a label for another file and a packet for a third still queued
// (one of them on a file whose earlier write is kept): the halted write
// and the queued ones are kept, none lost, the earlier kept change stays
// under the later one, and the next start lands them all, each in its
// file.
TEST_F(PendingWriteTest, WritesNotMadeWhenTheProgramQuitsLandAtTheNextStart) {
  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  PendingMetadataWrites& pending = PendingMetadataWrites::Get();
  Tarvo::CManualClock clock;
  const std::string rated = Jpeg("rated.jpg"), labelled = Jpeg("labelled.jpg"), titled = Jpeg("titled.jpg");
  KelvraNodeRef ratedNode = Ready(rated), labelledNode = Ready(labelled), titledNode = Ready(titled);
  // An earlier rating of the third file waits for it already.
  XmpListener earlier;
  RunWhileBusy(SetRatingsOperator::Create({{titledNode, 2}}, SetRatingsOperator::kRatingAbsolute,
                                          ListenerCallback(&earlier), 0, true, CString()),
               earlier);
  ASSERT_EQ(pending.Count(), 1u);

  XmpListener rating, label, packet;
  auto rate = SetRatingsOperator::Create({{ratedNode, 4}}, SetRatingsOperator::kRatingAbsolute,
                                         ListenerCallback(&rating), 0, true, CString());
  auto mark = SetLabelsOperator::Create({{labelledNode, false, C("Red")}}, ListenerCallback(&label), 0, true,
                                        CString());
  auto title = SetXMPOperator::Create({titledNode}, ListenerCallback(&packet), {Packet("kept")}, 0, false,
                                      CString());
  rate->Start();
  mark->Start();
  title->Start();
  gRefuseWrites = true;
  gHaltAfter = 3;
  ManagedJobRef running = MetadataWriteJobManager::GetInstance()->GetNextJob();
  ASSERT_TRUE(running);
  EXPECT_THROW(running->Run(), Tarvo::CAbort);
  KelvraCommon::GlobalHaltSignal::fHalted.store(false);
  EXPECT_EQ(MetadataWriteJobManager::GetInstance()->GetJobCount(), 3) << "the halted job is queued again";

  pending.EndWatch();
  EXPECT_EQ(KeepQueuedMetadataWrites(), 3u);
  EXPECT_EQ(MetadataWriteJobManager::GetInstance()->GetJobCount(), 0);
  EXPECT_EQ(fKeeper.kept.size(), 3u);
  pending.Stop();
  gRefuseWrites = false;

  pending.Start(&fKeeper, false);
  ASSERT_EQ(pending.Count(), 3u);
  EXPECT_EQ(SettleAndTry(clock), 3);
  EXPECT_EQ(Tag(rated, "XMP:Rating"), "4");
  EXPECT_EQ(Tag(labelled, "XMP:Label"), "Red");
  EXPECT_EQ(Tag(titled, "XMP-dc:Title"), "kept");
  EXPECT_EQ(Tag(titled, "XMP:Rating"), "2");
  EXPECT_EQ(pending.Count(), 0u);
  EXPECT_TRUE(fKeeper.kept.empty());
  EXPECT_TRUE(Alerts().empty()) << ::testing::PrintToString(Alerts());
}

// A busy file's write whose question the application has not answered
// when the program quits (its answer comes on the main thread, which is
// quitting): the halt comes while the job waits out of the queue for the
// answer, or as the write is refused and the question is about to be
// asked. Either way the write is kept and lands at the next start.
TEST_F(PendingWriteTest, ABusyWriteWhoseQuestionIsUnansweredAtTheQuitLandsAtTheNextStart) {
  if (!HaveImageTools())
    GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
  for (const bool haltWhileWaiting : {true, false}) {
    SCOPED_TRACE(haltWhileWaiting ? "halted while it waits for the answer" : "halted as it is refused");
    PendingMetadataWrites& pending = PendingMetadataWrites::Get();
    Tarvo::CManualClock clock;
    const std::string photo = Jpeg(haltWhileWaiting ? "waiting.jpg" : "refused.jpg");
    XmpListener unanswered;
    unanswered.answer = [](SetXMPOperator&, int32_t) {};
    auto rate = SetRatingsOperator::Create({{Ready(photo), 4}}, SetRatingsOperator::kRatingAbsolute,
                                           ListenerCallback(&unanswered), 0, false, CString());
    rate->Start();
    gRefuseWrites = true;
    if (!haltWhileWaiting)
      gHaltAfter = 0;
    ManagedJobRef running = MetadataWriteJobManager::GetInstance()->GetNextJob();
    ASSERT_TRUE(running);
    if (haltWhileWaiting) {
      running->Run();
      KelvraCommon::GlobalHaltSignal::fHalted.store(true);
    } else {
      EXPECT_THROW(running->Run(), Tarvo::CAbort);
    }
    pending.EndWatch();
    EXPECT_EQ(KeepQueuedMetadataWrites(), 1u);
    KelvraCommon::GlobalHaltSignal::fHalted.store(false);
    gRefuseWrites = false;
    gHaltAfter = -1;
    pending.Stop();
    rate->Stop();

    pending.Start(&fKeeper, false);
    EXPECT_EQ(SettleAndTry(clock), 1);
    EXPECT_EQ(Tag(photo, "XMP:Rating"), "4");
    EXPECT_EQ(pending.Count(), 0u);
  }
}

} // namespace
} // namespace KelvraCore
