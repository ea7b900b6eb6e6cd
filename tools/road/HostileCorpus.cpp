// HostileCorpus.cpp - the hostile corpus and its ordinary files, made byte by byte.
#include "tools/road/HostileCorpus.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace road {
namespace {

// Bytes ------------------------------------------------------------------------------------

void Le16(std::string& b, unsigned v) { b += char(v), b += char(v >> 8); }
void Le32(std::string& b, uint32_t v) { Le16(b, v & 0xFFFF), Le16(b, v >> 16); }
void Be16(std::string& b, unsigned v) { b += char(v >> 8), b += char(v); }
void Be32(std::string& b, uint32_t v) { Be16(b, v >> 16), Be16(b, v & 0xFFFF); }

// SIZE bytes of FILL deflated as a zlib stream, fed a megabyte at a time.
std::string Deflate(const std::string& head, uint64_t size, char fill, const std::string& tail = {}) {
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) throw std::runtime_error("road: zlib");
  std::string out, chunk(1 << 20, fill), buffer(1 << 16, '\0');
  const auto feed = [&](const char* data, size_t n, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(n);
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer.data());
      z.avail_out = uInt(buffer.size());
      deflate(&z, flush);
      out.append(buffer.data(), buffer.size() - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
  };
  feed(head.data(), head.size(), Z_NO_FLUSH);
  for (uint64_t left = size; left > 0;) {
    const size_t n = size_t(std::min<uint64_t>(left, chunk.size()));
    feed(chunk.data(), n, Z_NO_FLUSH);
    left -= n;
  }
  feed(tail.data(), tail.size(), Z_FINISH);
  deflateEnd(&z);
  return out;
}

std::string Compress(const std::string& data) { return Deflate(data, 0, ' '); }

// TIFF ---------------------------------------------------------------------------------------

struct TiffEntry {
  uint16_t tag, type;  // 3 SHORT, 4 LONG
  uint32_t count, value;
};

// A little-endian TIFF: one directory of ENTRIES (sorted), DATA after it,
// where the entries' values of kData point. NEXT: the next directory's
// offset (8 points back at this one).
constexpr uint32_t kData = 0xFFFFFFFF;
std::string Tiff(std::vector<TiffEntry> entries, const std::string& data, uint32_t next = 0) {
  std::string b = "II*";
  b += '\0';
  Le32(b, 8);
  const uint32_t dataAt = 8 + 2 + 12 * uint32_t(entries.size()) + 4;
  Le16(b, unsigned(entries.size()));
  for (const TiffEntry& e : entries) {
    Le16(b, e.tag), Le16(b, e.type), Le32(b, e.count);
    const uint32_t v = e.value == kData ? dataAt : e.value;
    if (e.type == 3 && e.count == 1)
      Le16(b, v), Le16(b, 0);
    else
      Le32(b, v);
  }
  Le32(b, next);
  return b + data;
}

std::vector<TiffEntry> Strip(uint32_t w, uint32_t h, uint16_t bits, uint16_t compression, uint16_t photometric,
                             uint32_t bytes) {
  return {{256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 1, bits}, {259, 3, 1, compression}, {262, 3, 1, photometric},
          {273, 4, 1, kData}, {277, 3, 1, 1}, {278, 4, 1, h}, {279, 4, 1, bytes}};
}

// PackBits runs of zero, 128 bytes for every two, to fill SIZE bytes.
std::string PackBitsZeros(size_t size) {
  std::string b;
  while (b.size() + 2 <= size) b += "\x81", b += '\0';
  return b;
}

// PDF ----------------------------------------------------------------------------------------

// A PDF of OBJECTS (numbered from 1, the first the catalogue) with a true
// cross-reference table.
std::string Pdf(const std::vector<std::string>& objects) {
  std::string b = "%PDF-1.4\n";
  std::vector<size_t> at;
  for (size_t i = 0; i < objects.size(); ++i) {
    at.push_back(b.size());
    b += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = b.size();
  b += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : at) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    b += line;
  }
  b += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
       std::to_string(xref) + "\n%%EOF\n";
  return b;
}

std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string OnePage(const std::string& box, const std::string& contents, const std::string& pages = "/Count 1") {
  return Pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] " + pages + " >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [" + box + "] /Contents 4 0 R >>", contents});
}

// EPS ----------------------------------------------------------------------------------------

std::string Eps(const std::string& program) {
  return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n" + program + "\n%%EOF\n";
}

// PNG ----------------------------------------------------------------------------------------

