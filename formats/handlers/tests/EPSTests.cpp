// Tests of the PostScript recognition and the EPS handler.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "common/GlobalHaltSignal.h"
#include "formats/handlers/ChildLimits.h"
#include "formats/handlers/StoppedFiles.h"
#include "formats/handlers/eps/DSCReader.h"
#include "formats/handlers/eps/FBEPSFormat.h"
#include "formats/handlers/eps/QRMClient.h"
#include "formats/handlers/tests/HandlerTestSupport.h"

using namespace Velmira;
using namespace handlers_test;

namespace {

// Checks how PostScript files are recognised by their comments and how the EPS handler filters,
// sizes and renders them. Most inputs come from MakeEPS, whose coloured squares in opposite
// corners let a few sampled pixels show scale, orientation and whether a later part of the program
// painted. Tests that need the interpreter skip themselves when it is missing. The tests share
// process-wide state, namely the handler instance, the list of stopped files, the halt flag and
// the playback time limit, so a test that depends on that list clears it first, and the halt test
// resets the flag and the limit afterwards.
std::string XMPWithResolution(const std::string& x, const std::string& unit) {
  std::string packet =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" tiff:XResolution=\"" +
      x + "\" tiff:YResolution=\"" + x + "\"";
  // Leaving the attribute out is a case of its own: the tests expect the resolution then to count
  // as per inch.
  if (!unit.empty())
    packet += " tiff:ResolutionUnit=\"" + unit + "\"";
  return packet + "/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

/// A 144 × 72 point EPS: a red square at the lower left, a blue one at
/// the upper right.
std::string MakeEPS(const std::string& creator, const std::string& xmp = std::string(),
                    const std::string& extra = std::string()) {
  // The box starts at 10 20 instead of the origin, so a renderer that ignored the offset would
  // shift both squares. Its size is 154 - 10 = 144 by 92 - 20 = 72 points.
  std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: " + creator +
                    "\n%%BoundingBox: 10 20 154 92\n%%Pages: 1\n%%EndComments\n";
  if (!xmp.empty())
    eps += "%" + xmp + "\n"; // one comment line
  // The extra program runs after both squares are painted, so it can cover them or keep the page
  // from ending.
  return eps + "1 0 0 setrgbcolor 10 20 20 20 rectfill\n0 0 1 setrgbcolor 134 72 20 20 rectfill\n" + extra +
         "%%EOF\n";
}

/// The pixel of a planar RGB buffer as 0xRRGGBB.
uint32_t RGBAt(const PixelsPtr& p, uint32_t x, uint32_t y) {
  // The three planes follow one another, each rowBytes × height bytes long, so the same offset is
  // read in each. Row 0 is the top of the picture, which puts the red square near height - 1.
  const uint64_t plane = uint64_t(p->rowBytes) * p->height;
  const uint8_t* base = p->Base() + uint64_t(y) * p->rowBytes + x;
  return uint32_t(base[0]) << 16 | uint32_t(base[plane]) << 8 | base[2 * plane];
}

FBEPSFormat& Handler() { return static_cast<FBEPSFormat&>(*FBEPSFormat::Instance()); }

std::string PathOf(const ZFileSpec& spec) {
  Tarvo::CString path;
  spec.GetFullPath(path, true, true, false);
  return path.UTF8String();
}

// The shell's exit status tells whether the tool is found. The name becomes part of a command
// line, so it must be a plain word.
bool HaveTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null").c_str()) == 0; }

} // namespace

TEST(DSCReader, RecognisesPostScriptByItsComments) {
  const std::string packet = XMPWithResolution("300/1", "");
  const struct {
    const char* name;
    std::string bytes;
    bool recognised;
    uint32_t flags;
    // Left, bottom, right, top. A right edge of 0 means that no box should be reported, as for the
    // box of zero width.
    float box[4];
    std::string creator;
    // 0 stands for a value the comments do not give. The FN version is taken from the creator
    // line, where 8.0 gives 8.
    int32_t pages, fnVersion, dcsVersion;
    bool xmp;
  } cases[] = {
      {"plain EPS", MakeEPS("Tessaline", packet), true, kDSCEncapsulated, {10, 20, 154, 92}, "Tessaline", 1, 0, 0, true},
      {"PostScript without EPSF", "%!PS-Adobe-3.0\n%%Pages: 3\n%%EndComments\nshowpage\n", true, 0, {0, 0, 0, 0}, "", 3,
       0, 0, false},
      {"box at the end", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n%%EndComments\n%%Trailer\n%%BoundingBox: 1 2 3 4\n",
       true, kDSCEncapsulated, {1, 2, 3, 4}, "", 0, 0, 0, false},
      {"high-resolution box wins", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n%%HiResBoundingBox: 0.5 0.5 9.5 9.75\n",
       true, kDSCEncapsulated, {0.5f, 0.5f, 9.5f, 9.75f}, "", 0, 0, 0, false},
      {"FN file", "%!PS-Adobe-3.0\r\n%%Creator: Fennic(R) 8.0\r\n%%BoundingBox: 0 0 5 5\r\n", true, kDSCFNFile, {0, 0, 5, 5},
       "Fennic(R) 8.0", 0, 8, 0, false},
      {"DCS 2", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 5 5\n%%PlateFile: (Cyan) EPS Local 1 2\n", true,
       kDSCEncapsulated | kDSCSeparations, {0, 0, 5, 5}, "", 0, 0, 2, false},
      {"DCS 1", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 5 5\n%%CyanPlate: a.C\n", true,
       kDSCEncapsulated | kDSCSeparations, {0, 0, 5, 5}, "", 0, 0, 1, false},
      {"empty box ignored", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 0 5\n", true, kDSCEncapsulated, {0, 0, 0, 0}, "", 0, 0,
       0, false},
      {"not PostScript", "%PDF-1.4\n", false, 0, {0, 0, 0, 0}, "", 0, 0, 0, false},
      {"too short", "%!P", false, 0, {0, 0, 0, 0}, "", 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    DSCInfo info;
    const bool recognised =
        DSCReader::ReadBuffer(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), info);
    ASSERT_EQ(recognised, c.recognised) << c.name;
    // For refused input the contents of info are not checked.
    if (!recognised)
      continue;
    EXPECT_EQ(info.psFlags, c.flags) << c.name;
    EXPECT_EQ(info.hasBoundingBox, c.box[2] > 0) << c.name;
    if (info.hasBoundingBox) {
      EXPECT_FLOAT_EQ(info.left, c.box[0]) << c.name;
      EXPECT_FLOAT_EQ(info.bottom, c.box[1]) << c.name;
      EXPECT_FLOAT_EQ(info.right, c.box[2]) << c.name;
      EXPECT_FLOAT_EQ(info.top, c.box[3]) << c.name;
    }
    EXPECT_EQ(info.creator, c.creator) << c.name;
    EXPECT_EQ(info.pages, c.pages) << c.name;
    EXPECT_EQ(info.fnVersion, c.fnVersion) << c.name;
    EXPECT_EQ(info.dcsVersion, c.dcsVersion) << c.name;
    EXPECT_EQ(!info.xmp.empty(), c.xmp) << c.name;
  }
}

TEST(DSCReader, BinaryWrapperLocatesItsSection) {
  const std::string section = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 50 40\n";
  std::string file = "\xC5\xD0\xD3\xC6";
  // The braces build the string from four characters, lowest byte first, so zero bytes are kept:
  // 30 becomes 1E 00 00 00.
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  // The signature, two 4-byte fields and 18 zeros make 4 + 8 + 18 = 30 bytes, so the section
  // begins exactly at the offset stored.
  file += le32(30) + le32(uint32_t(section.size())) + std::string(18, '\0') + section + "TIFF preview bytes";
  DSCInfo info;
  ASSERT_TRUE(DSCReader::ReadBuffer(reinterpret_cast<const uint8_t*>(file.data()), file.size(), info));
  EXPECT_EQ(info.psOffset, 30u);
  // The bytes after the section do not count towards its length.
  EXPECT_EQ(info.psLength, section.size());
  EXPECT_FLOAT_EQ(info.right, 50);
  const std::string path = WriteFile("wrapped.eps", file);
  ASSERT_TRUE(DSCReader::ReadFile(path, info));
  EXPECT_FLOAT_EQ(info.top, 40);

  // A section that reaches past the end of the file, or starts inside the header.
  for (uint32_t offset : {30u, 10u}) {
    // Each offset breaks one rule: 30 is right but gets a length of 100000, while 10 points into
    // the 30-byte header with the true length.
    std::string bad = file;
    // Bytes 4 to 7 hold the section's offset and bytes 8 to 11 its length.
    bad.replace(4, 4, le32(offset));
    bad.replace(8, 4, le32(offset == 30 ? 100000 : uint32_t(section.size())));
    EXPECT_FALSE(DSCReader::ReadBuffer(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), info)) << offset;
  }
}

