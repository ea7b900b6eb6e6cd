//===- core/fileops/tests/PublishOperatorTests.cpp ----------------===//
//
// Renditions for publishing, from pixels the tests hand in: sizes under a
// limit, turns by orientation or an orientation in XMP, encoded files
// copied as they are, metadata policies, dates and templates (read back
// with exiftool), names of one base, failures, stops, and the options XML.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "common/GlobalHaltSignal.h"
#include "core/fileops/PublishOperator.h"
#include "core/fileops/PublishOperatorTesting.h"
#include "core/fileops/tests/FileOperatorTestSupport.h"
#include "formats/pixels/Pixels.h"
#include "Exiftool.h"

namespace KelvraCore {
namespace {

using namespace fileops_test;
using Tarvo::CString;
using Velmira::Pixels;
using Velmira::PixelsPtr;

/// What the tests' sources hand out.
struct Given {
  unsigned long previewSize = 0;
  // Empty pointers by default, meaning that a source has nothing to offer. A test fills just the
  // kind of pixels it wants the operator to find.
  PixelsPtr preview, fullsize, rendered;
  // The usual EXIF numbering, in which 1 is upright, 3 is turned by 180 degrees and 6 needs a
  // quarter turn.
  int32_t orientation = 1;
  std::string xmp; // the source's packet; empty: no metadata
  // Atomic because the operator works while the test waits on its own thread, and both touch the
  // counters.
  std::atomic<int> previews{0}, fullsizes{0}, renders{0};
  // Called inside render before the pixels are handed out, so a test can hold a run at that point.
  std::function<void()> onRender;
};
// The source functions capture nothing and reach the current test's data through this pointer. It
// is set in SetUp and is null between tests.
Given* gGiven = nullptr;

// Stands in for the real image sources: each function returns what the running test put in Given,
// and the three pixel functions count their calls so that a test can tell which way was taken.
PublishOperator::Sources GivenSources() {
  PublishOperator::Sources s;
  s.previewSize = [] { return gGiven->previewSize; };
  s.preview = [](const KelvraNodeRef&) {
    ++gGiven->previews;
    return gGiven->preview;
  };
  s.fullsize = [](const KelvraNodeRef&) {
    ++gGiven->fullsizes;
    return gGiven->fullsize;
  };
  s.render = [](const KelvraNodeRef&, bool& unknown) {
    // An out parameter, written on every call so that the caller never reads an old value.
    unknown = false;
    ++gGiven->renders;
    if (gGiven->onRender)
      gGiven->onRender();
    return gGiven->rendered;
  };
  s.orientation = [](const KelvraNodeRef&) { return gGiven->orientation; };
  s.metadata = [](const KelvraNodeRef&, SXMPMeta& out) {
    // An empty packet is answered with false, which means no metadata, and is not parsed.
    if (gGiven->xmp.empty())
      return false;
    out.ParseFromBuffer(gGiven->xmp.data(), static_cast<unsigned>(gGiven->xmp.size()));
    return true;
  };
  return s;
}

// Makes a picture in which the second byte grows from left to right and the third from top to
// bottom, so neighbouring areas differ. At width 200, x = 100 gives 100 * 255 / 200 = 127.
PixelsPtr Image(uint32_t width, uint32_t height) {
  PixelsPtr pixels = Pixels::Make(width, height, false, Velmira::kRGB, Pixels::kChunky, false, 4, true);
  uint8_t* base = pixels->Base();
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      // Rows are stepped by rowBytes, since a row may be longer than width * 4, and the offset is
      // widened to 64 bits before multiplying.
      uint8_t* p = base + uint64_t(y) * pixels->rowBytes + uint64_t(x) * 4;
      p[0] = 255;
      p[1] = static_cast<uint8_t>(x * 255 / width);
      p[2] = static_cast<uint8_t>(y * 255 / height);
      p[3] = 128;
    }
  return pixels;
}

// Returns bare values without tag names (-s3) and unconverted (-n), one line for each tag found. A
// missing tag prints nothing, so "" means absent. Line ends at the back are cut off for plain
// comparisons.
std::string Exiftool(const std::string& args, const std::string& path) {
  std::string out =
      kelvra_testing::ShellOutput("exiftool -s3 -n " + args + " '" + path + "'", kelvra_testing::ErrTo::Discard);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
    out.pop_back();
  return out;
}

// Tests that read metadata back skip themselves when this is false.
bool HaveExiftool() { return std::system("exiftool -ver >/dev/null 2>&1") == 0; }

// Puts the test's own pixels and metadata in place of the real sources, and gives each test an
// output folder and a cleared halt flag.
class PublishTest : public FileOperatorTest {
protected:
  void SetUp() override {
    FileOperatorTest::SetUp();
    // Has to be set before an operator can call one of the sources, since they all go through this
    // pointer.
    gGiven = &given;
    SetPublishSourcesForTesting(GivenSources());
    fOut = fRoot + "/out";
    stdfs::create_directories(fOut);
    // The flag is global and a stopped run leaves it set, so it is cleared before and after each
    // test.
    KelvraCommon::GlobalHaltSignal::fHalted.store(false);
  }
  void TearDown() override {
    // The sources are put back before gGiven becomes null, so that none of the test's functions
    // stays installed without data behind it.
    PublishOperator::ResetSources();
    KelvraCommon::GlobalHaltSignal::fHalted.store(false);
    gGiven = nullptr;
    FileOperatorTest::TearDown();
  }
  PublishOptions Options() {
    PublishOptions o;
    o.tempPath = fOut;
    o.imageQuality = 10;
    return o;
  }
  /// Runs a publish of the named files in fSource (made when missing).
  boost::shared_ptr<PublishOperator> Publish(const std::vector<std::string>& names,
                                             const PublishOptions& options) {
    NodeList nodes;
    for (const std::string& name : names) {
      // An existing file is left alone, so a test can prepare its own source or publish the same
      // name twice.
      if (!stdfs::exists(fSource + "/" + name))
        Write(fSource + "/" + name, "source");
      nodes.push_back(Node(fSource + "/" + name));
    }
    OperatorListener<PublishOperator> listener;
    auto op = PublishOperator::Create(nodes, options, ListenerCallback(&listener), 0, true);
    op->Start();
    // The run goes on in the background after Start, so its status is polled.
    while (op->GetProcessingStatus() != kProcessingCompleted)
      std::this_thread::yield();
    // The final message may still be on its way.
    while (true) {
      // The listener is a local variable, so returning before the final message would let that
      // message reach an object that is gone. The lock is taken anew each time round, which lets
      // the callback get in between.
      std::lock_guard<std::mutex> hold(listener.mutex);
      if (listener.finals == 1)
        break;
    }
    return op;
  }
  std::string fOut;
  Given given;
};

// The longer edge becomes 1024 and the other follows in proportion: 2000 * 1024 / 3000 = 682.67,
// cut to 682. The XMP has to state this size and not that of the source.
TEST_F(PublishTest, ALimitFitsTheLongerEdgeAndTheXmpSaysTheSizeWritten) {
  if (!HaveExiftool())
    GTEST_SKIP() << "exiftool is not installed";
  given.rendered = Image(3000, 2000);
  PublishOptions o = Options();
  o.constrainImage = true;
  o.constrainLongestEdgePixels = 1024;
  auto op = Publish({"IMG_1.tif"}, o);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  const std::string out = fOut + "/IMG_1.jpg";
  EXPECT_EQ(Exiftool("-File:ImageWidth -File:ImageHeight", out), "1024\n682");
  // exif:PixelXDimension and exif:PixelYDimension, as exiftool names them.
  EXPECT_EQ(Exiftool("-XMP-exif:ExifImageWidth -XMP-exif:ExifImageHeight", out), "1024\n682");
  EXPECT_EQ(Exiftool("-XMP-xmp:CreatorTool", out), "Tovik Kelvra ZS5");
  ASSERT_EQ(op->GetPreparedFiles().size(), 1u);
  EXPECT_EQ(S(op->GetPreparedFiles()[0].first), fSource + "/IMG_1.tif");
  EXPECT_EQ(S(op->GetPreparedFiles()[0].second), out);
  // A publish that is done stands at one half and not at 1.0; the stopped run further down relies
  // on the same upper bound.
  EXPECT_DOUBLE_EQ(op->GetPercentageComplete(), 0.5);
  EXPECT_EQ(Names(fOut), std::vector<std::string>{"IMG_1.jpg"}) << "no temporary left";
}

// A picture of 200 by 300 with orientation 6 either comes out as 300 by 200 with no orientation in
// XMP, or keeps its shape and says 6. Having both would make a viewer turn it twice.
TEST_F(PublishTest, OrientationSixTurnsThePixelsOrIsKeptInXmp) {
  if (!HaveExiftool())
    GTEST_SKIP() << "exiftool is not installed";
  given.orientation = 6;
  given.xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
              "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
              "xmlns:tiff='http://ns.adobe.com/tiff/1.0/' tiff:Orientation='6' "
              "tiff:Make='Cam'/></rdf:RDF></x:xmpmeta>";
  struct Case {
    bool xmpRotate;
    const char* policy; // "" without inheriting
    const char* size;
    const char* orientation;
  };
  const Case cases[] = {
      {false, "", "300\n200", ""},          {false, "all", "300\n200", ""},
      {false, "nocamera", "300\n200", ""},  {false, "copyright", "300\n200", ""},
      {false, "copyright_contact", "300\n200", ""}, {false, "other", "300\n200", ""},
      {true, "", "200\n300", "6"},          {true, "all", "200\n300", "6"},
  };
  for (const Case& c : cases) {
    // A new buffer for each case, so that a turn made in one cannot reach the next.
    given.rendered = Image(200, 300);
    PublishOptions o = Options();
    o.xmpRotate = c.xmpRotate;
    // An empty policy text means that metadata is not inherited at all.
    o.inheritMetadata = *c.policy != 0;
    o.inheritMetadataOption = c.policy;
    Publish({"P.tif"}, o);
    // Each case reads the same name: a later run replaces the output of an earlier one. Numbers
    // are for clashes within one run.
    const std::string out = fOut + "/P.jpg";
    EXPECT_EQ(Exiftool("-File:ImageWidth -File:ImageHeight", out), c.size) << c.policy;
    EXPECT_EQ(Exiftool("-XMP-tiff:Orientation", out), c.orientation) << c.xmpRotate << c.policy;
    EXPECT_EQ(Exiftool("-XMP-tiff:Make", out), std::string(c.policy) == "all" || std::string(c.policy) == "other" ? "Cam" : "")
        << c.policy;
  }
}

/// The entropy-coded data after the last start of scan.
std::string ScanData(const std::string& jpeg) {
  // FF DA starts a scan. The last one is wanted because an embedded thumbnail earlier in the file
  // can have its own, and coded image data cannot contain the pair, as an FF there is followed by
  // a stuffed zero.
  const std::size_t at = jpeg.rfind("\xFF\xDA");
  return at == std::string::npos ? std::string() : jpeg.substr(at);
}

// Copying the coded data avoids a second loss of quality, so the scan must match byte for byte.
// The metadata in front of it may differ.
TEST_F(PublishTest, AnEncodedFileWithNothingToChangeIsCopiedNotEncodedAgain) {
  // An encoded file of its own, as a cached image is.
  PixelsPtr made = Image(64, 48);
  PublishOptions o = Options();
  // Far from the 12 used later, so encoding again would give other scan data and the comparison
  // would notice.
  o.imageQuality = 3;
  given.rendered = made;
  Publish({"cached.tif"}, o);
  const std::string cached = fRoot + "/cached.jpg";
  // Moved out of the output folder, so the cached file cannot be mistaken for an output.
  stdfs::rename(fOut + "/cached.jpg", cached);
  PixelsPtr backed = Pixels::FromJPEGFile(C(cached), 0);
  ASSERT_TRUE(backed);
  // The path ties the pixels to their encoded file, which is what makes a copy possible.
  ASSERT_FALSE(backed->path.IsEmpty());

  // With no rendered pixels and the counter back at 0, an output can come from the full-size
  // source alone.
  given.rendered.reset();
  given.renders = 0;
  given.fullsize = backed;
  o.imageQuality = 12; // whatever the quality says
  Publish({"IMG_2.tif"}, o);
  const std::string out = Read(fOut + "/IMG_2.jpg");
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(ScanData(out) == ScanData(Read(cached))) << "the image data byte for byte";
  EXPECT_EQ(given.renders.load(), 0);

  // With a turn to make it is decoded and encoded afresh.
  given.orientation = 3;
  // A turn by 180 degrees changes the pixels, so the coded data cannot be taken over.
  Publish({"IMG_3.tif"}, o);
  EXPECT_FALSE(ScanData(Read(fOut + "/IMG_3.jpg")) == ScanData(Read(cached)));
}

TEST_F(PublishTest, PoliciesAndDatesOfTheOutputPacket) {
  if (!HaveExiftool())
    GTEST_SKIP() << "exiftool is not installed";
  given.rendered = Image(40, 30);
  given.xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
              "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
              "xmlns:dc='http://purl.org/dc/elements/1.1/' "
              "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:CreateDate='2008-05-01T10:00:00' "
              "xmp:Rating='4'><dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Beach</rdf:li>"
              "</rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>";
  PublishOptions o = Options();
  o.inheritMetadata = true;
  o.inheritMetadataOption = "copyright";
  Publish({"c.tif"}, o);
  const std::string out = fOut + "/c.jpg";
  // Only what the operator sets itself.
  EXPECT_EQ(Exiftool("-XMP-dc:Title -XMP-xmp:Rating -XMP-xmp:CreateDate", out), "");
  EXPECT_EQ(Exiftool("-XMP-xmp:CreatorTool", out), "Tovik Kelvra ZS5");
  EXPECT_NE(Exiftool("-XMP-xmpMM:DocumentID", out), "");
  // Lists every XMP tag with its group in brackets, so a leftover group is found by a search for
  // "[XMP-dc]" and the like.
  const std::string groups = Exiftool("-XMP:all -G1 -s -a", out);
  for (const char* group : {"XMP-dc", "XMP-tessaline", "XMP-photoshop", "XMP-tiff", "XMP-xmpRights"})
    EXPECT_EQ(groups.find(std::string("[") + group + "]"), std::string::npos) << group << "\n" << groups;

  o.inheritMetadataOption = "other";
  Publish({"k.tif"}, o);
  EXPECT_EQ(Exiftool("-XMP-dc:Title -XMP-xmp:CreateDate", fOut + "/k.jpg"),
            "Beach\n2008:05:01 10:00:00") << "inherited as it is, its creation date kept";

  o.inheritMetadata = false;
  // Split at the semicolon and trimmed, which gives the two subjects "sea" and "sand".
  o.additionalKeywords = "sea; sand";
  Publish({"d.tif"}, o);
  const std::string dates =
      Exiftool("-XMP-xmp:CreateDate -XMP-xmp:ModifyDate -XMP-xmp:MetadataDate", fOut + "/d.jpg");
  const std::size_t first = dates.find('\n');
  // Without a line end there would be no first line to cut out below.
  ASSERT_NE(first, std::string::npos) << dates;
  const std::string create = dates.substr(0, first);
  EXPECT_FALSE(create.empty());
  // With nothing inherited the three dates must be the same moment, so the first line is expected
  // three times.
  EXPECT_EQ(dates, create + "\n" + create + "\n" + create);
  EXPECT_EQ(Exiftool("-XMP-dc:Title", fOut + "/d.jpg"), "") << "nothing inherited";
  // The keywords property is the library's alias of dc:subject.
  EXPECT_EQ(Exiftool("-sep '|' -XMP-dc:Subject", fOut + "/d.jpg"), "sea|sand");
}

// A template adds descriptive data such as the rights, but the rating, label and orientation
// belong to a single picture and must not come from one.
TEST_F(PublishTest, ATemplateIsAppliedWithoutWhatNoRenditionTakesFromOne) {
  if (!HaveExiftool())
    GTEST_SKIP() << "exiftool is not installed";
  const std::string folder = GetMetadataTemplatesFolder();
  // The folder lies below the test's own home, so the templates written here do not touch those of
  // the user.
  ASSERT_EQ(folder, fHome + "/.local/share/Tovik/XMP/Metadata Templates");
  Write(folder + "/Studio.xmp",
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
        "xmlns:dc='http://purl.org/dc/elements/1.1/' xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
        "xmlns:tiff='http://ns.adobe.com/tiff/1.0/' xmp:Rating='5' xmp:Label='Red' "
        "tiff:Orientation='8'><dc:rights><rdf:Alt><rdf:li xml:lang='x-default'>Studio</rdf:li>"
        "</rdf:Alt></dc:rights></rdf:Description></rdf:RDF></x:xmpmeta>");
  given.rendered = Image(40, 30);
  PublishOptions o = Options();
  o.applyMetadataTemplate = true;
  o.metadataTemplateName = "Studio";
  Publish({"t.tif"}, o);
  const std::string out = fOut + "/t.jpg";
  EXPECT_EQ(Exiftool("-XMP-dc:Rights", out), "Studio");
  EXPECT_EQ(Exiftool("-XMP-xmp:Rating -XMP-xmp:Label -XMP-tiff:Orientation", out), "");

  // A name that is not a leaf, or a template over 1 MB, is no template.
  Write(fRoot + "/Outside.xmp", Read(folder + "/Studio.xmp"));
  o.metadataTemplateName = "../../../../../Outside";
  Publish({"u.tif"}, o);
  EXPECT_EQ(Exiftool("-XMP-dc:Rights", fOut + "/u.jpg"), "");
  // 1 << 20 is 1048576 spaces, and the packet in front of them takes the file over the limit.
  Write(folder + "/Big.xmp", Read(folder + "/Studio.xmp") + std::string(1 << 20, ' '));
  o.metadataTemplateName = "Big";
  Publish({"v.tif"}, o);
  EXPECT_EQ(Exiftool("-XMP-dc:Rights", fOut + "/v.jpg"), "");
  // A template that is not accepted costs its metadata, not the rendition.
  EXPECT_TRUE(stdfs::exists(fOut + "/v.jpg"));
}

// A preview of 1024 serves a limit of 1024, but at 1025 it would have to be enlarged, so the
// picture is rendered. The counters show which source was used.
TEST_F(PublishTest, APreviewAsLargeAsTheLimitIsTakenOneSmallerIsNot) {
  given.previewSize = 1024;
  given.preview = Image(1024, 683);
  given.rendered = Image(3000, 2000);
  PublishOptions o = Options();
  o.constrainImage = true;
  o.constrainLongestEdgePixels = 1024;
  Publish({"p.tif"}, o);
  EXPECT_EQ(given.previews.load(), 1);
  EXPECT_EQ(given.renders.load(), 0);
  o.constrainLongestEdgePixels = 1025;
  Publish({"q.tif"}, o);
  // Still 1 from the first run: the preview was not even fetched.
  EXPECT_EQ(given.previews.load(), 1);
  EXPECT_EQ(given.renders.load(), 1);
  o.constrainLongestEdgePixels = 1024;
  o.useFullsizeImage = true;
  Publish({"r.tif"}, o);
  EXPECT_EQ(given.previews.load(), 1) << "never the preview when full size is asked for";
}

// Both sources want a.jpg in the same run; the first in order gets it and the second is numbered.
// The pairs keep the order of the sources.
TEST_F(PublishTest, TwoSourcesOfOneBaseNameGiveTwoOutputs) {
  given.rendered = Image(20, 10);
  auto op = Publish({"a.tif", "a.png"}, Options());
  const auto pairs = op->GetPreparedFiles();
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(S(pairs[0].second), fOut + "/a.jpg");
  EXPECT_EQ(S(pairs[1].second), fOut + "/a (1).jpg");
  EXPECT_EQ(Names(fOut), (std::vector<std::string>{"a (1).jpg", "a.jpg"}));
}

TEST_F(PublishTest, PixelsThatCannotBeLoadedEndTheRunFailedWithThePairsSoFar) {
  given.rendered = Image(20, 10);
  PublishOptions o = Options();
  Publish({"first.tif"}, o);
  // A buffer backed by a file that is gone.
  PixelsPtr gone = Pixels::Make(Image(20, 10), C(fRoot + "/gone.jpg"));
  ASSERT_TRUE(gone);
  gone->path = C(fRoot + "/gone.jpg");
  given.rendered = gone;
  // The limit is half the width of 20, so the pixels have to be resized and therefore loaded,
  // which the missing file prevents.
  o.constrainImage = true;
  o.constrainLongestEdgePixels = 10;
  NodeList nodes{Node(fSource + "/first.tif")};
  Write(fSource + "/second.tif", "x");
  nodes.push_back(Node(fSource + "/second.tif"));
  // Runs without a listener, so there is no final message to wait for and the status alone tells
  // the end.
  auto op = PublishOperator::Create(nodes, o, CallbackRef(), 0, true);
  op->Start();
  while (op->GetProcessingStatus() != kProcessingCompleted)
    std::this_thread::yield();
  EXPECT_EQ(op->GetOperationStatus(), kOperationFailed);
  // Both sources draw on the same lost file, so already the first one fails and no pair has been
  // made.
  EXPECT_TRUE(op->GetPreparedFiles().empty());
}

TEST_F(PublishTest, AFolderThatIsNotOursEndsFailedAndNoNodesEndAtOnce) {
  given.rendered = Image(20, 10);
  PublishOptions o = Options();
  o.tempPath = fRoot + "/link";
  // The link leads to a folder that would do by itself, so the refusal is due to the link, and
  // nothing may be written through it.
  stdfs::create_directory_symlink(fOut, o.tempPath);
  auto op = Publish({"a.tif"}, o);
  EXPECT_EQ(op->GetOperationStatus(), kOperationFailed);
  EXPECT_TRUE(Names(fOut).empty());
  // A missing folder is a failure too.
  o.tempPath = fRoot + "/missing";
  EXPECT_EQ(Publish({"a.tif"}, o)->GetOperationStatus(), kOperationFailed);
  auto none = Publish({}, o);
  EXPECT_EQ(none->GetOperationStatus(), kOperationSucceeded) << "the folder is not checked";
  EXPECT_TRUE(none->GetPreparedFiles().empty());
}

TEST_F(PublishTest, AStopListsTheRestWithoutWorkAndEndsSucceeded) {
  given.rendered = Image(20, 10);
  boost::shared_ptr<PublishOperator> running;
  std::atomic<bool> stopped{false};
  // Joined at the end: the stop goes on after the halt the run waits for.
  std::thread stopper;
  given.onRender = [&] {
    // exchange lets just the first render start the thread. The lambda holds its own shared
    // pointer, which keeps the operator alive for as long as Stop is at work.
    if (!stopped.exchange(true))
      stopper = std::thread([op = running] { op->Stop(); });
    // Holds the render until the halt is visible, so the stop is certain to fall within the first
    // file and does not depend on timing.
    while (!KelvraCommon::GlobalHaltSignal::fHalted.load())
      std::this_thread::yield();
  };
  NodeList nodes;
  for (const char* name : {"1.tif", "2.tif", "3.tif"}) {
    Write(fSource + "/" + name, "x");
    nodes.push_back(Node(fSource + "/" + name));
  }
  // Assigned before Start, because onRender reads running from within the run.
  running = PublishOperator::Create(nodes, Options(), CallbackRef(), 0, true);
  running->Start();
  while (running->GetProcessingStatus() != kProcessingCompleted)
    std::this_thread::yield();
  EXPECT_EQ(running->GetOperationStatus(), kOperationSucceeded);
  // All three sources are listed, although no output was written for them.
  EXPECT_EQ(running->GetPreparedFiles().size(), 3u);
  EXPECT_TRUE(Names(fOut).empty()) << "no file written once stopped";
  EXPECT_LE(running->GetPercentageComplete(), 0.5);
  EXPECT_TRUE(KelvraCommon::GlobalHaltSignal::fHalted.load());
  // The second and third source are passed over without asking for pixels.
  EXPECT_EQ(given.renders.load(), 1);
  // A thread that is still joinable when destroyed ends the program, and one that was not started
  // cannot be joined.
  if (stopper.joinable())
    stopper.join();
}

// Options are found by element name at any depth: constrainImage lies one level deeper than its
// neighbours. Truth values ignore case, so TRUE and True both count.
TEST(PublishOptionsXml, ElementsAtAnyDepthWithTheirTypes) {
  const PublishOptions o = ParsePublishOptions(
      "<job><options><tempPath>/tmp/x</tempPath><inheritMetadata>TRUE</inheritMetadata>"
      "<inheritMetadataOption>nocamera</inheritMetadataOption><deep><constrainImage>true"
      "</constrainImage></deep><constrainLongestEdgePixels>1024</constrainLongestEdgePixels>"
      "<imageQuality>8</imageQuality><useFullsizeImage>yes</useFullsizeImage>"
      "<additionalKeywords>a, b</additionalKeywords><xmpRotate>True</xmpRotate>"
      "<resampleMethod>bi<b/>cubic</resampleMethod></options></job>");
  EXPECT_EQ(o.tempPath, "/tmp/x");
  EXPECT_TRUE(o.inheritMetadata);
  EXPECT_EQ(o.inheritMetadataOption, "nocamera");
  EXPECT_TRUE(o.constrainImage);
  EXPECT_EQ(o.constrainLongestEdgePixels, 1024u);
  EXPECT_EQ(o.imageQuality, 8);
  EXPECT_FALSE(o.useFullsizeImage) << "only \"true\" is true";
  EXPECT_EQ(o.additionalKeywords, "a, b");
  EXPECT_TRUE(o.xmpRotate);
  EXPECT_EQ(o.resampleMethod, "") << "an element that is no option stops the gathering";
  EXPECT_FALSE(o.applyMetadataTemplate);
  // Declares an entity that refers to a local file. Its text must not turn up in the option, which
  // stays empty.
  const PublishOptions entity = ParsePublishOptions(
      "<!DOCTYPE x [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><x><tempPath>&e;</tempPath></x>");
  EXPECT_EQ(entity.tempPath, "") << "no outside entity is read";
}

// Two inputs are refused outright, one that is not XML and one a single byte over the limit of
// 1048576. A valid packet is accepted and then stripped.
TEST(MetadataTemplateReader, RefusesWhatIsNoPacketAndStripsWhatNoRenditionTakes) {
  SXMPMeta out;
  EXPECT_FALSE(ReadMetadataTemplate("not xml <", out));
  EXPECT_FALSE(ReadMetadataTemplate(std::string((1 << 20) + 1, ' '), out));
  ASSERT_TRUE(ReadMetadataTemplate(
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
      "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:exif='http://ns.adobe.com/exif/1.0/' "
      "xmlns:crs='http://ns.adobe.com/camera-raw-settings/1.0/' crs:Exposure='+1' "
      "xmp:Rating='3' exif:PixelXDimension='9' xmp:Nickname='kept'/></rdf:RDF></x:xmpmeta>",
      out));
  // Shares its namespace with the removed Rating, so the stripping goes by property there and does
  // not clear the namespace.
  EXPECT_TRUE(out.DoesPropertyExist(kXMP_NS_XMP, "Nickname"));
  EXPECT_FALSE(out.DoesPropertyExist(kXMP_NS_XMP, "Rating"));
  EXPECT_FALSE(out.DoesPropertyExist(kXMP_NS_EXIF, "PixelXDimension"));
  EXPECT_FALSE(out.DoesPropertyExist(kXMP_NS_CameraRaw, "Exposure"));
}

} // namespace
} // namespace KelvraCore