std::string Chunk(const std::string& type, const std::string& data) {
  std::string b;
  Be32(b, uint32_t(data.size()));
  const std::string body = type + data;
  b += body;
  Be32(b, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  return b;
}

std::string Png(uint32_t w, uint32_t h, int depth, int colour, bool interlaced, const std::string& between,
                const std::string& idat) {
  std::string ihdr;
  Be32(ihdr, w), Be32(ihdr, h);
  ihdr += char(depth), ihdr += char(colour), ihdr += '\0', ihdr += '\0', ihdr += char(interlaced ? 1 : 0);
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + between + idat + Chunk("IEND", "");
}

// Image data of zero rows, deflated to at most about BYTES.
std::string ZeroRows(size_t bytes) { return Chunk("IDAT", Deflate("", uint64_t(bytes) * 1000, '\0')); }

// JPEG ---------------------------------------------------------------------------------------

// A JPEG stream built as the least an encoder may spend: one quantisation
// table, Huffman tables of one one-bit code each, entropy-coded data of
// zero bits (a DC category of 0, an end of block; in a progressive AC scan
// a run of 2^14 ends of band). AC_SCANS more scans of the first
// component's AC band follow the first; PAD_TO, when larger, is reached
// with a comment.
std::string Jpeg(int w, int h, int components, bool progressive, size_t firstScanBytes, int acScans = 0,
                 size_t padTo = 0, const std::string& app = {}) {
  std::string b = "\xFF\xD8";
  b += app;
  b += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
  b += '\xFF', b += char(progressive ? 0xC2 : 0xC0);
  Be16(b, unsigned(8 + 3 * components));
  b += '\x08';
  Be16(b, unsigned(h)), Be16(b, unsigned(w));
  b += char(components);
  for (int c = 1; c <= components; ++c) b += char(c), b += '\x11', b += '\0';
  for (int table = 0; table < 2; ++table) {
    b += std::string("\xFF\xC4\x00\x14", 4);
    b += char(table << 4), b += '\x01', b += std::string(15, '\0');
    b += char(table == 1 && progressive ? 0xE0 : 0x00);
  }
  const size_t commentAt = b.size();
  b += "\xFF\xDA";
  Be16(b, unsigned(6 + 2 * components));
  b += char(components);
  for (int c = 1; c <= components; ++c) b += char(c), b += '\0';
  b += '\0', b += char(progressive ? 0 : 63), b += '\0';
  b += std::string(firstScanBytes, '\0');
  const uint64_t blocks = uint64_t((w + 7) / 8) * uint64_t((h + 7) / 8), bits = (blocks + 16383) / 16384 * 15;
  for (int scan = 0; scan < acScans; ++scan) {
    b += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x01\x3F\x00", 10) + std::string(size_t(bits / 8), '\0');
    if (bits % 8) b += char(0xFF >> (bits % 8));
  }
  b += "\xFF\xD9";
  if (padTo >= b.size() + 4) {
    const size_t pad = padTo - b.size();
    std::string comment = "\xFF\xFE";
    Be16(comment, unsigned(pad - 2));
    comment.resize(pad, ' ');
    b.insert(commentAt, comment);
  }
  return b;
}

// An Exif segment whose thumbnail is THUMB.
std::string ExifThumbnail(const std::string& thumb) {
  std::string tiff = "II*";
  tiff += '\0';
  Le32(tiff, 8);
  Le16(tiff, 0), Le32(tiff, 14);  // IFD0: no entries; IFD1 at 14
  Le16(tiff, 2);
  Le16(tiff, 0x0201), Le16(tiff, 4), Le32(tiff, 1), Le32(tiff, 14 + 2 + 24 + 4);
  Le16(tiff, 0x0202), Le16(tiff, 4), Le32(tiff, 1), Le32(tiff, uint32_t(thumb.size()));
  Le32(tiff, 0);
  tiff += thumb;
  std::string b = "\xFF\xE1";
  Be16(b, unsigned(2 + 6 + tiff.size()));
  return b + std::string("Exif\0\0", 6) + tiff;
}

const std::string kXmpHead =
    "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>";
const std::string kXmpTail = "</dc:title></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";

}  // namespace