TEST(EPSFormat, Registration) {
  FBFileFormat& f = Handler();
  EXPECT_EQ(f.GetTypes(), std::vector<uint32_t>{0x45505320});
  // The lists are compared index by index, so the order of the extensions counts as well.
  const std::vector<Tarvo::CString> expected = {"eps", "epsf", "fn", "fn3", "fn4", "fn5", "fn6", "fn7", "fn8", "ps"};
  ASSERT_EQ(f.GetExtensions().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(f.GetExtensions()[i].Equals(expected[i])) << i;
  EXPECT_TRUE(f.GetName().Equals(Tarvo::CString("EPS document")));
  TXMPMeta<std::string> xmp;
  bool found = false;
  ZFileSpec spec = SpecFor(WriteFile("any.eps", MakeEPS("Tessaline")));
  // Finding no packet is not an error: the result is 0 and found stays false.
  EXPECT_EQ(f.DoDirectXMPRead(spec, xmp, found), 0);
  EXPECT_FALSE(found);
  EXPECT_FALSE(f.CanDoDirectXMPRead() || f.CanDoDirectXMPWrite() || f.CanDoDirectXMPAppend());
}

TEST(EPSFormat, ResolutionFromTheImageEditorsXMP) {
  // Unit 3 is per centimetre: 118 × 2.54 = 299.72, cut to 299. A value must be a fraction, so a
  // bare 300 gives 0, as do a zero denominator and 1/3, which is cut to 0.
  const struct {
    const char* value;
    const char* unit;
    int32_t resolution;
  } resolutions[] = {{"300/1", "", 300}, {"118/1", "3", 299}, {"118/1", "2", 118}, {"300", "", 0},
                     {"", "", 0},        {"300/0", "", 0},    {"1/3", "", 0},     {"600/2", "", 300}};
  for (const auto& r : resolutions)
    EXPECT_EQ(ParseResolution(r.value, r.unit), r.resolution) << r.value << " " << r.unit;

  // A point is 1/72 inch, so 144 points at 300 per inch make 144 × 300 / 72 = 600 pixels, and at
  // 299 they make 598. Without a usable resolution a point becomes one pixel.
  const struct {
    const char* value;
    const char* unit;
    int32_t width, height;
  } sizes[] = {{"300/1", "", 600, 300}, {"118/1", "3", 598, 299}, {"300", "", 144, 72}, {"", "", 144, 72}};
  for (const auto& s : sizes) {
    TXMPMeta<std::string> xmp;
    const std::string packet = XMPWithResolution(s.value, s.unit);
    xmp.ParseFromBuffer(packet.data(), unsigned(packet.size()), 0);
    int32_t width = 0, height = 0;
    EPSRenderSize(10, 20, 154, 92, &xmp, width, height);
    EXPECT_EQ(width, s.width) << s.value;
    EXPECT_EQ(height, s.height) << s.value;
  }
}

TEST(EPSFormat, ImageEditorFilesRenderAtTheirResolution) {
  if (!ZIB_T_MT::InterpreterAvailable())
    GTEST_SKIP() << "no gs";
  // The first and third cases differ just in their creator: the same 300/1 counts for one program
  // and is ignored for the other.
  const struct {
    const char* creator;
    std::string xmp;
    int32_t width, height;
  } cases[] = {
      {"Tessaline", XMPWithResolution("300/1", ""), 600, 300},
      {"Tessaline", XMPWithResolution("300", ""), 144, 72},
      {"Another Program", XMPWithResolution("300/1", ""), 144, 72},
  };
  for (const auto& c : cases) {
    ZFileSpec spec = SpecFor(WriteFile("picture.eps", MakeEPS(c.creator, c.xmp)));
    EXPECT_TRUE(Handler().FilterFile(spec, 0, 0, "eps"));
    ThumbnailMetaInfo info;
    // 1024 exceeds both sides in all the cases, so the raster comes out at full size and can be
    // compared with the reported one.
    PixelsPtr p = Handler().ReadFile(spec, 1024, info);
    ASSERT_TRUE(p) << c.creator;
    EXPECT_EQ(info.imageWidth, c.width);
    EXPECT_EQ(info.imageHeight, c.height);
    EXPECT_EQ(info.backgroundColor, 0x00FFFFFF);
    EXPECT_EQ(info.metadataState, 1);
    EXPECT_EQ(info.colorMode, -1);
    ASSERT_EQ(p->width, uint32_t(c.width));
    ASSERT_EQ(p->height, uint32_t(c.height));
    EXPECT_EQ(p->format, Pixels::kPlanar);
    EXPECT_EQ(p->channels, 3);
    // Whole-number division: 600 / 144 gives 4 and 144 / 144 gives 1. Sampling 5 units in then
    // means 20 or 5 pixels, well inside a square that is about 83 or 20 pixels wide.
    const uint32_t unit = uint32_t(c.width / 144); // pixels per point
    EXPECT_EQ(RGBAt(p, 5 * unit, p->height - 5 * unit), 0xFF0000u) << c.creator;
    EXPECT_EQ(RGBAt(p, p->width - 5 * unit, 5 * unit), 0x0000FFu) << c.creator;
    EXPECT_EQ(RGBAt(p, p->width / 2, p->height / 2), 0xFFFFFFu) << c.creator;
    EXPECT_FALSE(Handler().HasColorProfile());
  }
  // Reads that succeed must give back their ports too.
  EXPECT_EQ(FBEPSFormat::DisplayListPortCount(), 0u);
}

TEST(EPSFormat, FilesOfOtherWritersRender) {
  if (!ZIB_T_MT::InterpreterAvailable() || !HaveTool("pdftops"))
    GTEST_SKIP() << "no gs or pdftops";
  // The same drawing is rewritten by two other programs, so the expected pixels stay known while
  // the PostScript around them changes.
  const std::string source = WriteFile("source.eps", MakeEPS("Someone"));
  const std::string fromGS = SandboxRoot() + "/eps2write.eps";
  const std::string pdf = SandboxRoot() + "/source.pdf";
  const std::string fromPdftops = SandboxRoot() + "/pdftops.eps";
  // EPSCrop makes the page the size of the bounding box; without it the squares would not lie in
  // the page's corners.
  ASSERT_EQ(std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=eps2write -o '" + fromGS + "' '" +
                         source + "'").c_str()), 0);
  ASSERT_EQ(std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=pdfwrite -o '" + pdf + "' '" + source +
                         "'").c_str()), 0);
  ASSERT_EQ(std::system(("pdftops -eps '" + pdf + "' '" + fromPdftops + "'").c_str()), 0);
  for (const std::string& path : {fromGS, fromPdftops}) {
    ZFileSpec spec = SpecFor(path);
    EXPECT_TRUE(Handler().FilterFile(spec, 0, 0, "eps")) << path;
    ThumbnailMetaInfo info;
    PixelsPtr p = Handler().ReadFile(spec, 1024, info);
    ASSERT_TRUE(p) << path;
    // One pixel of slack allows for a writer that rounds its bounding box differently.
    EXPECT_NEAR(info.imageWidth, 144, 1) << path;
    EXPECT_NEAR(info.imageHeight, 72, 1) << path;
    EXPECT_EQ(RGBAt(p, 5, p->height - 5), 0xFF0000u) << path;
    EXPECT_EQ(RGBAt(p, p->width - 5, 5), 0x0000FFu) << path;
  }
}

