//===- tools/road/RoadFixtures.cpp - Folders of photos for the road tests -===//

#include "tools/road/RoadFixtures.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/road/RoadProcess.h"

namespace fs = std::filesystem;

namespace road {
namespace {

// Makes the photos, clip, document and camera raws that road tests work on, and reads results back
// from files and screenshots. Tool-made files go through Kept, which copies one from the store
// that FixtureStore finds, or else runs its maker and stores the result. Must turns a failed tool
// into an exception, so a maker that fails leaves nothing in the store. The raws are put together
// byte by byte from TIFF directories or CIFF heaps around JPEGs from MakePhoto. A made photo
// carries a plain signature colour, by which ShowsCardThumbnails and StarsUnder find it on the
// screen through SolidBox.
void Must(const std::vector<std::string>& argv) {
  Output o = Run(argv, std::chrono::seconds(120));
  if (!o.Ok()) {
    std::string cmd;
    for (auto& a : argv) cmd += a + " ";
    throw std::runtime_error("road: " + cmd + "failed: " + o.err);
  }
}

// Two lower-case digits a channel: {150, 90, 40} gives "#965a28". Callers that need the bare
// digits, such as store names and ffmpeg's 0x form, drop the first character.
std::string Hex(Rgb c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return buf;
}

// The fixtures' store. Each fixture file is made by the same commands from
// the same arguments (its pattern's seed among them), so the file made once
// is the file made again: a later test, in this process or another, is
// given a copy of the one kept rather than running the tools anew (a
// photo's ImageMagick and exiftool runs cost about half a second of a core,
// and a test makes several). The store lies in the build tree beside this
// program, in a folder named after this program's and the tools' sizes and
// times, so that a fixture changed in the code or a tool updated is made
// afresh. Empty when there is none to be had: every fixture is then made.
std::string FixtureStore() {
  // Worked out once per process: the stamps, and the clearing of old folders, happen at the first
  // call only.
  static const std::string store = [] {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string();
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the stamps
    auto mix = [&](const std::string& text) {
      for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    };
    auto stamp = [&](const std::string& file) {
      struct stat st {};
      // A file that cannot be looked at adds nothing to the hash. The colons and the semicolon
      // keep neighbouring stamps from running into each other.
      if (stat(file.c_str(), &st) == 0)
        mix(file + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
            std::to_string(st.st_mtim.tv_nsec) + ";");
    };
    stamp(self.string());
    const char* path = std::getenv("PATH");
    // Stamps the first executable of each name along PATH, the one a run by bare name would find,
    // so that putting another copy in front changes the store's name too.
    for (const char* tool : {"convert", "exiftool", "ffmpeg"}) {
      std::istringstream dirs(path ? path : "");
      std::string dir;
      while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) {
          stamp(dir + "/" + tool);
          break;
        }
    }
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    const fs::path all = self.parent_path() / "road-fixtures", folder = all / name;
    // A missing folder means that the program or a tool has changed, or that nothing was kept so
    // far. In the latter case the listing of the parent gives no entries, because the error goes
    // to ec instead of being thrown.
    if (!fs::exists(folder, ec)) {
      // What an earlier build kept is of no more use.
      for (const auto& old : fs::directory_iterator(all, ec)) fs::remove_all(old.path(), ec);
      ec.clear();
      fs::create_directories(folder, ec);
    }
    // Failing to make the folder costs time only: Kept takes an empty name as "no store" and runs
    // each maker.
    return ec ? std::string() : folder.string();
  }();
  return store;
}

// Gives PATH the fixture kept as NAME (a name that holds every argument
// that makes it); when none is kept yet, MAKE makes PATH and a copy of it is
// kept as NAME for the next.
void Kept(const std::string& name, const std::string& path, const std::function<void()>& make) {
  const std::string store = FixtureStore();
  if (store.empty()) return make();
  const std::string kept = store + "/" + name;
  std::error_code ec;
  // The copy itself is the test for a kept fixture, so there is no gap between looking for it and
  // taking it. Being a copy and not a link, PATH can be edited or have its mode changed without
  // touching the one in the store.
  if (fs::copy_file(kept, path, fs::copy_options::overwrite_existing, ec)) return;
  make();
  // Whole or not at all: a test beside this one may copy it at any time.
  const std::string part = kept + ".part-" + std::to_string(getpid());
  // The process id keeps the part files of parallel tests apart, and the rename puts the finished
  // file in place in one step; when two tests make the same fixture, the later rename simply
  // replaces the earlier file.
  if (fs::copy_file(path, part, fs::copy_options::overwrite_existing, ec)) fs::rename(part, kept, ec);
  // A failure to keep the fixture is no failure of the test, since PATH has been made by now. Only
  // the part file is cleared away, and a later caller makes the fixture again.
  if (ec) fs::remove(part, ec);
}

// A store name's part for the colour C.
std::string Named(Rgb c) { return Hex(c).substr(1); }

// A one-page PDF of a plain colour with a darker square: enough for a
// document's thumbnail and preview.
void MakePdf(const std::string& path) {
  // The first fill covers the whole page and has to agree with kLetterColour: 0.2, 0.6 and 0.9 of
  // 255 are 51, 153 and 230 when rounded. Change the two together.
  const std::string content = "0.2 0.6 0.9 rg 0 0 300 400 re f 0.2 0.1 0.6 rg 60 120 180 160 re f\n";
  // An object's number is its place in this list plus one, and the references inside the texts ("2
  // 0 R", "4 0 R") count on that order.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 4 0 R /Resources << >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, as the cross-reference table wants the byte at which "N
    // 0 obj" begins. The first is 9, the length of the header line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  // One more than the objects, for the free entry 0 that opens the table.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char line[32];
    // An entry must be exactly 20 bytes, because readers seek by its number; the space before the
    // newline makes up the length.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  std::ofstream(path, std::ios::binary) << pdf;
}

// Raws as cameras lay them out: little-endian TIFF directories and CIFF
// heaps.
void Put16(std::string& b, uint32_t v) { b += char(v & 0xFF), b += char((v >> 8) & 0xFF); }
// Low half first, so 0x00010002 is written as 02 00 01 00.
void Put32(std::string& b, uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }
// Gives each value two bytes, low byte first: 6000 (0x1770) becomes 70 17. Anything above 65535
// loses its upper bits without notice.
std::string Shorts(std::initializer_list<uint32_t> v) {
  std::string b;
  for (uint32_t x : v) Put16(b, x);
  return b;
}
std::string Longs(std::initializer_list<uint32_t> v) {
  std::string b;
  for (uint32_t x : v) Put32(b, x);
  return b;
}
// The value holds bytes already in file order, while count is in units of the type: three shorts
// are count 3 and six bytes. Nothing checks one against the other, so a new entry must get both
// right.
struct TiffEntry {
  uint16_t tag, type;
  uint32_t count;
  std::string value;
};
// A directory at AT: entries, the next one's offset, then the longer values.
std::string TiffDirectory(std::vector<TiffEntry> entries, uint32_t at, uint32_t next = 0) {
  // TIFF wants a directory's entries in ascending order of tag; sorting here lets callers list
  // them in any order.
  std::sort(entries.begin(), entries.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
  std::string out, extra;
  Put16(out, uint32_t(entries.size()));
  // Where the longer values begin, counted from the start of the file: 2 bytes of entry count, 12
  // an entry, 4 for the next directory's offset. Seven entries at 8 put them at 8 + 2 + 84 + 4 =
  // 98.
  const uint32_t base = at + 2 + 12 * uint32_t(entries.size()) + 4;
  for (const TiffEntry& e : entries) {
    Put16(out, e.tag), Put16(out, e.type), Put32(out, e.count);
    // Values of up to four bytes sit in the entry itself, filled up with zeros; a longer one
    // leaves its offset there instead.
    if (e.value.size() <= 4) {
      out += e.value + std::string(4 - e.value.size(), '\0');
    } else {
      Put32(out, base + uint32_t(extra.size()));
      extra += e.value;
      // Padding keeps the next value on an even offset. It comes after the entry is written and so
      // is not part of any count.
      if (extra.size() & 1) extra += '\0';
    }
  }
  Put32(out, next);
  return out + extra;
}
// Lays out the records' bytes, then their table, then the table's offset in the last four bytes.
// Offsets count from the heap's own start, which is why a finished heap can be nested as a record
// of another. One record of 3 bytes is padded to 4, so its table starts at 4 and the heap is 4 + 2
// + 10 + 4 = 20 bytes long.
std::string CiffHeap(const std::vector<std::pair<uint16_t, std::string>>& records) {
  std::string data, table;
  for (const auto& [tag, bytes] : records) {
    Put16(table, tag), Put32(table, uint32_t(bytes.size())), Put32(table, uint32_t(data.size()));
    data += bytes;
    if (data.size() & 1) data += '\0';
  }
  // Must be taken before the record count is appended, since the table begins with that count.
  const uint32_t at = uint32_t(data.size());
  Put16(data, uint32_t(records.size()));
  data += table;
  Put32(data, at);
  return data;
}
// The fixed seed gives the same bytes on each call, and a shorter run is the start of a longer
// one. The top byte of each step is used because the low bits of such a generator repeat after a
// few steps.
std::string Noise(size_t n) {
  std::string b(n, '\0');
  uint32_t seed = 7;
  for (char& c : b) c = char((seed = seed * 1103515245u + 12345u) >> 24);
  return b;
}
// A PowerShot's CRW: its compressed sensor data first (SENSOR bytes of the
// WIDTH x HEIGHT it claims), the thumbnail record, the properties' heaps.
std::string CameraCrw(const std::string& thumbnail, uint32_t width, uint32_t height, size_t sensor) {
  // The explicit length keeps the zero bytes inside the literal: 5 + 1 + 18 characters, seven
  // written zeros and the literal's own terminator make 32.
  const std::string exif = CiffHeap({{0x080A, std::string("Canon\0Canon PowerShot G2\0\0\0\0\0\0\0", 32)},
                                     {0x1810, Longs({width, height, 0x3F800000, 0})}});
  const std::string props =
      CiffHeap({{0x300B, exif}, {0x1031, Shorts({0, width, height, 0, 0, width - 1, height - 1, 0})}});
  const std::string root = CiffHeap({{0x2005, Noise(sensor)}, {0x2008, thumbnail}, {0x300A, props}});
  std::string file("II", 2);
  // The header's own length, at which the root heap starts: 2 + 4 + 8 + 4 + 8 = 26.
  Put32(file, 26);
  file += "HEAPCCDR";
  Put32(file, 0x00010002);
  return file + std::string(8, '\0') + root;
}
// A CR2's layout: the full JPEG by its strip, the thumbnail by
// JPEGInterchangeFormat, lossless sensor data last, KEPT bytes of it.
std::string CameraCr2(const std::string& large, const std::string& small, size_t kept) {
  // Built with its length because the bytes contain zeros, which would end a plain literal early.
  std::string sensor("\xFF\xD8\xFF\xC3\x00\x0B\x0E\x0F\xA0\x17\x70\x01\x01\x11\x00", 15);
  sensor += Noise(large.size() * 4);
  std::string d0, d1, d2;
  uint32_t largeAt = 0, smallAt = 0, sensorAt = 0, at1 = 0, at2 = 0;
  // Each directory holds offsets that depend on the directories' sizes. An offset takes four bytes
  // whatever its value, so the first pass, with zeros, already gives the final sizes, and the
  // second writes the true places: at1 is 118, at2 160 and largeAt 202.
  for (int pass = 0; pass < 2; ++pass) {
    d0 = TiffDirectory({{256, 3, 1, Shorts({6000})}, {257, 3, 1, Shorts({4000})}, {259, 3, 1, Shorts({6})},
                        {271, 2, 6, std::string("Canon", 6)}, {272, 2, 14, std::string("Canon EOS R0", 13)},
                        {273, 4, 1, Longs({largeAt})}, {279, 4, 1, Longs({uint32_t(large.size())})}},
                       8, at1);
    at1 = 8 + uint32_t(d0.size());
    d1 = TiffDirectory({{259, 3, 1, Shorts({6})}, {513, 4, 1, Longs({smallAt})},
                        {514, 4, 1, Longs({uint32_t(small.size())})}},
                       at1, at2);
    at2 = at1 + uint32_t(d1.size());
    d2 = TiffDirectory({{259, 3, 1, Shorts({6})}, {273, 4, 1, Longs({sensorAt})},
                        {279, 4, 1, Longs({uint32_t(sensor.size())})}},
                       at2);
    largeAt = at2 + uint32_t(d2.size());
    smallAt = largeAt + uint32_t(large.size());
    sensorAt = smallAt + uint32_t(small.size());
  }
  std::string file("II*\0", 4);
  Put32(file, 8);
  // The parts must follow in the order in which their offsets were added up. The directory still
  // states the sensor data's full length, though only its first KEPT bytes are written.
  return file + d0 + d1 + d2 + large + small + sensor.substr(0, kept);
}
// A phone's DNG: an RGB thumbnail first, its SubIFDs the CFA sensor data
// and the JPEG preview; the file ends KEPT bytes into the sensor data.
std::string CameraDng(const std::string& preview, Rgb colour, size_t kept) {
  const uint32_t tw = 96, th = 72, w = 4000, h = 3000;
  std::string thumb;
  for (uint32_t i = 0; i < tw * th; ++i) thumb += char(colour.r), thumb += char(colour.g), thumb += char(colour.b);
  // The length stated for the sensor data is 4000 x 3000 x 2 = 24,000,000 bytes, far more than is
  // written. That is why this data must come last in the file.
  const uint32_t sensorBytes = w * h * 2;
  std::string d0, dr, dp;
  uint32_t rawAt = 0, previewAt = 0, thumbAt = 0, subRaw = 0, subPreview = 0;
  // Two passes, as in CameraCr2: sizes first, offsets second. Here subRaw settles at 264,
  // subPreview at 414 and thumbAt at 492; the thumbnail's 96 x 72 x 3 = 20736 bytes then put
  // previewAt at 21228.
  for (int pass = 0; pass < 2; ++pass) {
    d0 = TiffDirectory({{254, 4, 1, Longs({1})}, {256, 4, 1, Longs({tw})}, {257, 4, 1, Longs({th})},
                        {258, 3, 3, Shorts({8, 8, 8})}, {259, 3, 1, Shorts({1})}, {262, 3, 1, Shorts({2})},
                        {271, 2, 6, std::string("Tovik", 6)}, {272, 2, 10, std::string("Phone One", 10)},
                        {273, 4, 1, Longs({thumbAt})}, {274, 3, 1, Shorts({1})}, {277, 3, 1, Shorts({3})},
                        {278, 4, 1, Longs({th})}, {279, 4, 1, Longs({uint32_t(thumb.size())})},
                        {284, 3, 1, Shorts({1})}, {330, 4, 2, Longs({subRaw, subPreview})},
                        {50706, 1, 4, std::string("\x01\x04\x00\x00", 4)},
                        {50708, 2, 16, std::string("Tovik Phone One", 16)}},
                       8);
    subRaw = 8 + uint32_t(d0.size());
    dr = TiffDirectory({{254, 4, 1, Longs({0})}, {256, 4, 1, Longs({w})}, {257, 4, 1, Longs({h})},
                        {258, 3, 1, Shorts({16})}, {259, 3, 1, Shorts({1})}, {262, 3, 1, Shorts({32803})},
                        {273, 4, 1, Longs({rawAt})}, {277, 3, 1, Shorts({1})}, {278, 4, 1, Longs({h})},
                        {279, 4, 1, Longs({sensorBytes})}, {33421, 3, 2, Shorts({2, 2})},
                        {33422, 1, 4, std::string("\x00\x01\x01\x02", 4)}},
                       subRaw);
    subPreview = subRaw + uint32_t(dr.size());
    dp = TiffDirectory({{254, 4, 1, Longs({1})}, {259, 3, 1, Shorts({7})}, {262, 3, 1, Shorts({6})},
                        {273, 4, 1, Longs({previewAt})}, {277, 3, 1, Shorts({3})},
                        {279, 4, 1, Longs({uint32_t(preview.size())})}},
                       subPreview);
    thumbAt = subPreview + uint32_t(dp.size());
    previewAt = thumbAt + uint32_t(thumb.size());
    rawAt = previewAt + uint32_t(preview.size());
  }
  std::string file("II*\0", 4);
  Put32(file, 8);
  return file + d0 + dr + dp + thumb + preview + Noise(kept);
}
// A file that cannot be opened gives an empty string, not an error.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}
void Spill(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

// Colours of the mixed folder's extra files, none of them among SignatureColours, so that a search
// for one does not name the other.
const Rgb kScanColour{150, 90, 40};
const Rgb kLetterColour{51, 153, 230};
const Rgb kLockedColour{60, 60, 200};
const Rgb kCafeColour{120, 70, 130};
const Rgb kLogoColour{255, 255, 130};
const Rgb kClipColour{200, 255, 60};
const Rgb kRawColour{255, 200, 140};

// The order is part of the contract: folder photos and cards take colours from the front, the
// eight oriented photos take the first eight, and the camera raws take indices 8 to 10.
const std::vector<Rgb>& SignatureColours() {
  static const std::vector<Rgb> colours = {
      {220, 30, 30},  {30, 190, 40},  {230, 210, 20}, {200, 30, 190}, {20, 200, 200}, {240, 130, 10},
      {110, 30, 150}, {130, 220, 120}, {250, 150, 190}, {90, 60, 20},  {10, 90, 60},   {180, 180, 40},
  };
  return colours;
}

// The left half is the plain colour, the right half blurred plasma that the seed makes repeatable.
// Halves are whole pixels, so an odd width comes out one pixel narrower. All five arguments that
// shape the picture are in the store name; a new one must join them.
void MakePhoto(const std::string& path, Rgb colour, int width, int height, int seed) {
  const std::string half = std::to_string(width / 2) + "x" + std::to_string(height);
  Kept("photo-" + Named(colour) + "-" + std::to_string(width) + "x" + std::to_string(height) + "-" +
           std::to_string(seed) + ".jpg",
       path, [&] {
         Must({"convert", "-seed", std::to_string(seed), "(", "-size", half, "xc:" + Hex(colour), ")", "(", "-size",
               half, "plasma:fractal", "-blur", "0x2", ")", "+append", "-quality", "92", path});
       });
}

PhotoFolder MakePhotoFolder(const std::string& folder, int count, bool mixed) {
  fs::create_directories(folder);
  PhotoFolder out;
  out.path = fs::canonical(folder).string();
  const auto& colours = SignatureColours();
  // Colours are not reused within a folder, since a photo is told by its colour alone; more than
  // twelve photos is therefore an error.
  if (count > int(colours.size())) throw std::runtime_error("road: too many photos for their colours");
  const std::string thumb = out.path + "/.thumb.jpg";
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo-%02d.jpg", i + 1);
    Photo p{name, out.path + "/" + name, colours[size_t(i)], i % 2 == 0 ? "beach" : "mountain"};
    // MakePhoto keeps the bare picture under a name of its own, while this name holds the tagged
    // one. Size, seed and date are not spelled out: they are fixed here or follow from the number.
    Kept("folder-" + std::to_string(i + 1) + "-" + Named(p.signature) + "-" + p.keyword + ".jpg", p.path, [&] {
      MakePhoto(p.path, p.signature, 640, 480, i + 1);
      Must({"convert", p.path, "-resize", "160x120", thumb});
      char date[64];
      // Dates rise with the photo's number: the first is 2025:06:01 10:00:00, the twelfth
      // 2025:06:12 10:11:00.
      std::snprintf(date, sizeof date, "2025:06:%02d 10:%02d:00", 1 + i, i);
      Must({"exiftool", "-q", "-overwrite_original", "-Make=RoadCam", "-Model=Road One",
            std::string("-DateTimeOriginal=") + date, "-Orientation#=1", "-XMP-dc:Subject=" + p.keyword,
            "-IPTC:Keywords=" + p.keyword, "-ThumbnailImage<=" + thumb, p.path});
    });
    out.photos.push_back(p);
  }
  // There is no thumbnail file when every photo came from the store; removing a missing file is no
  // error.
  fs::remove(thumb);
  if (mixed) {
    const std::string base = out.path + "/";
    Kept("mixed-scan.tif", base + "scan.tif", [&] {
      MakePhoto(base + "scan.jpg", kScanColour, 400, 300, 97);
      Must({"convert", base + "scan.jpg", "-compress", "lzw", base + "scan.tif"});
      fs::remove(base + "scan.jpg");
    });
    Kept("mixed-logo-half.png", base + "logo.png", [&] {
      Must({"convert", "(", "-size", "150x300", "xc:" + Hex(kLogoColour), ")", "(", "-size", "150x300",
            "radial-gradient:#ffd000-#a02000", ")", "+append", base + "logo.png"});
    });
    MakePdf(base + "letter.pdf");
    // Its left half plain, its right half moving.
    Kept("mixed-clip-half.mp4", base + "clip.mp4", [&] {
      // Two silent sources of 160x240 stand side by side as one 320x240 picture, with the tone of
      // the third input as sound. Each lasts 3 seconds at most, and the maps pick the joined
      // picture and that tone.
      Must({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
            "color=c=0x" + Hex(kClipColour).substr(1) + ":size=160x240:rate=15:duration=3", "-f", "lavfi", "-i",
            "testsrc=size=160x240:rate=15:duration=3", "-f", "lavfi", "-i", "sine=frequency=440:duration=3",
            "-filter_complex", "[0:v][1:v]hstack=inputs=2[v]", "-map", "[v]", "-map", "2:a", "-c:v", "libx264",
            "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", base + "clip.mp4"});
    });
    // A raw as a camera writes one (a DNG with its thumbnail, its JPEG
    // preview and sensor data) and its sidecar.
    Kept("mixed-IMG_0100-preview.dng", base + "IMG_0100.dng", [&] {
      MakePhoto(base + ".raw-preview.jpg", kRawColour, 640, 480, 83);
      Spill(base + "IMG_0100.dng", CameraDng(Slurp(base + ".raw-preview.jpg"), kRawColour, 4000));
      fs::remove(base + ".raw-preview.jpg");
    });
    // Shares its base name with the DNG and carries a rating of 2, which the raw itself does not
    // hold.
    std::ofstream(base + "IMG_0100.xmp")
        << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"2\"/>"
           "</rdf:RDF></x:xmpmeta>\n";
    MakePhoto(base + "locked.jpg", kLockedColour, 320, 240, 99);
    // Done after MakePhoto has kept its copy, so the stored photo keeps its ordinary mode.
    chmod((base + "locked.jpg").c_str(), 0444);
    // The byte E9 on its own is not valid UTF-8, which gives the tests a file name that cannot be
    // decoded as such.
    MakePhoto(base + "caf\xe9.jpg", kCafeColour, 320, 240, 98);
    out.others = {"scan.tif", "logo.png", "letter.pdf", "clip.mp4", "IMG_0100.dng", "IMG_0100.xmp", "locked.jpg",
                  "caf\xe9.jpg"};
  }
  return out;
}

// Gives the turn that takes an upright picture to the way it is stored, the inverse of what a
// viewer does for the tag. The flips, the half turn and the two diagonal mirrorings undo
// themselves; 6 and 8 are each other's inverse, so 6, shown by a clockwise quarter turn, is stored
// turned counter-clockwise. 1 and unknown values change nothing.
std::vector<std::string> StoredFor(int orientation) {
  switch (orientation) {
  case 2: return {"-flop"};
  case 3: return {"-rotate", "180"};
  case 4: return {"-flip"};
  case 5: return {"-transpose"};
  case 6: return {"-rotate", "-90"};
  case 7: return {"-transverse"};
  case 8: return {"-rotate", "90"};
  default: return {};
  }
}

void MakeOrientedPhoto(const std::string& path, const std::string& upright, int orientation, Rgb colour, int width,
                       int height, int seed) {
  // The quarters are the colour, black, white and plasma, no two alike, so a wrong turn or
  // mirroring shows in where they lie.
  const std::string quarter = std::to_string(width / 2) + "x" + std::to_string(height / 2);
  const std::string name = "oriented-" + Named(colour) + "-" + std::to_string(width) + "x" + std::to_string(height) +
                           "-" + std::to_string(seed);
  Kept(name + ".png", upright, [&] {
    Must({"convert", "(", "-size", quarter, "xc:" + Hex(colour), "-size", quarter, "xc:black", "+append", ")", "(",
          "-size", quarter, "xc:white", "(", "-seed", std::to_string(seed), "-size", quarter, "plasma:fractal",
          "-blur", "0x2", ")", "+append", ")", "-append", upright});
  });
  // Must follow the upright picture, which its maker reads. The orientation joins the name here
  // only, as the upright one is the same for all of them.
  Kept(name + "-" + std::to_string(orientation) + ".jpg", path, [&] {
    std::vector<std::string> store = {"convert", upright};
    for (const std::string& a : StoredFor(orientation)) store.push_back(a);
    store.insert(store.end(), {"-quality", "92", path});
    Must(store);
    const std::string thumb = path + ".thumb.jpg";
    // Made from the stored picture, so the thumbnail lies the same way and the one tag serves
    // both. It keeps its proportions within the box: 1200x800 becomes 160x107.
    Must({"convert", path, "-resize", "160x160", thumb});
    Must({"exiftool", "-q", "-overwrite_original", "-Make=RoadCam", "-Model=Road Phone",
          "-DateTimeOriginal=2025:08:01 12:00:00", "-Orientation#=" + std::to_string(orientation),
          "-ThumbnailImage<=" + thumb, path});
    fs::remove(thumb);
  });
}

PhotoFolder MakeOrientedFolder(const std::string& folder, const std::string& uprights) {
  fs::create_directories(folder);
  fs::create_directories(uprights);
  PhotoFolder out;
  out.path = fs::canonical(folder).string();
  // One photo for each EXIF orientation. The upright versions go to their own folder, so that the
  // photo folder lists the eight JPEGs alone.
  for (int n = 1; n <= 8; ++n) {
    const std::string name = "orient-" + std::to_string(n);
    Photo p{name + ".jpg", out.path + "/" + name + ".jpg", SignatureColours()[size_t(n - 1)], ""};
    MakeOrientedPhoto(p.path, uprights + "/" + name + ".png", n, p.signature, 1200, 800, 70 + n);
    out.photos.push_back(p);
  }
  return out;
}

std::vector<Photo> MakeCameraRaws(const std::string& folder) {
  fs::create_directories(folder);
  const std::string base = fs::canonical(folder).string() + "/";
  const auto& colours = SignatureColours();
  std::vector<Photo> raws;
  const char* names[] = {"CRW_0001.CRW", "IMG_0002.CR2", "PHONE_0003.dng"};
  for (size_t i = 0; i < 3; ++i) {
    Photo p{names[i], base + names[i], colours[8 + i], ""};
    const std::string jpeg = base + ".camera.jpg", small = base + ".small.jpg";
    std::string bytes;
    // The small JPEG is the only picture in the CRW; the other two raws carry a larger one besides
    // their thumbnail.
    if (i == 0) {
      MakePhoto(jpeg, p.signature, 160, 120, 80);
      bytes = CameraCrw(Slurp(jpeg), 2272, 1704, 60000);
    } else if (i == 1) {
      MakePhoto(jpeg, p.signature, 1200, 800, 81);
      Must({"convert", jpeg, "-resize", "160x120", small});
      bytes = CameraCr2(Slurp(jpeg), Slurp(small), 30000);
    } else {
      MakePhoto(jpeg, p.signature, 640, 480, 82);
      bytes = CameraDng(Slurp(jpeg), p.signature, 4000);
    }
    fs::remove(jpeg);
    // Only the CR2 makes this file; for the others the removal finds nothing and does no harm.
    fs::remove(small);
    Spill(p.path, bytes);
    raws.push_back(p);
  }
  return raws;
}

Photo MakePictureLessCrw(const std::string& folder) {
  fs::create_directories(folder);
  const std::string path = fs::canonical(folder).string() + "/CRW_0004.CRW";
  // A PowerShot's heaps with no thumbnail record, its sensor data a small
  // part of the 2272 x 1704 it claims.
  const uint32_t width = 2272, height = 1704;
  const std::string exif = CiffHeap({{0x080A, std::string("Canon\0Canon PowerShot G2\0\0\0\0\0\0\0", 32)},
                                     {0x1810, Longs({width, height, 0x3F800000, 0})}});
  const std::string props =
      CiffHeap({{0x300B, exif}, {0x1031, Shorts({0, width, height, 0, 0, width - 1, height - 1, 0})}});
  // The same as CameraCrw's root heap but for the 0x2008 record, which holds the thumbnail there.
  // Changes to the layout belong in both.
  const std::string root = CiffHeap({{0x2005, Noise(60000)}, {0x300A, props}});
  std::string file("II", 2);
  Put32(file, 26);
  file += "HEAPCCDR";
  Put32(file, 0x00010002);
  Spill(path, file + std::string(8, '\0') + root);
  // Black stands for "no picture" here; it is not a colour to look for on the screen.
  return Photo{"CRW_0004.CRW", path, Rgb{0, 0, 0}, ""};
}

std::vector<std::string> MakeCard(const std::string& root, int count) {
  const std::string dcim = root + "/DCIM/100ROAD";
  fs::create_directories(dcim);
  std::vector<std::string> out;
  const auto& colours = SignatureColours();
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.JPG", i + 1);
    const std::string path = dcim + "/" + name;
    // Colours start again after the twelfth, so the thirteenth photo looks like the first in its
    // plain half.
    const Rgb colour = colours[size_t(i) % colours.size()];
    Kept("card-" + std::to_string(i + 1) + "-" + Named(colour) + ".jpg", path, [&] {
      MakePhoto(path, colour, 800, 600, 40 + i);
      char date[64];
      std::snprintf(date, sizeof date, "2025:07:%02d 09:00:00", 1 + i);
      Must({"exiftool", "-q", "-overwrite_original", "-Make=RoadCam", "-Model=Road One",
            std::string("-DateTimeOriginal=") + date, path});
    });
    out.push_back(path);
  }
  return out;
}

// COUNT may be at most twelve, as the colours are taken by index without wrapping. A box under 200
// pixels, say 19 x 10, counts as not shown yet; a count of zero is true at once.
bool ShowsCardThumbnails(const Image& shot, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Rect box = SolidBox(shot, SignatureColours()[i]);
    if (box.width * box.height < 200) return false;
  }
  return true;
}