std::vector<CorpusFile> HostileCorpus() {
  std::vector<CorpusFile> c;
  const auto add = [&c](std::string name, std::string kind, std::string family, std::string bytes) {
    if (bytes.size() > kCorpusMaxBytes) throw std::runtime_error("road: corpus file " + name + " is over 64 KB");
    c.push_back({std::move(name), std::move(kind), std::move(family), std::move(bytes)});
  };
  // TIFF: one strip or tile stated whole, strips by the million, a loop of directories.
  {
    const size_t data = 60 * 1024 - 122;
    add("packbits-strip-30000.tif", "TIFF", "strips", Tiff(Strip(30000, 30000, 8, 32773, 1, uint32_t(data)), PackBitsZeros(data)));
    // A row of white codes as one bit each (vertical, no change): the whole picture in 7.5 KB.
    std::string g4(7500, '\xFF');
    g4 += std::string("\x00\x10\x01", 3);
    add("g4-60000.tif", "TIFF", "stated size", Tiff(Strip(60000, 60000, 1, 4, 0, uint32_t(g4.size())), g4));
    add("packbits-tile-30000.tif", "TIFF", "tiles",
        Tiff({{256, 4, 1, 30000}, {257, 4, 1, 30000}, {258, 3, 1, 8}, {259, 3, 1, 32773}, {262, 3, 1, 1},
              {277, 3, 1, 1}, {322, 4, 1, 30000}, {323, 4, 1, 30000}, {324, 4, 1, kData}, {325, 4, 1, 30000}},
             PackBitsZeros(30000)));
    add("strip-count-4000000.tif", "TIFF", "counts",
        Tiff({{256, 4, 1, 1}, {257, 4, 1, 4000000}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
              {273, 4, 4000000, 200}, {277, 3, 1, 1}, {278, 4, 1, 1}, {279, 4, 4000000, 200}},
             std::string(64, '\0')));
    const size_t small = 64 * 64;
    add("directory-loop.tif", "TIFF", "loops",
        Tiff(Strip(64, 64, 8, 1, 1, uint32_t(small)), std::string(small, '\x80'), 8));
  }
  // PDF: a page of 200 inches, Flate inside Flate of 1 GiB, nesting, a page tree that loops.
  {
    add("page-14400pt.pdf", "PDF", "stated size", OnePage("0 0 14400 14400", Stream("", "0 0 1 rg 0 0 14400 14400 re f")));
    const std::string inner = Deflate("", uint64_t(1) << 30, ' ');
    add("flate-in-flate-1GiB.pdf", "PDF", "inflation",
        OnePage("0 0 612 792", Stream("/Filter [/FlateDecode /FlateDecode]", Compress(inner))));
    add("nested-arrays.pdf", "PDF", "nesting",
        OnePage("0 0 612 792", Stream("/Nest " + std::string(20000, '[') + std::string(20000, ']'), "0 g")));
    add("page-tree-loop.pdf", "PDF", "loops",
        Pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2000000000 >>",
             "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>"}));
  }
  // EPS: strings kept in an array, a loop, recursion, an image stated huge.
  {
    add("strings-in-array.eps", "EPS", "stated size", Eps("/a 65535 array def 0 1 65534 { a exch 65535 string put } for"));
    add("loop.eps", "EPS", "loops", Eps("{ 1 pop } loop"));
    add("recursion.eps", "EPS", "nesting", Eps("/f { f } def f"));
    add("image-60000.eps", "EPS", "stated size",
        Eps("0 0 translate 100 100 scale 60000 60000 8 [60000 0 0 60000 0 0] { <00> } image showpage"));
  }
  // PNG: 1-bit interlaced pictures of 5-15 KB, 8-bit too, a frame stated huge, an XMP packet that inflates to 62 MB.
  {
    add("interlaced-1bit-30000.png", "PNG", "interlace", Png(30000, 30000, 1, 0, true, "", ZeroRows(10 * 1024)));
    add("interlaced-1bit-32000.png", "PNG", "interlace", Png(32000, 32000, 1, 0, true, "", ZeroRows(5 * 1024)));
    add("interlaced-8bit-10000.png", "PNG", "interlace", Png(10000, 10000, 8, 0, true, "", ZeroRows(15 * 1024)));
    add("frame-100000.png", "PNG", "stated size", Png(100000, 100000, 8, 2, false, "", ZeroRows(8 * 1024)));
    std::string itxt = "XML:com.adobe.xmp";
    itxt += '\0', itxt += '\x01', itxt += '\0', itxt += '\0', itxt += '\0';
    itxt += Deflate(kXmpHead, uint64_t(62) << 20, ' ', kXmpTail);
    add("itxt-xmp-62MB.png", "PNG", "inflation", Png(16, 16, 8, 0, false, Chunk("iTXt", itxt), ZeroRows(1)));
    std::string idats;
    for (int i = 0; i < 5000; ++i) idats += Chunk("IDAT", "");
    add("idat-5000.png", "PNG", "counts", Png(64, 64, 8, 0, false, "", idats + ZeroRows(1)));
  }
  // JPEG: frames their bytes cannot fill, progressive or not, 1500 scans, an embedded thumbnail of 60000 x 60000.
  {
    add("progressive-6400.jpg", "JPEG", "stated size", Jpeg(6400, 6400, 3, true, 62 * 1024 - 200));
    add("progressive-8192-grey.jpg", "JPEG", "stated size", Jpeg(8192, 8192, 1, true, 62 * 1024 - 200));
    add("frame-60000-841.jpg", "JPEG", "stated size", Jpeg(60000, 60000, 3, false, 0, 0, 841));
    add("baseline-63877x50944-166.jpg", "JPEG", "stated size", Jpeg(63877, 50944, 1, false, 26));
    add("scans-1500.jpg", "JPEG", "scans", Jpeg(4096, 2048, 1, true, 16384, 1499));
    add("exif-thumbnail-60000.jpg", "JPEG", "embedded",
        Jpeg(64, 64, 1, false, 32, 0, 0, ExifThumbnail(Jpeg(60000, 60000, 3, false, 0))));
  }
  // A display-list record of 6 bytes that states 151 MiB.
  {
    std::string list = "KQDL";
    Le32(list, 1);
    list += '\x01';
    Le32(list, 151u << 20);
    add("record-151MiB.kqdl", "display list", "stated size", list);
  }
  return c;
}