TEST(EPSFormat, UnrecognisedFilesAreRefused) {
  // The name and the extension passed both say eps, so the refusal must come from the contents.
  ZFileSpec spec = SpecFor(WriteFile("notps.eps", "GIF89a and more bytes than that"));
  EXPECT_FALSE(Handler().FilterFile(spec, 0, 0, "eps"));
  ThumbnailMetaInfo info;
  EXPECT_FALSE(Handler().ReadFile(spec, 256, info));
}

TEST(EPSFormat, FilesTheInterpreterRefusesGiveNothing) {
  if (!ZIB_T_MT::InterpreterAvailable())
    GTEST_SKIP() << "no gs";
  // An FN file needs its maker's procedure sets, which the interpreter lacks.
  const std::string fn = "%!PS-Adobe-3.0\n%%Creator: Fennic(R) 8.0\n%%BoundingBox: 0 0 100 100\n%%EndComments\n"
                         "%%BeginProlog\nFennic_Procset_8 begin\n0 0 m 100 100 L S\n%%EOF\n";
  ZFileSpec spec = SpecFor(WriteFile("drawing.fn", fn));
  // The filter accepts the file, since its comments are in order; the failure shows up when the
  // program is run.
  EXPECT_TRUE(Handler().FilterFile(spec, 0, 0, "fn"));
  ThumbnailMetaInfo info;
  EXPECT_FALSE(Handler().ReadFile(spec, 256, info));
  EXPECT_EQ(FBEPSFormat::DisplayListPortCount(), 0u);
}

