// Tests of the PDF engine binding and the PDF handler.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>
#include <vector>

#include <zlib.h>

#include "formats/handlers/ChildLimits.h"
#include "formats/handlers/StoppedFiles.h"
#include "formats/handlers/pdf/FBPDFFormat.h"
#include "formats/handlers/pdf/KobrelBinding.h"
#include "formats/handlers/pdf/KobrelBindingTesting.h"
#include "formats/handlers/tests/HandlerTestSupport.h"
#include "framework/support/CBlock.h"
#include "platform/xmp/XMPTypes.h"

using namespace Velmira;
using namespace handlers_test;

namespace {

struct PageSpec {
  double width = 612, height = 792;
  int rotate = 0;
};

/// A small PDF: each page has a red 100 × 100 square at its lower-left
/// corner; an XMP packet when given.
std::string MakePDF(const std::vector<PageSpec>& pages, const std::string& xmp = std::string()) {
  std::vector<std::string> objects;
  const int first = 3;
  std::string kids;
  for (size_t i = 0; i < pages.size(); ++i)
    kids += std::to_string(first + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R" +
                    (xmp.empty() ? std::string() : " /Metadata " + std::to_string(first + 2 * pages.size()) + " 0 R") +
                    " >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  for (size_t i = 0; i < pages.size(); ++i) {
    std::ostringstream page;
    page << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " << pages[i].width << " " << pages[i].height
         << "] /Rotate " << pages[i].rotate << " /Contents " << first + 2 * i + 1 << " 0 R >>";
    objects.push_back(page.str());
    const std::string content = "1 0 0 rg 0 0 100 100 re f";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  if (!xmp.empty())
    objects.push_back("<< /Type /Metadata /Subtype /XML /Length " + std::to_string(xmp.size()) + " >>\nstream\n" +
                      xmp + "\nendstream");
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string Packet(const std::string& title) {
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Label=\"" +
         title + "\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

std::string RunText(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

/// zlib data of `head`, `count` copies of `chunk` and `tail`, made from
/// one compressed copy: full flushes make its blocks repeatable.
std::string DeflateRepeated(const std::string& head, const std::string& chunk, size_t count,
                            const std::string& tail) {
  auto raw = [](const std::string& data, int flush) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(data.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
  };
  const std::string block = raw(chunk, Z_FULL_FLUSH);
  std::string out = "\x78\xDA" + raw(head, Z_FULL_FLUSH);
  uLong adler = adler32(0, reinterpret_cast<const Bytef*>(head.data()), uInt(head.size()));
  for (size_t i = 0; i < count; ++i) {
    out += block;
    adler = adler32(adler, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size()));
  }
  out += raw(tail, Z_FINISH);
  adler = adler32(adler, reinterpret_cast<const Bytef*>(tail.data()), uInt(tail.size()));
  for (int shift = 24; shift >= 0; shift -= 8)
    out += char((adler >> shift) & 0xFF);
  return out;
}

/// One letter page whose content is Flate inside Flate of 1 GiB of blanks
/// before the red square: a 2 KB file the drawer would read for seconds.
std::string MakeContentBombPDF() {
  const std::string inner = DeflateRepeated("", std::string(1 << 20, ' '), 1024, "1 0 0 rg 0 0 100 100 re f");
  const std::string outer = DeflateRepeated("", inner, 1, "");
  std::string pdf = MakePDF({PageSpec{}});
  const std::string plain = "<< /Length 25 >>\nstream\n1 0 0 rg 0 0 100 100 re f\nendstream";
  const std::string packed = "<< /Length " + std::to_string(outer.size()) +
                             " /Filter [/FlateDecode /FlateDecode] >>\nstream\n" + outer + "\nendstream";
  pdf.replace(pdf.find(plain), plain.size(), packed);
  return pdf; // the cross-reference offsets are off; the reader finds its objects again
}

/// A PDF 1.5 document whose objects are found through a cross-reference
/// stream (object 6, its /Type written TYPE) and whose catalogue names an
/// object kept in an object stream (object 4). Either stream is Flate
/// inside Flate, and either may hold 1 GiB of padding after its data.
std::string MakeStreamsPDF(bool objectStreamBomb, bool crossReferenceBomb, const std::string& type = "/XRef") {
  const size_t padding = 1024; // megabytes
  const std::string kept = "5 0 << /Kept true >>";
  const std::string objects = objectStreamBomb ? DeflateRepeated(kept, std::string(1 << 20, ' '), padding, "")
                                               : DeflateRepeated(kept, std::string(), 0, "");
  const std::string objectStream = DeflateRepeated("", objects, 1, "");
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /Kept 5 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Type /ObjStm /N 1 /First 4 /Length " + std::to_string(objectStream.size()) +
          " /Filter [/FlateDecode /FlateDecode] >>\nstream\n" + objectStream + "\nendstream"};
  std::string out = "%PDF-1.5\n";
  std::string rows;
  auto row = [&](int kind, uint32_t field, uint16_t index) {
    rows += char(kind);
    for (int shift = 24; shift >= 0; shift -= 8) rows += char((field >> shift) & 0xFF);
    rows += char(index >> 8), rows += char(index & 0xFF);
  };
  row(0, 0, 65535);
  for (size_t i = 0; i < bodies.size(); ++i) {
    row(1, uint32_t(out.size()), 0);
    out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  row(2, 4, 0);
  const size_t xref = out.size();
  row(1, uint32_t(xref), 0);
  const std::string entries = crossReferenceBomb ? DeflateRepeated(rows, std::string(1 << 20, '\0'), padding, "")
                                                 : DeflateRepeated(rows, std::string(), 0, "");
  const std::string packed = DeflateRepeated("", entries, 1, "");
  out += "6 0 obj\n<< /Type " + type + " /Size 7 /W [1 4 2] /Root 1 0 R /Length " + std::to_string(packed.size()) +
         " /Filter [/FlateDecode /FlateDecode] >>\nstream\n" + packed + "\nendstream\nendobj\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

/// The process's peak resident size so far, in bytes.
uint64_t PeakResidentBytes() {
  struct rusage usage;
  ::getrusage(RUSAGE_SELF, &usage);
  return uint64_t(usage.ru_maxrss) * 1024;
}

FBPDFFormat& PdfFormatHandler() { return static_cast<FBPDFFormat&>(*FBPDFFormat::Instance()); }

/// Runs body on a fresh thread that stops the engine at its end.
template <typename F> void OnThread(F body) {
  std::thread([&] {
    body();
    FBPDFFormat::ShutdownKobrel();
  }).join();
}

struct PDFHandler : ::testing::Test {
  static void SetUpTestSuite() { SetKobrelLibraryPath(KOBREL_TEST_LIBRARY); }
  void TearDown() override { FBPDFFormat::ShutdownKobrel(); }
};

uint32_t PixelAt(const PixelsPtr& p, uint32_t x, uint32_t y) {
  const uint8_t* at = p->Base() + uint64_t(y) * p->rowBytes + 4 * x;
  return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

} // namespace

TEST(PDFBinding, FixedExtentsRoundToWholePixels) {
  const struct {
    int32_t fixed;
    long pixels;
  } cases[] = {{0x00018000, 2}, {0x00017FFF, 1}, {612 << 16, 612}, {-(792 << 16), 792}, {0, 0}, {-0x00018000, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(FixedToPixels(c.fixed), c.pixels) << std::hex << c.fixed;
}

namespace {

// A fake library: Core entry 5 makes atoms, entry 10 notes every version it
// is asked and answers a table only at the versions it has.
std::vector<unsigned long> gAsked;
std::vector<unsigned long> gHave;
void* gFakeTable[1] = {nullptr};

kobrel::Atom FakeAtom(const char*) { return 7; }
kobrel::HFT FakeCoreTable(kobrel::Atom, uintptr_t version) {
  gAsked.push_back(version);
  for (unsigned long have : gHave)
    if (have == version)
      return gFakeTable;
  return nullptr;
}
intptr_t FakeVersion(kobrel::HFT) { return -1; }

} // namespace

TEST(PDFBinding, OldSupportTableSearchesTheFallbackVersionsNewestFirst) {
  std::vector<void*> core(16, nullptr), support(110, nullptr);
  core[5] = reinterpret_cast<void*>(&FakeAtom);
  core[10] = reinterpret_cast<void*>(&FakeCoreTable);
  support[103] = reinterpret_cast<void*>(&FakeVersion);
  kobrel::HFTRecord record{};
  record.pairs[kCoreHFT] = {core.data(), 0x50000};
  record.pairs[kOmbrelSupportHFT] = {support.data(), 0x50000};
  kobrel_detail::SetThreadRecordForTesting(&record);

  const struct {
    std::vector<unsigned long> have;
    bool found;
    std::vector<unsigned long> asked;
  } cases[] = {
      {{0x40000}, true, {0x50001, 0x50000, 0x40005, 0x40000}},
      {{0x50000, 0x40000}, true, {0x50001, 0x50000}},
      {{0x30000}, false, {0x50001, 0x50000, 0x40005, 0x40000}},
  };
  for (const auto& c : cases) {
    gHave = c.have;
    gAsked.clear();
    unsigned long got = 1;
    kobrel::HFT table = nullptr;
    EXPECT_EQ(GetRequestedHFT("PDSysFont", 0x40000, &got, &table) != 0, c.found);
    EXPECT_EQ(gAsked, c.asked);
    EXPECT_EQ(table != nullptr, c.found);
    EXPECT_EQ(got, c.found ? c.asked.back() : 0ul);
  }
  kobrel_detail::SetThreadRecordForTesting(nullptr);
}

TEST_F(PDFHandler, Registration) {
  FBFileFormat& f = PdfFormatHandler();
  EXPECT_EQ(f.GetTypes(), std::vector<uint32_t>{0x50444620});
  EXPECT_EQ(f.GetExtensions().size(), 4u);
  for (const char* e : {"pdf", "pdp", "fn", "fnt"})
    EXPECT_TRUE(f.AcceptExtension(e)) << e;
  EXPECT_TRUE(f.GetName().Equals(Tarvo::CString("PDF document")));
  EXPECT_TRUE(f.CanHandleMultiplePages());
  EXPECT_TRUE(f.CanDoDirectXMPRead() && f.CanDoDirectXMPWrite());
}

TEST_F(PDFHandler, FNFilesMustStartWithThePDFHeader) {
  const std::string pdf = MakePDF({PageSpec{}});
  const struct {
    const char* name;
    std::string bytes;
    bool accepted;
  } cases[] = {
      {"drawing.fn", pdf, true},
      {"drawing2.FNT", pdf, true},
      {"drawing3.fn", "%!PS-Adobe-3.0\n" + std::string(40, ' '), false},
      {"drawing4.fn", "%PDF-1.4\n%%EOF\n", false}, // under 32 bytes
  };
  for (const auto& c : cases) {
    const std::string path = WriteFile(c.name, c.bytes);
    const Tarvo::CString extension = SpecFor(path).GetExtension();
    EXPECT_EQ(PdfFormatHandler().FilterFile(SpecFor(path), 0, 0, extension), c.accepted) << c.name;
  }
  // A .pdf is accepted without being read.
  EXPECT_TRUE(PdfFormatHandler().FilterFile(SpecFor(SandboxRoot() + "/absent.pdf"), 0, 0, "pdf"));
}

TEST_F(PDFHandler, PagesRenderAtTheSizeAskedNeverLarger) {
  const std::string path = WriteFile("letter.pdf", MakePDF({PageSpec{}, PageSpec{200, 100, 90}}));
  EXPECT_EQ(PdfFormatHandler().PageCount(SpecFor(path)), 2);
  const struct {
    long size;
    uint32_t width, height;
  } cases[] = {{64, 49, 64}, {256, 198, 256}, {792, 612, 792}, {4000, 612, 792}, {0, 612, 792}};
  for (const auto& c : cases) {
    ThumbnailMetaInfo info;
    PixelsPtr p = PdfFormatHandler().ReadFile(SpecFor(path), c.size, info);
    ASSERT_TRUE(p) << c.size;
    ASSERT_EQ(p->width, c.width) << c.size;
    ASSERT_EQ(p->height, c.height) << c.size;
    // The record reports the page, whatever size it was drawn at.
    EXPECT_EQ(info.imageWidth, 612);
    EXPECT_EQ(info.imageHeight, 792);
    EXPECT_EQ(info.metadataState, 1);
    EXPECT_EQ(p->channels, 4);
    EXPECT_EQ(p->rowBytes, c.width * 4);
    EXPECT_EQ(p->colorSpace, kRGB);
    // The red square sits at the lower left, white elsewhere, alpha first.
    EXPECT_EQ(PixelAt(p, 2, c.height - 3), 0xFFFF0000u) << c.size;
    EXPECT_EQ(PixelAt(p, c.width / 2, c.height / 2), 0xFFFFFFFFu) << c.size;
  }
  EXPECT_FALSE(PdfFormatHandler().RenderPage(SpecFor(path), 0, 100));
  PixelsPtr second = PdfFormatHandler().RenderPage(SpecFor(path), 2, 1000);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->width, 100u); // turned a quarter
  EXPECT_EQ(second->height, 200u);
  EXPECT_FALSE(PdfFormatHandler().RenderPage(SpecFor(path), 3, 100));
}

TEST_F(PDFHandler, AThumbnailOfAHugePageIsDrawnAtThumbnailSize) {
  // 14400 points square: the drawer is asked for the thumbnail's pixels,
  // not for the page's (or the cap's).
  const std::string path = WriteFile("square.pdf", MakePDF({PageSpec{14400, 14400}}));
  ASSERT_TRUE(FBPDFFormat::InitializePDF());
  long width = 0, height = 0, count = 0;
  DrawnPage page;
  std::unique_ptr<Tarvo::CMemoryBlock> block(
      DrawIntoMemoryMainProc(SpecFor(path), &width, &height, &count, 0, 256, &page));
  ASSERT_TRUE(block);
  EXPECT_EQ(width, 256);
  EXPECT_EQ(height, 256);
  EXPECT_EQ(count, long(256 * 3 * 256));
  EXPECT_EQ(page.width, FBPDFFormat::kMaxRenderSide);
  EXPECT_FALSE(page.stopped);
}

double ChildrenCPUSeconds() {
  struct rusage usage;
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST_F(PDFHandler, AContentBombIsStoppedAtTheDrawersLimitsAndShowsNothing) {
  StoppedFiles::Clear();
  const std::string bomb = WriteFile("bomb.pdf", MakeContentBombPDF());
  ASSERT_LT(ReadWholeFile(bomb).size(), 4096u);
  const double before = ChildrenCPUSeconds();
  testing::internal::CaptureStderr();
  ThumbnailMetaInfo info;
  EXPECT_FALSE(PdfFormatHandler().ReadFile(SpecFor(bomb), 256, info));
  // Stopped once: the next panel that asks is answered at once, and the
  // log names the file once.
  EXPECT_FALSE(PdfFormatHandler().RenderPage(SpecFor(bomb), 1, 1024));
  const std::string log = testing::internal::GetCapturedStderr();
  // Ended at its share, or at the latest by the system's limit.
  EXPECT_LE(ChildrenCPUSeconds() - before, double(ChildLimits::kBaseCPUSeconds) + 0.1);
  EXPECT_TRUE(StoppedFiles::Stopped(bomb));
  EXPECT_NE(log.find(bomb), std::string::npos) << log;
  EXPECT_EQ(log.find(bomb), log.rfind(bomb)) << log;

  // The folder's next file is drawn as ever.
  const std::string page = WriteFile("page.pdf", MakePDF({PageSpec{}}));
  PixelsPtr p = PdfFormatHandler().ReadFile(SpecFor(page), 256, info);
  ASSERT_TRUE(p);
  EXPECT_EQ(PixelAt(p, 2, p->height - 3), 0xFFFF0000u);
  EXPECT_FALSE(StoppedFiles::Stopped(page));
}

TEST_F(PDFHandler, HugePagesAreDrawnScaledDownToTheCap) {
  // The first page is beyond what a 16.16 box can hold; both keep their
  // shape. Drawn on a worker, which has no time limit.
  const std::string path = WriteFile("huge.pdf", MakePDF({PageSpec{100000, 50000}, PageSpec{10000, 20000}}));
  OnThread([&] {
    ThumbnailMetaInfo info;
    PixelsPtr first = PdfFormatHandler().ReadFile(SpecFor(path), 0, info);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, uint32_t(FBPDFFormat::kMaxRenderSide));
    EXPECT_EQ(first->height, 4096u);
    EXPECT_EQ(info.imageWidth, int32_t(first->width));
    EXPECT_EQ(info.imageHeight, int32_t(first->height));
    PixelsPtr second = PdfFormatHandler().RenderPage(SpecFor(path), 2, 0);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->width, 4096u);
    EXPECT_EQ(second->height, uint32_t(FBPDFFormat::kMaxRenderSide));
    // Red square of 100 units, drawn at 0.4096 pixels a unit, at the lower left.
    EXPECT_EQ(PixelAt(second, 20, 8192 - 20), 0xFFFF0000u);
  });
}

TEST_F(PDFHandler, AMetadataBombIsNotInflatedPastWhatAReaderUses) {
  // A packet padded to 20 MB, stored in some 20 KB, is refused whole; the
  // same packet padded to a few kilobytes is read.
  const std::string packet = Packet("padded");
  const size_t end = packet.find("<?xpacket end");
  for (const size_t megabytes : {size_t(20), size_t(0)}) {
    const std::string stored =
        DeflateRepeated(packet.substr(0, end), std::string(1 << 20, ' '), megabytes, std::string(4096, ' ') + packet.substr(end));
    std::string pdf = MakePDF({PageSpec{}}, "XMPDATA");
    const std::string plain = "/Length 7 >>\nstream\nXMPDATA\n";
    pdf.replace(pdf.find(plain), plain.size(),
                "/Length " + std::to_string(stored.size()) + " /Filter /FlateDecode >>\nstream\n" + stored + "\n");
    ZFileSpec spec = SpecFor(WriteFile("padded.pdf", pdf));
    TXMPMeta<std::string> xmp;
    bool writable = false;
    const int32_t status = PdfFormatHandler().DoDirectXMPRead(spec, xmp, writable);
    std::string label;
    if (megabytes > 0) {
      EXPECT_EQ(status, -1);
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(xmp.GetProperty(kXMP_NS_XMP, "Label", &label, nullptr));
      EXPECT_EQ(label, "padded");
    }
  }
}

// qpdf inflates cross-reference and object streams whole; a document
// whose streams would inflate past the read budget does not open, so that
// writing its metadata (which reads every object) fails, names the file
// and leaves its bytes as they were. The same document without padding
// opens and is written.
TEST_F(PDFHandler, StreamBombsAreRefusedBeforeTheDocumentIsRead) {
  struct Case {
    const char* name;
    bool objectStreamBomb, crossReferenceBomb;
    const char* type;
  } const cases[] = {
      {"object-stream-bomb.pdf", true, false, "/XRef"},
      {"xref-bomb.pdf", false, true, "/XRef"},
      {"xref-bomb-escaped.pdf", false, true, "/XR#65f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoppedFiles::Clear();
    const std::string path = WriteFile(c.name, MakeStreamsPDF(c.objectStreamBomb, c.crossReferenceBomb, c.type));
    const std::string original = ReadWholeFile(path);
    ASSERT_LT(original.size(), 4096u);
    ZFileSpec spec = SpecFor(path);
    const uint64_t peak = PeakResidentBytes();
    testing::internal::CaptureStderr();
    TXMPMeta<std::string> xmp;
    bool writable = false;
    EXPECT_EQ(PdfFormatHandler().DoDirectXMPRead(spec, xmp, writable), -1);
    xmp.SetProperty(kXMP_NS_XMP, "Rating", "5");
    xmp.SetProperty(kXMP_NS_XMP, "Label", "Red");
    EXPECT_EQ(PdfFormatHandler().DoDirectXMPWrite(spec, xmp, false), -1);
    EXPECT_EQ(PdfFormatHandler().PageCount(spec), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_LT(PeakResidentBytes(), peak + (uint64_t(200) << 20));
    EXPECT_EQ(ReadWholeFile(path), original);
    EXPECT_TRUE(StoppedFiles::Stopped(path));
    EXPECT_NE(log.find(path), std::string::npos) << log;
    EXPECT_EQ(log.find(path), log.rfind(path)) << log;
  }
  StoppedFiles::Clear();
  const std::string path = WriteFile("streams.pdf", MakeStreamsPDF(false, false));
  ZFileSpec spec = SpecFor(path);
  TXMPMeta<std::string> xmp;
  xmp.SetProperty(kXMP_NS_XMP, "Label", "Red");
  ASSERT_EQ(PdfFormatHandler().DoDirectXMPWrite(spec, xmp, false), 0);
  TXMPMeta<std::string> again;
  bool writable = false;
  ASSERT_EQ(PdfFormatHandler().DoDirectXMPRead(spec, again, writable), 0);
  std::string label;
  EXPECT_TRUE(again.GetProperty(kXMP_NS_XMP, "Label", &label, nullptr));
  EXPECT_EQ(label, "Red");
  EXPECT_FALSE(StoppedFiles::Stopped(path));
}

// A dictionary may nest arrays by the hundred thousand: the judge that
// reads every object's dictionary before the document opens passes over
// them without going a level down its own stack for each.
TEST_F(PDFHandler, ArraysNestedDeepInADictionaryAreJudgedWithoutRecursion) {
  const std::string nest = std::string(400000, '[') + std::string(400000, ']');
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
      "<< /Length 3 /Nest [ 1 " + nest + " 2 ] >>\nstream\n0 g\nendstream"};
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  // Through the handler, on a worker's thread, as the program reads it.
  const std::string path = WriteFile("nested-arrays.pdf", pdf);
  OnThread([&] { EXPECT_GE(PdfFormatHandler().PageCount(SpecFor(path)), 1); });
}

TEST_F(PDFHandler, DocumentsThatDoNotOpen) {
  const std::string path = WriteFile("broken.pdf", "%PDF-1.4\nthis is not a document at all\n");
  ZFileSpec spec = SpecFor(path);
  EXPECT_EQ(PdfFormatHandler().PageCount(spec), 1);
  ThumbnailMetaInfo info;
  EXPECT_FALSE(PdfFormatHandler().ReadFile(spec, 100, info));
  TXMPMeta<std::string> xmp;
  bool writable = false;
  EXPECT_EQ(PdfFormatHandler().DoDirectXMPRead(spec, xmp, writable), -1);
  xmp.SetProperty(kXMP_NS_XMP, "Label", "x");
  EXPECT_EQ(PdfFormatHandler().DoDirectXMPWrite(spec, xmp, false), -1);
  EXPECT_EQ(ReadWholeFile(path), "%PDF-1.4\nthis is not a document at all\n");
}

TEST_F(PDFHandler, MainThreadDrawingStopsAtItsTimeLimit) {
  const std::string path = WriteFile("slow.pdf", MakePDF({PageSpec{}}));
  pdf_detail::SetMainThreadDrawLimit(0);
  long width = 0, height = 0, count = 0;
  ASSERT_TRUE(FBPDFFormat::InitializePDF());
  std::unique_ptr<Tarvo::CMemoryBlock> block(DrawIntoMemoryMainProc(SpecFor(path), &width, &height, &count, 0));
  pdf_detail::SetMainThreadDrawLimit(15);
  // The block is still handed out; it holds what was drawn before the stop.
  ASSERT_TRUE(block);
  EXPECT_EQ(width, 612);
  EXPECT_EQ(count, long(((612 * 24 + 31) / 32) * 4 * 792));
}

TEST_F(PDFHandler, AFailedStartIsNotRetriedOnItsThread) {
  const std::string path = WriteFile("two.pdf", MakePDF({PageSpec{}, PageSpec{}}));
  OnThread([&] {
    EXPECT_EQ(FBPDFFormat::ThreadStatus(), -1);
    FBPDFFormat::ShutdownKobrel(); // never used: nothing happens
    EXPECT_EQ(FBPDFFormat::ThreadStatus(), -1);
    SetKobrelLibraryPath(SandboxRoot() + "/no-such-engine.so");
    EXPECT_EQ(PdfFormatHandler().PageCount(SpecFor(path)), 1);
    EXPECT_EQ(FBPDFFormat::ThreadStatus(), 0);
    SetKobrelLibraryPath(KOBREL_TEST_LIBRARY);
    EXPECT_EQ(PdfFormatHandler().PageCount(SpecFor(path)), 1);
    EXPECT_EQ(FBPDFFormat::ThreadStatus(), 0);
  });
  OnThread([&] { EXPECT_EQ(PdfFormatHandler().PageCount(SpecFor(path)), 2); });
}

TEST_F(PDFHandler, OneThreadsStopLeavesTheEngineToOthers) {
  const std::string path = WriteFile("shared.pdf", MakePDF({PageSpec{}, PageSpec{}, PageSpec{}}));
  ASSERT_EQ(PdfFormatHandler().PageCount(SpecFor(path)), 3);
  const int before = KobrelStartedThreads();
  OnThread([&] {
    EXPECT_EQ(PdfFormatHandler().PageCount(SpecFor(path)), 3);
    EXPECT_EQ(KobrelStartedThreads(), before + 1);
  });
  EXPECT_EQ(KobrelStartedThreads(), before);
  EXPECT_EQ(PdfFormatHandler().PageCount(SpecFor(path)), 3);
  EXPECT_TRUE(PdfFormatHandler().RenderPage(SpecFor(path), 1, 10));
  FBPDFFormat::ShutdownKobrel();
  FBPDFFormat::ShutdownKobrel(); // a second stop does nothing
  EXPECT_EQ(KobrelStartedThreads(), before - 1);
}

TEST_F(PDFHandler, XMPIsReadAndWrittenBack) {
  const std::string path = WriteFile("meta.pdf", MakePDF({PageSpec{}}, Packet("Before")));
  ::chmod(path.c_str(), 0640);
  ::setxattr(path.c_str(), "user.kelvra.test", "kept", 4, 0);
  ZFileSpec spec = SpecFor(path);
  TXMPMeta<std::string> xmp;
  bool writable = false;
  ASSERT_EQ(PdfFormatHandler().DoDirectXMPRead(spec, xmp, writable), 0);
  EXPECT_TRUE(writable);
  std::string label;
  ASSERT_TRUE(xmp.GetProperty(kXMP_NS_XMP, "Label", &label, nullptr));
  EXPECT_EQ(label, "Before");

  PixelsPtr before = PdfFormatHandler().RenderPage(spec, 1, 100);
  xmp.SetProperty(kXMP_NS_XMP, "Label", "Après");
  ASSERT_EQ(PdfFormatHandler().DoDirectXMPWrite(spec, xmp, false), 0);
  TXMPMeta<std::string> again;
  ASSERT_EQ(PdfFormatHandler().DoDirectXMPRead(spec, again, writable), 0);
  ASSERT_TRUE(again.GetProperty(kXMP_NS_XMP, "Label", &label, nullptr));
  EXPECT_EQ(label, "Après");

  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  char value[8] = {};
  EXPECT_EQ(::getxattr(path.c_str(), "user.kelvra.test", value, sizeof value), 4);
  EXPECT_STREQ(value, "kept");
  PixelsPtr after = PdfFormatHandler().RenderPage(spec, 1, 100);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(before->Base()), before->ByteCount()),
            std::string(reinterpret_cast<char*>(after->Base()), after->ByteCount()));
  // No temporary file is left beside the document.
  for (const auto& entry : std::filesystem::directory_iterator(SandboxRoot()))
    EXPECT_EQ(entry.path().filename().string().find(".meta.pdf."), std::string::npos);
}

TEST_F(PDFHandler, WrittenXMPIsWhatOtherToolsRead) {
  if (std::system("command -v gs >/dev/null && command -v qpdf >/dev/null && command -v exiftool >/dev/null && "
                  "command -v pdfinfo >/dev/null") != 0)
    GTEST_SKIP() << "gs, qpdf, exiftool or pdfinfo missing";
  const std::string source = WriteFile("plain.pdf", MakePDF({PageSpec{}, PageSpec{300, 200}}));
  const std::string fromGS = SandboxRoot() + "/from-gs.pdf";
  const std::string fromQPDF = SandboxRoot() + "/from-qpdf.pdf";
  ASSERT_EQ(std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -o '" + fromGS + "' '" + source + "'").c_str()), 0);
  ASSERT_EQ(std::system(("qpdf --object-streams=generate '" + source + "' '" + fromQPDF + "'").c_str()), 0);
  for (const std::string& path : {fromGS, fromQPDF}) {
    ZFileSpec spec = SpecFor(path);
    PixelsPtr before = PdfFormatHandler().RenderPage(spec, 2, 100);
    TXMPMeta<std::string> xmp;
    bool writable = false;
    PdfFormatHandler().DoDirectXMPRead(spec, xmp, writable);
    xmp.SetProperty(kXMP_NS_XMP, "Label", "Written by us");
    ASSERT_EQ(PdfFormatHandler().DoDirectXMPWrite(spec, xmp, false), 0) << path;
    EXPECT_NE(RunText("exiftool -s3 -XMP:Label '" + path + "'").find("Written by us"), std::string::npos) << path;
    EXPECT_NE(RunText("pdfinfo -meta '" + path + "'").find("Written by us"), std::string::npos) << path;
    EXPECT_EQ(PdfFormatHandler().PageCount(spec), 2);
    PixelsPtr after = PdfFormatHandler().RenderPage(spec, 2, 100);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(before->Base()), before->ByteCount()),
              std::string(reinterpret_cast<char*>(after->Base()), after->ByteCount()));
  }
}

TEST_F(PDFHandler, EncryptedDocumentsAreNotWritten) {
  if (std::system("command -v qpdf >/dev/null") != 0)
    GTEST_SKIP() << "qpdf missing";
  const std::string source = WriteFile("open.pdf", MakePDF({PageSpec{}}, Packet("Locked")));
  const std::string path = SandboxRoot() + "/encrypted.pdf";
  ASSERT_EQ(std::system(("qpdf --encrypt '' owner 256 -- '" + source + "' '" + path + "'").c_str()), 0);
  const std::string original = ReadWholeFile(path);
  ZFileSpec spec = SpecFor(path);
  TXMPMeta<std::string> xmp;
  bool writable = true;
  PdfFormatHandler().DoDirectXMPRead(spec, xmp, writable);
  EXPECT_FALSE(writable);
  xmp.SetProperty(kXMP_NS_XMP, "Label", "Changed");
  EXPECT_EQ(PdfFormatHandler().DoDirectXMPWrite(spec, xmp, false), -1);
  EXPECT_EQ(ReadWholeFile(path), original);
}

TEST_F(PDFHandler, OnlyUTF8BecomesALibraryText) {
  // A packet that cannot become a text is not written (the write answers -1).
  ASSERT_TRUE(FBPDFFormat::InitializePDF());
  for (const char* bytes : {"\xFF\xFE packet", "\xC0\x80", "\xED\xA0\x80x", "caf\xC3"})
    EXPECT_EQ(KobrelCall<void*>(kZQExtraHFT, 4, bytes, int32_t(2)), nullptr) << bytes;
  void* text = KobrelCall<void*>(kZQExtraHFT, 4, "caf\xC3\xA9 \xF0\x9F\x93\x84", int32_t(2));
  ASSERT_NE(text, nullptr);
  std::string back;
  ZQTextToStdString(text, back);
  EXPECT_EQ(back, "caf\xC3\xA9 \xF0\x9F\x93\x84");
  KobrelCall<void>(kZQExtraHFT, 12, text);
}
