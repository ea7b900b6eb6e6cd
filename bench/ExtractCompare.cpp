// ExtractCompare.cpp - metadata extraction for a node beside exiv2.
//
// Once per build tree, 1,000 JPEGs are written to bench/extract-files: one
// 640 x 480 frame from cjpeg, copied, then tagged by one exiftool run over
// an argument file (EXIF make, model, f-number, exposure time, ISO, date
// taken, orientation and pixel dimensions; XMP keywords, rating, label and
// title). Ours runs ExtractMetadataForNode on a direct job per file: the
// XMP read, the metadata object, and the quick metadata a model derives
// from it (best creation date, dimensions, orientation, rating, label,
// keywords). The reference reads the same fields with exiv2. Both print
// files per second; the shared main prints the ratio of the times.
#include "CompareMain.h"

#include <exiv2/exiv2.hpp>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/extraction/NewExtractor.h"
#include "core/metadata/CameraValues.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/Metadata.h"
#include "formats/handlers/FBJPEGFormat.h"

namespace {

// The last index, 999, also decides whether an earlier set of files counts as present. Raising the
// count makes that check miss, so the whole set is built again. Lowering it keeps the existing
// files and uses the first ones.
constexpr int kFiles = 1000;

std::string Folder() { return std::string(KELVRA_BENCH_DIR) + "/extract-files"; }
// Turns a zero-based index into a four-digit name, so 7 becomes /0007.jpg and the last file is
// /0999.jpg.
std::string Path(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "/%04d.jpg", n);
  return Folder() + name;
}

// Returns early only when both the last JPEG and the marker exist. Copies exist before they are
// tagged, so the JPEG alone would not prove the tagging finished. Changed tag values reach an
// existing folder only after its marker is removed.
void MakeFiles() {
  struct stat st;
  if (stat(Path(kFiles - 1).c_str(), &st) == 0 && stat((Folder() + "/done").c_str(), &st) == 0)
    return;
  std::system(("mkdir -p '" + Folder() + "'").c_str());
  const std::string ppm = Folder() + "/frame.ppm";
  {
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n640 480\n255\n";
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        // Each channel fits one byte, because x stops at 639 and y at 479. The pixel at x=320,
        // y=240 becomes 127, 127 and 176, the last being 432 masked to its low eight bits.
        const char px[3] = {char(x * 255 / 640), char(y * 255 / 480), char((x ^ y) & 0xFF)};
        out.write(px, 3);
      }
  }
  const std::string base = Folder() + "/frame.jpg";
  if (std::system(("cjpeg -quality 85 '" + ppm + "' > '" + base + "'").c_str()) != 0) {
    std::fprintf(stderr, "cjpeg failed\n");
    std::exit(1);
  }
  std::string args = Folder() + "/tags.args";
  {
    // The inner block closes this stream, which flushes the list to disk before exiftool opens it.
    std::ofstream list(args);
    // The file holds one argument per line, so a value with a space, such as KW 5, needs no shell
    // quoting. The # after Orientation writes the raw number 6, and the repeated Subject lines
    // build one list of three keywords.
    list << "-q\n-overwrite_original\n-EXIF:Make=Kamerawerk\n-EXIF:Model=KW 5\n-EXIF:FNumber=5.6\n"
         << "-EXIF:ExposureTime=1/250\n-EXIF:ISO=200\n-EXIF:DateTimeOriginal=2024:05:17 10:42:07\n"
         << "-EXIF:Orientation#=6\n-EXIF:ExifImageWidth=640\n-EXIF:ExifImageHeight=480\n"
         << "-XMP-dc:Subject=harbour\n-XMP-dc:Subject=boats\n-XMP-dc:Subject=evening\n"
         << "-XMP-xmp:Rating=4\n-XMP-xmp:Label=Green\n-XMP-dc:Title=Harbour at dusk\n";
    for (int n = 0; n < kFiles; ++n) {
      std::system(("cp '" + base + "' '" + Path(n) + "'").c_str());
      list << Path(n) << "\n";
    }
  }
  if (std::system(("exiftool -@ '" + args + "'").c_str()) != 0) {
    std::fprintf(stderr, "exiftool failed\n");
    std::exit(1);
  }
  // Written last, since both failure paths above exit first; an interrupted run therefore leaves
  // no marker and the next run starts over.
  std::ofstream(Folder() + "/done") << "1";
}

// The values both sides report, with zero or an empty string standing for a missing field. Width
// and height are not directly comparable: ours are upright, while the reference's are as stored.
struct Facts {
  int32_t width = 0, height = 0, orientation = 0, rating = 0;
  std::string label, title;
  size_t keywords = 0;
  int32_t year = 0;
};