TEST(EPSFormat, TheInterpreterCannotReadOtherFiles) {
  if (!ZIB_T_MT::InterpreterAvailable())
    GTEST_SKIP() << "no gs";
  // Draws black over the blue square only when it could read the file.
  const std::string reader =
      "{ (/etc/passwd) (r) file 100 string readstring pop pop 0 setgray 124 62 30 30 rectfill } stopped pop\n";
  // The rectangle would cover 124 to 154 by 62 to 92, the whole blue square included. When the
  // file cannot be opened, stopped catches the error and the page still finishes, so the test
  // expects a raster with its blue corner intact.
  ZFileSpec spec = SpecFor(WriteFile("reader.eps", MakeEPS("Someone", "", reader)));
  ThumbnailMetaInfo info;
  PixelsPtr p = Handler().ReadFile(spec, 1024, info);
  ASSERT_TRUE(p);
  EXPECT_EQ(RGBAt(p, p->width - 5, 5), 0x0000FFu);
}

struct ChildrenUsage {
  double cpuSeconds;
  uint64_t peakBytes; // of the largest child reaped so far
};

// Covers the children that have ended and been waited for. The times add up, so callers subtract
// an earlier reading; the peak is the largest so far and cannot be subtracted that way.
ChildrenUsage Children() {
  struct rusage usage;
  ::getrusage(RUSAGE_CHILDREN, &usage);
  // User and system time are added together. Linux reports ru_maxrss in kilobytes, hence the
  // factor 1024.
  return {double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
          uint64_t(usage.ru_maxrss) * 1024};
}

