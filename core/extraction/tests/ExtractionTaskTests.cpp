//===- core/extraction/tests/ExtractionTaskTests.cpp ----------------------===//
//
// The metadata, thumbnail, preview and full-size tasks on real JPEG files
// made with cjpeg (and tagged with exiftool where a test needs XMP), and on
// a small multi-page handler, over a fake model.
//
//===----------------------------------------------------------------------===//
#include "core/extraction/NewExtractor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <boost/make_shared.hpp>

#include "core/extraction/tests/ExtractionTestSupport.h"
#include "core/extensions/CorePreferences.h"
#include "core/metadata/CameraValues.h"
#include "core/metadata/CreationDate.h"
#include "core/services/CoreSettings.h"
#include "formats/handlers/FBJPEGFormat.h"
#include "formats/handlers/threed/FB3DFormat.h"
#include "formats/handlers/threed/Render3DClient.h"
#include "framework/support/CException.h"

using namespace KelvraCore;
using KelvraTest::FakeModel;

namespace {

// The function-local static makes the folder once per process, on the first call. With -p, a
// folder left by an earlier run is no error.
std::string Folder() {
  static const std::string folder = [] {
    std::string path = ::testing::TempDir() + "kelvra-extraction-tasks";
    std::system(("mkdir -p '" + path + "'").c_str());
    return path;
  }();
  return folder;
}

/// A JPEG of width x height made by cjpeg from a gradient; empty when the
/// tool is missing.
std::string MakeJPEG(const std::string& name, int width, int height) {
  // The name alone decides the path, so tests that pass the same name would write over each
  // other's files. Each test here uses its own.
  const std::string ppm = Folder() + "/" + name + ".ppm";
  const std::string jpg = Folder() + "/" + name + ".jpg";
  {
    // The inner block ends the stream's life before cjpeg starts. Without it the last buffered
    // rows might not be in the file yet.
    std::ofstream out(ppm, std::ios::binary);
    // P6 is the binary PPM form with three bytes per pixel at a maximum of 255, which is why a row
    // is width * 3 bytes long.
    out << "P6\n" << width << " " << height << "\n255\n";
    std::string row(static_cast<std::size_t>(width) * 3, '\0');
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Dividing by width keeps the value below 255, so it fits a byte: at width 64 the last
        // column gives 63 * 255 / 64 = 251.
        row[x * 3] = static_cast<char>(x * 255 / width);
        row[x * 3 + 1] = static_cast<char>(y * 255 / height);
        row[x * 3 + 2] = 96;
      }
      out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
  }
  // The shell creates the .jpg for the redirection even when cjpeg cannot run, so only the exit
  // status tells whether there is an image.
  const int rc =
      std::system(("cjpeg -quality 80 '" + ppm + "' > '" + jpg + "' 2>/dev/null").c_str());
  std::remove(ppm.c_str());
  return rc == 0 ? jpg : std::string();
}

// Appends by the count fread returns, so zero bytes in the output survive. A count of 0 ends the
// loop.
std::string ReadAll(FILE* pipe) {
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    text.append(buffer, n);
  return text;
}

/// A handler of several pages that records the page it is asked for.
class PagesFormat : public Velmira::FBFileFormat {
public:
  Tarvo::CString GetName() const override { return Tarvo::CString("Pages"); }
  bool CanGenerateDraftThumbnail() override { return false; }
  // This and ReadFile answer with empty pixels, so an image from this handler can only have come
  // through RenderPage.
  Velmira::PixelsPtr ReadDraftThumbnail(const ZFileSpec&, Velmira::ThumbnailMetaInfo&) override {
    return Velmira::PixelsPtr();
  }
  Velmira::PixelsPtr ReadFile(const ZFileSpec&, long, Velmira::ThumbnailMetaInfo&) override {
    return Velmira::PixelsPtr();
  }
  bool CanHandleMultiplePages() override { return true; }
  // Keeps page and size exactly as the job passed them, and answers with the same 40 by 30 image
  // whatever was asked.
  Velmira::PixelsPtr RenderPage(const ZFileSpec&, long page, long size) override {
    askedPage = page;
    askedSize = size;
    return Velmira::Pixels::Make(40, 30, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 3,
                                 true);
  }
  // Stays 0 until RenderPage is called. The job passes pages counted from 1, so 0 cannot be
  // mistaken for a real request.
  long askedPage = 0;
  long askedSize = 0;
};