// The result is the front of a command line, to which the caller adds the program and its
// arguments. After the script, sh takes the card as $0; for another user the name follows as $1,
// and the shift drops it so that "$@" is the program alone. The mounts live in the new namespace
// and leave the rest of the system as it was.
std::vector<std::string> OnCard(const std::string& card) {
  // Run by root for another user, the namespace is root's own, and the
  // program (which the wrapper runs as that user) sees every file's owner
  // as it is; otherwise a user namespace makes the mount the user's.
  if (IsOtherUser(ProgramUser()))
    return {"unshare", "-m", "sh", "-c",
            "mount -t tmpfs tmpfs /media && mkdir -p \"/media/$1/ROADCARD\" && "
            "mount --bind \"$0\" \"/media/$1/ROADCARD\" && shift && exec \"$@\"",
            card, ProgramUser().name};
  return {"unshare", "-Urm", "sh", "-c",
          "mount -t tmpfs tmpfs /media && mkdir -p /media/$(id -un)/ROADCARD && "
          "mount --bind \"$0\" /media/$(id -un)/ROADCARD && exec \"$@\"",
          card};
}

// Tries the same unshare flags that OnCard uses, so the two must change together. It tests the
// namespace only, not the mounts.
bool CanMountPrivately() {
  return Run({"unshare", IsOtherUser(ProgramUser()) ? "-m" : "-Urm", "true"}).Ok();
}