TEST(EPSFormat, HostileProgramsStopAtTheInterpretersLimitsAndGiveNothing) {
  if (!ZIB_T_MT::InterpreterAvailable())
    GTEST_SKIP() << "no gs";
  // An entry left by an earlier test could keep a file from being run at all.
  StoppedFiles::Clear();
  const struct {
    const char* name;
    std::string program;
  } cases[] = {
      {"loop.eps", "{ 1 pop } loop\n"},
      // Strings kept in an array: memory that only grows.
      {"strings.eps", "/a 65535 array def 0 1 65534 { a exch 65535 string put } for\n"},
  };
  for (const auto& c : cases) {
    const std::string path = WriteFile(c.name, MakeEPS("Someone", "", c.program));
    const ZFileSpec spec = SpecFor(path);
    EXPECT_TRUE(Handler().FilterFile(spec, 0, 0, "eps")) << c.name;
    const ChildrenUsage before = Children();
    // The log is captured because the checks below look for the file's path in it.
    testing::internal::CaptureStderr();
    ThumbnailMetaInfo info;
    EXPECT_FALSE(Handler().ReadFile(spec, 256, info)) << c.name;
    // Asking again at another size shows that a stopped file is remembered by its path, whatever
    // the size wanted.
    EXPECT_FALSE(Handler().ReadFile(spec, 1024, info)) << c.name;
    const std::string log = testing::internal::GetCapturedStderr();
    const ChildrenUsage after = Children();
    // Worked out from the file's length and an unscaled RGB raster of 144 × 72 × 3 = 31104 bytes.
    const ChildLimits limits = ChildLimitsFor(ReadWholeFile(path).size(), 144 * 72 * 3);
    // Both reads together must fit one run's allowance, with a second to spare for the work around
    // it.
    EXPECT_LE(after.cpuSeconds - before.cpuSeconds, double(limits.cpuSeconds) + 1.0) << c.name;
    EXPECT_LE(after.peakBytes, limits.addressSpaceBytes) << c.name;
    // A file its limits stopped is named once, and not drawn again.
    EXPECT_EQ(log.find(path), log.rfind(path)) << log;
    // A program may also end by an error of its own. Then neither the log nor the list names it,
    // so the two must agree.
    EXPECT_EQ(StoppedFiles::Stopped(path), log.find(path) != std::string::npos) << c.name;
  }
  EXPECT_EQ(FBEPSFormat::DisplayListPortCount(), 0u);

  // The folder's next file is drawn as ever.
  ThumbnailMetaInfo info;
  // Limits and stops belong to one file; they must not spoil the reads that come after it.
  PixelsPtr p = Handler().ReadFile(SpecFor(WriteFile("next.eps", MakeEPS("Someone"))), 256, info);
  ASSERT_TRUE(p);
  EXPECT_EQ(RGBAt(p, 5, p->height - 5), 0xFF0000u);
}