/// A model that derives the quick metadata as the file-system model does,
/// and the dimensions the metadata holds (the model itself takes a JPEG's
/// from the image reading); they are upright, so orientations 5 to 8 swap
/// them.
class BenchModel : public KelvraCore::ExtractionModel {
public:
  explicit BenchModel(const std::string& path) : fSpec(Tarvo::CString(path.c_str())) {}
  Tarvo::CMutex& GetExtractionMutex() override { return fMutex; }
  const ZFileSpec& GetSpec() const override { return fSpec; }
  Velmira::FBFileFormat* GetFileFormat() override {
    return Velmira::FBJPEGFormat::Instance().get();
  }
  Velmira::RawSupportType GetRawSupportType() override { return Velmira::kRawNone; }
  Velmira::FBFileFormat* GetNativeFormat() override { return nullptr; }
  Tarvo::CString MakeCookie(const Tarvo::CString& suffix) override { return suffix; }
  bool NeedsThumbnail(bool) override { return false; }
  bool NeedsPreview(bool) override { return false; }
  bool NeedsMetadata() override { return true; }
  // Reports a cache miss with a null pointer, so no metadata is carried over from an earlier job.
  boost::shared_ptr<KelvraCore::Metadata> GetCachedMetadata(bool& good) override {
    good = false;
    return boost::shared_ptr<KelvraCore::Metadata>();
  }
  Velmira::PixelsPtr GetCachedPreview(bool& good, bool& high) override {
    good = high = false;
    return Velmira::PixelsPtr();
  }
  int32_t GetCachedColorMode() override { return -1; }
  void GetLabelAndRating(Tarvo::CString&, int32_t&) override {}
  void StoreThumbnail(bool, const Velmira::PixelsPtr&, const Tarvo::CString&) override {}
  void StorePreview(bool, const Velmira::PixelsPtr&, const Tarvo::CString&, int32_t,
                    bool) override {}
  void StoreFullsize(const Velmira::PixelsPtr&, const Tarvo::CString&, int32_t) override {}
  // The store overrides discard what they are given; only StoreQuickMetadataFromMetadata keeps
  // results.
  void StoreMetadata(const boost::shared_ptr<KelvraCore::Metadata>&,
                     const Tarvo::CString&) override {}
  void StoreQuickMetadata(const KelvraCore::QuickMetadataValues&) override {}
  // Receives the metadata object during the job and fills the facts that OursOne returns. It
  // dereferences the pointer, so it needs a non-null object.
  void StoreQuickMetadataFromMetadata(const boost::shared_ptr<KelvraCore::Metadata>& metadata, bool,
                                      bool, const Tarvo::CString&, bool) override {
    const boost::shared_ptr<KelvraCore::KelvraNode> none;
    XMP_DateTime date{};
    // The year stays 0 when no creation date is found.
    if (KelvraCore::GetBestCreationDate(none, metadata, date))
      facts.year = date.year;
    KelvraCore::GetPixelDimensions(none, metadata, facts.width, facts.height);
    facts.orientation = KelvraCore::GetOrientationFromMetadata(metadata);
    // An absent rating gives an empty string, which atoi turns into 0, the same value the
    // reference uses for a missing key.
    facts.rating = std::atoi(metadata->GetProperty(kXMP_NS_XMP, "Rating").UTF8String().c_str());
    facts.label = metadata->GetProperty(kXMP_NS_XMP, "Label").UTF8String();
    // The title is an XMP language alternative and XMP arrays count from 1, so this reads the
    // first entry.
    facts.title = metadata->GetProperty(kXMP_NS_DC, "title[1]").UTF8String();
    facts.keywords = metadata->GetArrayValues(kXMP_NS_DC, "subject").size();
  }
  void UpdateQuickMetadata(const Velmira::ThumbnailMetaInfo&, const Tarvo::CString&) override {}
  void FillMissingResults() override {}
  void RefreshWriteCapabilities(Velmira::FBFileFormat*) override {}
  void EnableSidecarXmp() override {}
  void ClearCanGetQuickPreview() override {}
  void ReleaseExtractionJob(KelvraCore::NewExtractor*) override {}

  Facts facts;

private:
  ZFileSpec fSpec;
  Tarvo::CMutex fMutex;
};

// A fresh model per file keeps one file's facts out of the next. The local pointer holds the model
// until its facts are copied, and they are read as soon as the call returns, so the store callback
// must have run by then.
Facts OursOne(const std::string& path, KelvraCore::NewExtractionManager& manager) {
  auto model = boost::make_shared<BenchModel>(path);
  KelvraCore::NewExtractorRef job(new KelvraCore::NewExtractor(model, &manager));
  job->ExtractMetadataForNode(Velmira::FBJPEGFormat::Instance().get());
  return model->facts;
}