// TAG goes to exiftool as it stands and so needs its dash, as in "-Orientation". Values come as
// numbers (6, not a phrase), and a tag that is not there gives an empty string.
std::string ExifTag(const std::string& path, const std::string& tag) {
  Output o = Run({"exiftool", "-s3", "-n", tag, path});
  std::string v = o.out;
  while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
  return v;
}

// Takes the output up to the first space, before the file's name. An empty result means that the
// tool failed, so two failures would compare equal.
std::string Sha256(const std::string& path) {
  Output o = Run({"sha256sum", "--", path});
  if (!o.Ok()) return {};
  return o.out.substr(0, o.out.find(' '));
}

// Returns -1 when the photo is not on the screen, which callers must tell from 0, a photo without
// stars.
int StarsUnder(const Image& shot, const Photo& p) {
  const Rect box = SolidBox(shot, p.signature);
  if (box.Empty()) return -1;
  const int centre = box.x + box.width;  // the signature is the picture's left half
  int most = 0;
  for (int y = box.Bottom() + 3; y < std::min(shot.Height(), box.Bottom() + 20); ++y) {
    int runs = 0, run = 0;
    for (int x = std::max(0, centre - 40); x < std::min(shot.Width(), centre + 40); ++x) {
      const Rgb c = shot.At(x, y);
      // Dark means a mean channel under 90: (80, 80, 80) sums to 240 and counts, (100, 100, 100)
      // to 300 and does not.
      if (int(c.r) + c.g + c.b < 3 * 90) {
        ++run;
      } else {
        // Runs shorter than four pixels are passed over as too thin for a star.
        runs += run >= 4;
        run = 0;
      }
    }
    // A run that reaches the last column has no lighter pixel to end it and is counted here.
    runs += run >= 4;
    // Rows through a star's tips find fewer or shorter runs, so the fullest row gives the number.
    most = std::max(most, runs);
  }
  return most;
}

}  // namespace road