TEST(EPSFormat, TheHaltEndsAWorkersDrawingWithAWhiteRaster) {
  if (!ZIB_T_MT::InterpreterAvailable())
    GTEST_SKIP() << "no gs";
  StoppedFiles::Clear();
  // The halt is heard whatever the time limit: with no usable limit, a
  // halt that went unheard would leave the test hanging.
  ZFileSpec spec = SpecFor(WriteFile("endless.eps", MakeEPS("Someone", "", "{} loop\n")));
  ZIB_T_MT::SetPlaybackTimeLimit(1000000);
  // The flag is raised before the worker starts, so the read meets it from the outset.
  KelvraCommon::GlobalHaltSignal::fHalted = true;
  PixelsPtr halted;
  // Joining before the flag is cleared keeps it raised for the whole read and makes the result
  // ready for this thread.
  std::thread([&] {
    ThumbnailMetaInfo workerInfo;
    halted = Handler().ReadFile(spec, 1024, workerInfo);
  }).join();
  KelvraCommon::GlobalHaltSignal::fHalted = false;
  // The tests that follow need a usable limit again.
  ZIB_T_MT::SetPlaybackTimeLimit(30);
  ASSERT_TRUE(halted);
  // The program paints this spot red before its endless loop, yet a halted read must give white
  // here.
  EXPECT_EQ(RGBAt(halted, 5, halted->height - 5), 0xFFFFFFu);
  // A halt says nothing about the file, so it must not be listed as one that its limits stopped.
  EXPECT_FALSE(StoppedFiles::Stopped(PathOf(spec)));
  EXPECT_EQ(FBEPSFormat::DisplayListPortCount(), 0u);
}