std::vector<CorpusFile> OrdinaryCorpus() {
  std::vector<CorpusFile> c;
  const auto add = [&c](std::string name, std::string kind, std::string bytes, Rgb colour) {
    c.push_back({std::move(name), std::move(kind), "ordinary", std::move(bytes), false, colour});
  };
  constexpr int kW = 240, kH = 180;
  // Half plain, half stripes, as the road's photos are.
  const auto pixel = [](int x, int y, Rgb colour) {
    if (x < kW / 2) return colour;
    const uint8_t v = ((x / 6 + y / 6) % 2) ? 40 : 215;
    return Rgb{v, v, v};
  };
  {
    const Rgb colour{30, 190, 40};
    std::string pixels;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const Rgb p = pixel(x, y, colour);
        pixels += char(p.r), pixels += char(p.g), pixels += char(p.b);
      }
    add("scan.tif", "TIFF",
        Tiff({{256, 4, 1, kW}, {257, 4, 1, kH}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 2}, {273, 4, 1, kData},
              {277, 3, 1, 3}, {278, 4, 1, kH}, {279, 4, 1, uint32_t(pixels.size())}},
             pixels),
        colour);
  }
  {
    const Rgb colour{200, 30, 190};
    std::string rows;
    for (int y = 0; y < kH; ++y) {
      rows += '\0';
      for (int x = 0; x < kW; ++x) {
        const Rgb p = pixel(x, y, colour);
        rows += char(p.r), rows += char(p.g), rows += char(p.b);
      }
    }
    add("logo.png", "PNG", Png(kW, kH, 8, 2, false, "", Chunk("IDAT", Compress(rows))), colour);
  }
  {
    const Rgb colour{240, 130, 10};
    const auto f = [](uint8_t v) { return std::to_string(v / 255.0).substr(0, 5); };
    const std::string rg = f(colour.r) + " " + f(colour.g) + " " + f(colour.b);
    add("page.pdf", "PDF", OnePage("0 0 400 300", Stream("", rg + " rg 0 0 200 300 re f 0.2 g 200 0 200 300 re f")),
        colour);
    add("drawing.eps", "EPS",
        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 400 300\n" + rg +
            " setrgbcolor 0 0 200 300 rectfill 0.2 setgray 200 0 200 300 rectfill\nshowpage\n%%EOF\n",
        colour);
  }
  // The photo is made by the road fixtures (a real camera-like JPEG); its
  // entry here holds no bytes.
  add("photo.jpg", "JPEG", "", Rgb{20, 200, 200});
  return c;
}

std::string WriteCorpusFile(const std::string& folder, const CorpusFile& file) {
  fs::create_directories(folder);
  const std::string path = folder + "/" + file.name;
  std::ofstream out(path, std::ios::binary);
  out << file.bytes;
  if (!out) throw std::runtime_error("road: cannot write " + path);
  return path;
}

}  // namespace road