/// A handler whose draft is a fixed size, of a 3000 by 2000 image.
class DraftFormat : public PagesFormat {
public:
  DraftFormat(uint32_t width, uint32_t height) : fWidth(width), fHeight(height) {}
  // Turns the base's answer round, so that the draft option leads to ReadDraftThumbnail, while the
  // page route is closed below.
  bool CanGenerateDraftThumbnail() override { return true; }
  bool CanHandleMultiplePages() override { return false; }
  Velmira::PixelsPtr ReadDraftThumbnail(const ZFileSpec&,
                                        Velmira::ThumbnailMetaInfo& info) override {
    // The size in the record differs from that of the pixels returned. A test can thus tell
    // whether the model was given the image's size (3000) or the draft's (say 1600).
    info.imageWidth = 3000;
    info.imageHeight = 2000;
    return Velmira::Pixels::Make(fWidth, fHeight, false, Velmira::kRGB, Velmira::Pixels::kChunky,
                                 false, 3, true);
  }

private:
  uint32_t fWidth, fHeight;
};

std::atomic<int> gStartMessages{0};
// Takes the place of the application's message callback. It counts the start request and starts
// nothing, so the library stays unavailable; other kinds go uncounted.
void CountMessage(int32_t kind, const boost::shared_ptr<MessageData>&) {
  if (kind == kAppMessageStartMediaLibrary)
    ++gStartMessages;
}
// Serves as both library hooks, which are plain function pointers without arguments.
bool Never() { return false; }

class ExtractionTaskTest : public ::testing::Test {
protected:
  // Hands over the fixture's own manager, so requests are queued where the test can count them and
  // not in the controller's manager.
  NewExtractorRef Job(const boost::shared_ptr<FakeModel>& model) {
    return NewExtractorRef(new NewExtractor(model, &fManager));
  }
  Velmira::FBFileFormat* JPEG() { return Velmira::FBJPEGFormat::Instance().get(); }
  // Googletest builds a new fixture for each test, so queue counts start afresh. Jobs keep a bare
  // pointer to the manager, which outlives them as a member while they are locals of the test
  // body.
  NewExtractionManager fManager{nullptr};
};

} // namespace

// Covers a file with neither XMP nor EXIF camera values: the quick metadata is then stored
// directly as values, not derived from a metadata object.
TEST_F(ExtractionTaskTest, AJPEGWithoutXMPStoresEmptyMetadataAndTheLabelsFileValues) {
  const std::string file = MakeJPEG("plain", 64, 48);
  ASSERT_FALSE(file.empty());
  auto model = boost::make_shared<FakeModel>(file.c_str(), JPEG());
  model->fileLabel = Tarvo::CString("Red");
  model->fileRating = 4;
  // The null handler makes the job ask the model, which answers with the JPEG handler it was built
  // with.
  Job(model)->ExtractMetadataForNode(nullptr);
  EXPECT_EQ(model->metadataStores.load(), 1);
  // Once its XMP was read, the model may let a sidecar take the file's XMP.
  EXPECT_EQ(model->sidecarEnables.load(), 1);
  ASSERT_TRUE(model->metadata);
  // Compares with a default-made Metadata: the model must get an object that is empty, not a null
  // pointer.
  EXPECT_EQ(model->metadata->SerializeToString().UTF8String(),
            Metadata().SerializeToString().UTF8String());
  ASSERT_EQ(model->quickStores.load(), 1);
  // The size stays 0 although the image is 64 by 48. This task takes no size from the JPEG frame;
  // the thumbnail task reports that through UpdateQuickMetadata.
  EXPECT_EQ(model->quick.width, 0);
  EXPECT_EQ(model->quick.height, 0);
  EXPECT_EQ(model->quick.rating, 4);
  EXPECT_EQ(model->quick.label.UTF8String(), "Red");
  // No digest was passed, and the fake writes "0" for an empty suffix, giving "100:0".
  EXPECT_EQ(model->quick.cookie.UTF8String(), "100:0");
  EXPECT_EQ(model->quickFromMetadata.load(), 0);
}