TEST(EPSFormat, AHugeBoxIsDrawnAtTheSizeAsked) {
  // Boxes are shrunk to fit the target but not enlarged: 600 × 300 stays as it is at 1024 and
  // becomes 200 × 100 at 200. A side does not drop below 1: 3 × 256 / 30000 is about 0.03 and
  // gives 1. A target of 0 asks for no fitting.
  const struct {
    int32_t width, height, target, drawWidth, drawHeight;
  } cases[] = {{14400, 14400, 256, 256, 256}, {600, 300, 1024, 600, 300}, {600, 300, 200, 200, 100},
               {3, 30000, 256, 1, 256}, {600, 300, 0, 600, 300}};
  for (const auto& c : cases) {
    int32_t w = 0, h = 0;
    FitRenderSize(c.width, c.height, c.target, w, h);
    EXPECT_EQ(w, c.drawWidth) << c.width << "x" << c.height << " at " << c.target;
    EXPECT_EQ(h, c.drawHeight) << c.width << "x" << c.height << " at " << c.target;
  }
  if (!ZIB_T_MT::InterpreterAvailable())
    GTEST_SKIP() << "no gs";
  std::string eps = MakeEPS("Someone");
  // The text replaced is 12 characters long. The drawing keeps its place, so at 14400 / 256 =
  // 56.25 points to a pixel it shrinks into the lower left corner.
  eps.replace(eps.find("10 20 154 92"), 12, "0 0 14400 14400");
  ThumbnailMetaInfo info;
  PixelsPtr p = Handler().ReadFile(SpecFor(WriteFile("huge.eps", eps)), 256, info);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 256u);
  EXPECT_EQ(p->height, 256u);
  // The reported size is that of the document, not of the smaller raster.
  EXPECT_EQ(info.imageWidth, 14400);
  // The interpreter made the thumbnail's raster, not the box's.
  EXPECT_LE(Children().peakBytes, ChildLimits::kBaseAddressSpaceBytes);
  // The blue square (at 134 72 of the box) is now a pixel near the lower
  // left; the rest is white.
  EXPECT_EQ(RGBAt(p, 128, 128), 0xFFFFFFu);
}

TEST(EPSFormat, ThreadsReadAtOnce) {
  if (!ZIB_T_MT::InterpreterAvailable())
    GTEST_SKIP() << "no gs";
  const std::string path = WriteFile("shared.eps", MakeEPS("Someone"));
  std::vector<std::thread> threads;
  // Atomic because the threads may add to it at the same moment.
  std::atomic<int> good{0};
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      ThumbnailMetaInfo info;
      PixelsPtr p = Handler().ReadFile(SpecFor(path), 1024, info); // a file specification per thread
      // The null test comes first, so a failed read just leaves the count short.
      if (p && RGBAt(p, 5, p->height - 5) == 0xFF0000u)
        ++good;
    });
  // All threads must be finished before the count is compared and the ports are counted.
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(good, 4);
  EXPECT_EQ(FBEPSFormat::DisplayListPortCount(), 0u);
}