Facts ReferenceOne(const std::string& path) {
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  Facts f;
  Exiv2::ExifData& exif = image->exifData();
  // These five fields have no place in Facts; converting them to text and passing on the length
  // keeps the lookups from being optimised away.
  for (const char* key : {"Exif.Image.Make", "Exif.Image.Model", "Exif.Photo.FNumber",
                          "Exif.Photo.ExposureTime", "Exif.Photo.ISOSpeedRatings"}) {
    auto it = exif.findKey(Exiv2::ExifKey(key));
    benchmark::DoNotOptimize(it != exif.end() ? it->toString().size() : 0);
  }
  auto date = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
  // The text starts with the year and atoi stops at the first colon, so 2024:05:17 10:42:07 gives
  // 2024.
  if (date != exif.end())
    f.year = std::atoi(date->toString().c_str());
  auto width = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"));
  auto height = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension"));
  auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
  f.width = width != exif.end() ? int32_t(width->toLong()) : 0;
  f.height = height != exif.end() ? int32_t(height->toLong()) : 0;
  f.orientation = orientation != exif.end() ? int32_t(orientation->toLong()) : 0;
  Exiv2::XmpData& xmp = image->xmpData();
  auto rating = xmp.findKey(Exiv2::XmpKey("Xmp.xmp.Rating"));
  auto label = xmp.findKey(Exiv2::XmpKey("Xmp.xmp.Label"));
  auto title = xmp.findKey(Exiv2::XmpKey("Xmp.dc.title"));
  auto subject = xmp.findKey(Exiv2::XmpKey("Xmp.dc.subject"));
  f.rating = rating != xmp.end() ? int32_t(rating->toLong()) : 0;
  f.label = label != xmp.end() ? label->toString() : std::string();
  // Asking for element 0 returns the bare text, without the language prefix that the plain
  // toString puts before it.
  f.title = title != xmp.end() ? title->toString(0) : std::string();
  f.keywords = subject != xmp.end() ? size_t(subject->count()) : 0;
  return f;
}

std::vector<std::string> Paths() {
  MakeFiles();
  std::vector<std::string> paths;
  for (int n = 0; n < kFiles; ++n)
    paths.push_back(Path(n));
  return paths;
}

// Compares the first file once per process, outside the timed loop, and aborts on a difference so
// that no timing is reported for unequal results. The title is printed but not compared.
void Check(KelvraCore::NewExtractionManager& manager) {
  static bool checked = false;
  if (checked)
    return;
  checked = true;
  const Facts a = OursOne(Path(0), manager), b = ReferenceOne(Path(0));
  std::fprintf(
      stderr, "ours: %dx%d o%d r%d '%s' '%s' %zu kw %d; exiv2: %dx%d o%d r%d '%s' '%s' %zu kw %d\n",
      a.width, a.height, a.orientation, a.rating, a.label.c_str(), a.title.c_str(), a.keywords,
      a.year, b.width, b.height, b.orientation, b.rating, b.label.c_str(), b.title.c_str(),
      b.keywords, b.year);
  // Orientations 5 to 8 include a quarter turn. With orientation 6 the reference gives 640 x 480
  // and ours 480 x 640, so each width is matched against the other's height.
  const bool turned = b.orientation >= 5 && b.orientation <= 8;
  const bool sameSize = turned ? (a.width == b.height && a.height == b.width)
                               : (a.width == b.width && a.height == b.height);
  if (a.rating != b.rating || a.label != b.label || a.keywords != b.keywords || !sameSize ||
      a.orientation != b.orientation || a.year != b.year) {
    std::fprintf(stderr, "values differ\n");
    std::abort();
  }
}

void Ours(benchmark::State& state) {
  KelvraCore::NewExtractionManager manager(nullptr);
  const std::vector<std::string> paths = Paths();
  Check(manager);
  size_t n = 0;
  // One iteration covers the whole set. Summing the ratings, 4 per file here, gives every result a
  // use.
  for (auto _ : state)
    for (const std::string& path : paths)
      n += size_t(OursOne(path, manager).rating);
  benchmark::DoNotOptimize(n);
  // The count is iterations times files, which the library divides by the measured time: 5
  // iterations in 2 seconds show as 2,500 files per second.
  state.counters["files/s"] =
      benchmark::Counter(double(state.iterations()) * kFiles, benchmark::Counter::kIsRate);
}

void Reference(benchmark::State& state) {
  // Exiv2's log level is process-wide; muting it before the loop keeps the printing of warnings
  // out of the timing.
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  // Also makes the files when needed, so this side can run alone under a benchmark filter.
  const std::vector<std::string> paths = Paths();
  size_t n = 0;
  for (auto _ : state)
    for (const std::string& path : paths)
      n += size_t(ReferenceOne(path).rating);
  benchmark::DoNotOptimize(n);
  state.counters["files/s"] =
      benchmark::Counter(double(state.iterations()) * kFiles, benchmark::Counter::kIsRate);
}

} // namespace

KELVRA_BENCH_PAIR(Ours, Reference, "ExtractMetadataForNode");