TEST_F(ExtractionTaskTest, ATaggedJPEGStoresThePacketExiftoolReads) {
  const std::string file = MakeJPEG("tagged", 64, 48);
  ASSERT_FALSE(file.empty());
  const std::string tag = "exiftool -q -overwrite_original -XMP-dc:Title=Harbour -XMP-xmp:Rating=3 "
                          "-XMP-xmp:Label=Green -XMP-dc:Subject=boat -XMP-dc:Subject=sea '" +
                          file + "'";
  ASSERT_EQ(std::system(tag.c_str()), 0);
  // The expected packet comes from exiftool and not from the project's own reader, so the two
  // readings are independent.
  FILE* pipe = popen(("exiftool -xmp -b '" + file + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  const std::string packet = ReadAll(pipe);
  pclose(pipe);
  ASSERT_FALSE(packet.empty());

  auto model = boost::make_shared<FakeModel>(file.c_str(), JPEG());
  Job(model)->ExtractMetadataForNode(nullptr);
  ASSERT_TRUE(model->metadata);
  // Both sides go through Metadata's parser and serializer, so the check compares properties and
  // not the padding or layout of the packet in the file.
  Metadata expected(packet.data(), packet.size());
  EXPECT_EQ(model->metadata->SerializeToString().UTF8String(),
            expected.SerializeToString().UTF8String());
  // dc:title is an array of language alternatives in XMP, so the text is in its first item,
  // "title[1]".
  EXPECT_EQ(model->metadata->GetProperty(kXMP_NS_DC, "title[1]").UTF8String(), "Harbour");
  // With XMP of its own, the file's quick metadata is derived from the metadata object, and the
  // direct store of the labels path is not used.
  EXPECT_EQ(model->quickFromMetadata.load(), 1);
  EXPECT_EQ(model->quickStores.load(), 0);
}

/// A camera's JPEG: its EXIF holds the date taken, the orientation and the
/// pixel size; exiftool arguments may add XMP of its own.
std::string MakeCameraJPEG(const std::string& name, const std::string& moreTags = "") {
  const std::string file = MakeJPEG(name, 400, 300);
  if (file.empty())
    return file;
  // The # after Orientation makes exiftool take 6 as the raw number instead of a printed name. The
  // date argument has its own quotes because it contains a space.
  const std::string tag = "exiftool -q -overwrite_original -EXIF:Make=Kamerawerk "
                          "'-EXIF:DateTimeOriginal=2024:05:17 10:42:07' -EXIF:Orientation#=6 "
                          "-EXIF:ExifImageWidth=400 -EXIF:ExifImageHeight=300 -EXIF:ISO=200 " +
                          moreTags + " '" + file + "'";
  // A failed exiftool gives the same empty answer as a missing cjpeg, so callers need only one
  // check.
  return std::system(tag.c_str()) == 0 ? file : std::string();
}

// Without XMP of its own, the camera values fill the metadata and the label
// and rating come from the folder's labels-and-ratings file.
TEST_F(ExtractionTaskTest, ACameraJPEGsEXIFGivesItsDateOrientationAndSize) {
  const std::string file = MakeCameraJPEG("camera");
  ASSERT_FALSE(file.empty());

  auto model = boost::make_shared<FakeModel>(file.c_str(), JPEG());
  model->fileLabel = Tarvo::CString("Red");
  model->fileRating = 4;
  NewExtractorRef job = Job(model);
  job->ExtractMetadataForNode(nullptr);
  ASSERT_TRUE(model->metadata);
  // Once camera values exist, the job derives the quick metadata from a metadata object, even
  // though the label and rating come from the labels file.
  EXPECT_EQ(model->quickFromMetadata.load(), 1);
  EXPECT_EQ(model->quickStores.load(), 0);
  ASSERT_TRUE(model->quickSource);
  // The object passed as source carries Red and 4, while the checks below find neither in the
  // stored metadata. The job must therefore add them to a separate object, or the folder's values
  // would look like the file's own.
  EXPECT_EQ(model->quickSource->GetProperty(kXMP_NS_XMP, "Label").UTF8String(), "Red");
  EXPECT_EQ(model->quickSource->GetProperty(kXMP_NS_XMP, "Rating").UTF8String(), "4");
  EXPECT_EQ(GetOrientationFromMetadata(model->quickSource), 6);
  // The file's metadata itself gets neither.
  EXPECT_TRUE(model->metadata->GetProperty(kXMP_NS_XMP, "Label").IsEmpty());
  EXPECT_TRUE(model->metadata->GetProperty(kXMP_NS_XMP, "Rating").IsEmpty());
  EXPECT_EQ(GetOrientationFromMetadata(model->metadata), 6);
  XMP_DateTime date{};
  // The node is null here and for the pixel size, so the metadata has to supply both answers by
  // itself.
  ASSERT_TRUE(GetBestCreationDate(boost::shared_ptr<KelvraNode>(), model->metadata, date));
  EXPECT_EQ(date.year, 2024);
  EXPECT_EQ(date.month, 5);
  EXPECT_EQ(date.day, 17);
  EXPECT_EQ(date.hour, 10);
  EXPECT_EQ(date.minute, 42);
  EXPECT_EQ(date.second, 7);
  int32_t width = 0, height = 0;
  ASSERT_TRUE(GetPixelDimensions(boost::shared_ptr<KelvraNode>(), model->metadata, width, height));
  EXPECT_EQ(width, 300); // turned upright by orientation 6
  EXPECT_EQ(height, 400);
  EXPECT_EQ(model->metadata->GetProperty(kXMP_NS_TIFF, "Make").UTF8String(), "Kamerawerk");

  // The draft reading gives the model the image's own size and orientation,
  // and the labels file's values again.
  model->needsThumbnail = true;
  // Changing the rating from 4 to 2 between the runs shows that the thumbnail task asks for the
  // labels again and does not reuse the first answer.
  model->fileRating = 2;
  job->SetThumbnailOptions(NewExtractor::kDraftThumbnail);
  job->ExtractThumbnail();
  EXPECT_TRUE(model->thumbnail);
  // This is the size as stored, 400 by 300, with the orientation beside it. The metadata query
  // above gave 300 by 400 because it had already applied the turn.
  EXPECT_EQ(model->updatedWidth, 400);
  EXPECT_EQ(model->updatedHeight, 300);
  EXPECT_EQ(model->updatedOrientation, 6);
  EXPECT_EQ(model->quickFromMetadata.load(), 2);
  EXPECT_EQ(model->quickSource->GetProperty(kXMP_NS_XMP, "Rating").UTF8String(), "2");
}

// A camera JPEG with XMP of its own takes its label and rating from it,
// whatever the labels-and-ratings file holds, or none when it has none.
TEST_F(ExtractionTaskTest, ACameraJPEGsOwnXMPOutranksTheLabelsFile) {
  // The second case matters most: its XMP has a title but no label or rating. The expected result
  // is then empty values, not Red and 4 from the labels file.
  const struct {
    const char* name;
    std::string tags, label, rating;
  } cases[] = {
      {"camera-rated", "-XMP-xmp:Rating=1 -XMP-xmp:Label=Green", "Green", "1"},
      {"camera-titled", "-XMP-dc:Title=Harbour", "", ""},
  };
  for (const auto& c : cases) {
    const std::string file = MakeCameraJPEG(c.name, c.tags);
    ASSERT_FALSE(file.empty()) << c.name;
    auto model = boost::make_shared<FakeModel>(file.c_str(), JPEG());
    model->fileLabel = Tarvo::CString("Red");
    model->fileRating = 4;
    Job(model)->ExtractMetadataForNode(nullptr);
    EXPECT_EQ(model->quickStores.load(), 0) << c.name;
    ASSERT_EQ(model->quickFromMetadata.load(), 1) << c.name;
    // Compares pointers: the source must be the very object stored as metadata, not a copy with
    // labels added as for a file without XMP.
    EXPECT_EQ(model->quickSource, model->metadata) << c.name;
    EXPECT_EQ(model->metadata->GetProperty(kXMP_NS_XMP, "Label").UTF8String(), c.label) << c.name;
    EXPECT_EQ(model->metadata->GetProperty(kXMP_NS_XMP, "Rating").UTF8String(), c.rating)
        << c.name;
    // The EXIF orientation still reaches the metadata when the file has its own XMP; only label
    // and rating change their source.
    EXPECT_EQ(GetOrientationFromMetadata(model->metadata), 6) << c.name;
  }
}

// Given no handler, the fake answers with the null format object, as for a folder.
TEST_F(ExtractionTaskTest, ItemsWithoutAHandlerStoreEmptyResults) {
  auto model = boost::make_shared<FakeModel>(Folder().c_str());
  NewExtractorRef job = Job(model);
  // 5 is the draft bit (1) plus the metadata bit (4). Both must be cleared at the end, though no
  // image was made.
  job->SetThumbnailOptions(5);
  job->ExtractThumbnail();
  EXPECT_EQ(job->GetThumbnailOptions(), 0u);
  job->ExtractMetadataForNode(nullptr);
  // One call comes from the thumbnail task and one from the metadata task.
  EXPECT_EQ(model->emptyExtractions.load(), 2);
  job->SetFullsizePage(0);
  job->ExtractFullsize();
  // The store is expected even without an image: the count proves the task reported a result, and
  // the empty pixels say there is none.
  EXPECT_EQ(model->fullsizes.load(), 1);
  EXPECT_FALSE(model->fullsize);
}

TEST_F(ExtractionTaskTest, TheMediaLibraryGateAsksOnceAndGivesUpSilently) {
  const std::string file = MakeJPEG("movie", 16, 16);
  ASSERT_FALSE(file.empty());
  // The library is neither available nor asked for yet, which is the state in which the gate sends
  // its start message.
  ExtractionHooks hooks;
  hooks.isQuickTimeAvailable = &Never;
  hooks.wasQuickTimeStartAttempted = &Never;
  // Shortens the wait after the message from the default 1000 ms, since the library never comes up
  // here.
  hooks.quickTimeWaitMs = 20;
  SetExtractionHooks(hooks);
  // The callback is shared by the whole process, so it is saved now and put back before the
  // checks; the hooks are reset likewise.
  AppMessageCallback saved = *GetAppMessageCallback();
  *GetAppMessageCallback() = &CountMessage;
  gStartMessages = 0;
  auto model =
      boost::make_shared<FakeModel>(file.c_str(), Velmira::FBUnknownFileFormat::Instance().get());
  // Catching the abort inside the test lets the restoring lines below run whether or not it was
  // thrown.
  try {
    Job(model)->ExtractMetadataForNode(nullptr);
    ADD_FAILURE() << "no abort";
  } catch (const Tarvo::CAbort& abort) {
    EXPECT_TRUE(abort.IsSilent());
  }
  *GetAppMessageCallback() = saved;
  ResetExtractionHooks();
  EXPECT_EQ(gStartMessages.load(), 1);
  // The abort must leave before anything is stored, or the node would keep an empty result instead
  // of being tried again.
  EXPECT_EQ(model->metadataStores.load(), 0);
  EXPECT_EQ(model->quickStores.load(), 0);
}

TEST_F(ExtractionTaskTest, ALargeDraftAlsoServesAsThePreview) {
  struct Case {
    uint32_t width, height;
    bool preview;
  } cases[] = {{1600, 1067, true}, {160, 120, false}};
  // The 1600-wide draft is reduced to a 256-pixel thumbnail and also kept as a preview at its full
  // 1600. The 160-wide one is not enlarged and makes no preview.
  for (const Case& c : cases) {
    // The model keeps a bare pointer to the handler, so draft is declared first and destroyed last
    // in each round.
    DraftFormat draft(c.width, c.height);
    auto model = boost::make_shared<FakeModel>(Folder().c_str(), &draft);
    // Good metadata keeps the metadata task out of the way; the check for 0 metadata stores below
    // relies on it.
    model->metadataGood = true;
    NewExtractorRef job = Job(model);
    job->SetThumbnailOptions(NewExtractor::kDraftThumbnail);
    job->ExtractThumbnail();
    ASSERT_EQ(model->thumbnails.load(), 1) << c.width;
    ASSERT_TRUE(model->thumbnail) << c.width;
    EXPECT_FALSE(model->thumbnailHighQuality);
    EXPECT_EQ(std::max(model->thumbnail->width, model->thumbnail->height), c.preview ? 256u : 160u)
        << c.width;
    ASSERT_EQ(model->previews.load(), c.preview ? 1 : 0) << c.width;
    if (c.preview) {
      // A preview taken from a draft is marked as not high quality, like the thumbnail made from
      // it.
      EXPECT_FALSE(model->storedPreviewHighQuality);
      EXPECT_EQ(model->preview->width, 1600u);
    }
    // The draft's record carried the image size.
    EXPECT_EQ(model->updatedWidth, 3000);
    EXPECT_EQ(model->metadataStores.load(), 0);
    EXPECT_EQ(job->GetThumbnailOptions(), 0u);
  }
}

TEST_F(ExtractionTaskTest, AJPEGsImageSizeIsItsFramesNotItsBlockGrids) {
  // cjpeg's 4:2:0 frames that are not whole 16 x 16 MCUs; the larger one is
  // decoded one pixel per block whichever thumbnail is asked for.
  struct Case {
    uint16_t width, height;
  };
  // Rounded up to whole 16-pixel MCUs, 1001 by 667 would be 1008 by 672, and 4001 by 2667 would be
  // 4016 by 2672. A size worked out from decoded blocks would therefore fail the checks.
  for (const Case c : {Case{1001, 667}, Case{4001, 2667}}) {
    const std::string file = MakeJPEG("frame-" + std::to_string(c.width), c.width, c.height);
    if (file.empty())
      GTEST_SKIP() << "cjpeg is not installed";
    for (const uint32_t option :
         {uint32_t(NewExtractor::kDraftThumbnail), uint32_t(NewExtractor::kHighQualityThumbnail)}) {
      SCOPED_TRACE(std::to_string(c.width) + " option " + std::to_string(option));
      // A new model per option keeps the counters at 0, so one update proves that this option
      // alone reported the size.
      auto model = boost::make_shared<FakeModel>(file.c_str(), JPEG());
      model->metadataGood = true;
      NewExtractorRef job = Job(model);
      job->SetThumbnailOptions(option);
      job->ExtractThumbnail();
      EXPECT_EQ(model->quickUpdates.load(), 1);
      EXPECT_EQ(model->updatedWidth, c.width);
      EXPECT_EQ(model->updatedHeight, c.height);
    }
  }
}

TEST_F(ExtractionTaskTest, MetadataOptionAloneOnGoodMetadataReadsNothing) {
  auto model = boost::make_shared<FakeModel>(Folder().c_str(), JPEG());
  model->metadataGood = true;
  NewExtractorRef job = Job(model);
  job->SetThumbnailOptions(NewExtractor::kThumbnailMetadata);
  job->ExtractThumbnail();
  // Counters never go below 0, so a sum of 0 proves that none of the five kinds of store took
  // place.
  EXPECT_EQ(model->thumbnails.load() + model->previews.load() + model->metadataStores.load() +
                model->quickStores.load() + model->quickUpdates.load(),
            0);
  // The option is used up even when there was nothing to do.
  EXPECT_EQ(job->GetThumbnailOptions(), 0u);
}

TEST_F(ExtractionTaskTest, APreviewPageGoesToTheHandlerFromOneAndSettlesTheFormatTask) {
  PagesFormat pages;
  auto model = boost::make_shared<FakeModel>(Folder().c_str(), &pages);
  NewExtractorRef job = Job(model);
  job->RequestFormat(1);
  job->RequestPreview(NewExtractor::kQuickPreview, 1, 3);
  // The request named the quick preview (1) for page 3, yet the job now holds the rendered option
  // (2).
  EXPECT_EQ(job->GetPreviewOptions(), 2u);
  EXPECT_EQ(fManager.GetQueueCount(kFormatTaskIndex), 1);
  // Called directly on the test's thread, without Run, so the format request queued above can only
  // be settled by the preview task itself.
  job->ExtractPreview();
  // Jobs count pages from 0 and the handler from 1, so page 3 is asked for as 4, while the store
  // below keeps 3.
  EXPECT_EQ(pages.askedPage, 4);
  EXPECT_EQ(model->previews.load(), 1);
  EXPECT_EQ(model->previewPage, 3);
  EXPECT_TRUE(model->storedPreviewHighQuality);
  EXPECT_EQ(fManager.GetQueueCount(kFormatTaskIndex), 0);
  // The format task counts as done, not merely withdrawn from the queue.
  EXPECT_TRUE(job->GetDoneTasks() & kFormatTaskBit);
  EXPECT_EQ(job->GetPreviewOptions(), 0u);

  // Full size of a page, with the format requested again.
  job->RequestFormat(0);
  // Sets the page directly instead of through RequestFullsize; page 1 reaches the handler as 2.
  job->SetFullsizePage(1);
  job->ExtractFullsize();
  EXPECT_EQ(pages.askedPage, 2);
  EXPECT_EQ(pages.askedSize, -1);
  EXPECT_EQ(model->fullsizePage, 1);
  EXPECT_EQ(fManager.GetQueueCount(kFormatTaskIndex), 0);
}

TEST_F(ExtractionTaskTest, AGoodHighQualityPreviewIsNotMadeAgain) {
  auto model = boost::make_shared<FakeModel>(Folder().c_str(), JPEG());
  // Both flags are needed for the early return tested here: a preview that is good and also high
  // quality.
  model->previewGood = true;
  model->previewHighQuality = true;
  model->cachedPreview = Velmira::Pixels::Make(800, 600, false, Velmira::kRGB,
                                               Velmira::Pixels::kChunky, false, 3, true);
  NewExtractorRef job = Job(model);
  job->SetPreviewOptions(NewExtractor::kRenderedPreview);
  job->ExtractPreview();
  EXPECT_EQ(model->previews.load(), 0);
  // The option bit is still set, unlike after a preview that was made: the task returned before
  // the point where it clears its options.
  EXPECT_EQ(job->GetPreviewOptions(), 2u);
  // A high-quality thumbnail reuses it without rendering.
  model->metadataGood = true;
  job->SetThumbnailOptions(NewExtractor::kHighQualityThumbnail);
  job->ExtractThumbnail();
  ASSERT_TRUE(model->thumbnail);
  // The cached 800 by 600 preview is scaled down until its longer side is 256.
  EXPECT_EQ(model->thumbnail->width, 256u);
  EXPECT_TRUE(model->thumbnailHighQuality);
  EXPECT_EQ(model->previews.load(), 0);
}

TEST_F(ExtractionTaskTest, ARawReadingsRecordGivesMetadataAndQuickMetadata) {
  auto model = boost::make_shared<FakeModel>(Folder().c_str());
  Velmira::ThumbnailMetaInfo info;
  info.xmp.SetProperty(kXMP_NS_TIFF, "XResolution", "300/1");
  info.xmp.SetProperty(kXMP_NS_TIFF, "YResolution", "300/1");
  info.xmp.AppendArrayItem(kXMP_NS_TIFF, "BitsPerSample", kXMP_PropArrayIsOrdered, "16");
  info.metadataState = 2;
  info.imageWidth = 6000;
  info.imageHeight = 4000;
  info.orientation = 8;
  // rawValue ends up as the rating and rawText as the label, as the checks below show.
  info.rawValue = 2;
  info.rawText = Tarvo::CString("Blue");
  info.rawFlagA = true; // raw settings
  // This digest becomes the cookie's suffix, so the stored values are tied to it: "100:D1" and not
  // "100:0".
  info.rawDigestB = Tarvo::CString("D1");
  Job(model)->StoreRawMetaInfo(info);
  ASSERT_TRUE(model->metadata);
  EXPECT_EQ(model->metadata->GetProperty(kXMP_NS_TIFF, "XResolution").UTF8String(), "300/1");
  ASSERT_EQ(model->quickStores.load(), 1);
  const QuickMetadataValues& q = model->quick;
  EXPECT_EQ(q.width, 6000);
  EXPECT_EQ(q.orientation, 8);
  EXPECT_EQ(q.rating, 2);
  EXPECT_EQ(q.label.UTF8String(), "Blue");
  EXPECT_TRUE(q.hasRawSettings);
  // Only rawFlagA was set, so raw settings must not be taken to imply a crop.
  EXPECT_FALSE(q.hasCrop);
  ASSERT_TRUE(q.hasExtra);
  // The bit depth comes from the item of the BitsPerSample array, and the resolution from the
  // fraction "300/1", stored as the number 300.
  EXPECT_EQ(q.extra.bitDepth.UTF8String(), "16");
  EXPECT_EQ(q.extra.xResolution, 300);
  EXPECT_EQ(q.extra.colorMode, -1);
  EXPECT_EQ(q.cookie.UTF8String(), "100:D1");
}

TEST_F(ExtractionTaskTest, ARenderingsXMPIsStoredOnlyWhileTheMetadataIsNotGood) {
  PagesFormat pages;
  auto model = boost::make_shared<FakeModel>(Folder().c_str(), &pages);
  Velmira::ThumbnailMetaInfo info;
  info.xmp.SetProperty(kXMP_NS_XMP, "Rating", "5");
  info.metadataState = 2;
  info.imageWidth = 800;
  NewExtractorRef job = Job(model);
  job->ApplyRenderedMetaInfo(&pages, info);
  // The first call does both halves: it refreshes the quick metadata from the record and, as the
  // cached metadata is not good, stores the rendering's XMP.
  EXPECT_EQ(model->quickUpdates.load(), 1);
  EXPECT_EQ(model->metadataStores.load(), 1);
  EXPECT_EQ(model->quickFromMetadata.load(), 1);
  EXPECT_EQ(model->writeRefreshes.load(), 1);
  // The fake does not turn this flag on when metadata is stored, so the test sets it by hand
  // before the second call.
  model->metadataGood = true;
  job->ApplyRenderedMetaInfo(&pages, info);
  // Quick metadata is refreshed again (1 to 2) while the metadata count stays at 1, so good
  // metadata is not overwritten by a rendering.
  EXPECT_EQ(model->quickUpdates.load(), 2);
  EXPECT_EQ(model->metadataStores.load(), 1);
}

// A 3D file goes to the render server's queue with its image-store movie
// path and the preview size, and nothing is stored for it now: its images
// come later from the render thread. Without a movie path nothing is
// queued and nothing stored.
TEST_F(ExtractionTaskTest, A3DFileIsQueuedForTheRenderServer) {
  const std::string log = Folder() + "/render-server.log";
  // A log left by an earlier run could already hold the awaited command and end the polling too
  // soon.
  std::remove(log.c_str());
  ::setenv("OSTREVAN_LOG", log.c_str(), 1);
  Velmira::Render3DClient::SetRenderServerPath(OSTREVAN_TEST_SERVER);
  const std::string file = Folder() + "/model.obj";
  // The temporary stream closes at the end of the statement, so the model file is complete before
  // any job names it.
  std::ofstream(file) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  Velmira::FBFileFormat* threeD = Velmira::FB3DFormat::Instance().get();

  // moviePath is empty, so the fake reports no movie path and the job must return without a store
  // or a command to the server.
  auto bare = boost::make_shared<FakeModel>(file.c_str(), threeD);
  auto job = Job(bare);
  job->SetThumbnailOptions(NewExtractor::kHighQualityThumbnail);
  job->ExtractThumbnail();
  EXPECT_EQ(bare->thumbnails.load() + bare->previews.load() + bare->emptyExtractions.load(), 0);

  auto model = boost::make_shared<FakeModel>(file.c_str(), threeD);
  model->moviePath = Folder() + "/model.mov";
  // No option bit is set on this job, and the render commands are expected all the same.
  Job(model)->ExtractThumbnail();
  EXPECT_EQ(model->thumbnails.load() + model->previews.load() + model->emptyExtractions.load(), 0);
  const std::string size = std::to_string(GetPreviewSize());
  const std::string wanted = "render movie 512 512 \"" + model->moviePath + "\" 36 15 10\n";
  std::string received;
  // The server writes its log in its own time, so the test looks up to 500 times, 10 ms apart,
  // about 5 seconds in all.
  for (int i = 0; i < 500 && received.find(wanted) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Opened anew in each round, so the whole log is read from its start, including lines added
    // since.
    std::ifstream in(log);
    received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const size_t first = received.find('\n');
  ASSERT_NE(first, std::string::npos);
  // Drops the log's first line, so commands starts with "load" at offset 0. A search for "\nload "
  // can then only find a second load, which would come from the job without a movie path.
  const std::string commands = received.substr(first + 1);
  // rfind with position 0 tests only the start of the text, so the load and the image command must
  // come first and in this order.
  EXPECT_EQ(commands.rfind("load \"" + file + "\"\nrender image " + size + " " + size + " \"", 0), 0u)
      << commands;
  EXPECT_NE(commands.find(wanted), std::string::npos) << commands;
  // Only the job with a movie path reached the server.
  EXPECT_EQ(commands.find("\nload "), std::string::npos) << commands;
  // The path is static and outlives the test, so it is emptied for the tests that follow.
  Velmira::Render3DClient::SetRenderServerPath(std::string());
  ::unsetenv("OSTREVAN_LOG");
}
