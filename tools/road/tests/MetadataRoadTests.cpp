// MetadataRoadTests.cpp - What a photographer writes in Kelvra and Fetchora,
// read back by other programs: raws with their sidecars, keywords, IPTC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

using Bytes = std::string;

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

void Put16(Bytes& b, uint32_t v, bool big) {
  if (big) {
    b += char(v >> 8), b += char(v);
  } else {
    b += char(v), b += char(v >> 8);
  }
}
void Put32(Bytes& b, uint32_t v, bool big) {
  if (big) {
    Put16(b, v >> 16, true), Put16(b, v & 0xFFFF, true);
  } else {
    Put16(b, v & 0xFFFF, false), Put16(b, v >> 16, false);
  }
}
void Set32(Bytes& b, size_t at, uint32_t v, bool big) {
  Bytes four;
  Put32(four, v, big);
  b.replace(at, 4, four);
}

void MustRun(const std::vector<std::string>& argv) {
  const Output out = Run(argv);
  if (!out.Ok()) throw std::runtime_error("road: " + argv[0] + " failed: " + out.err);
}

// A Canon CRW (a CIFF heap, little-endian): its make and model, the raw's
// size and the camera's JPEG, which is what a browser shows of it.
Bytes MakeCrw(const Bytes& jpeg) {
  const uint32_t w = 64, h = 48;
  Bytes heap;
  struct Record {
    uint16_t tag;
    uint32_t size, offset;
  };
  std::vector<Record> records;
  auto add = [&](uint16_t tag, const Bytes& data) {
    records.push_back({tag, uint32_t(data.size()), uint32_t(heap.size())});
    heap += data;
    if (heap.size() & 1) heap += '\0';
  };
  add(0x2007, jpeg);
  Bytes names("Canon\0Canon PowerShot G2\0", 25);
  names.resize(32, '\0');
  add(0x080A, names);
  Bytes sensor;
  for (uint32_t v : {0u, w, h, 0u, 0u, 0u, 0u, 0u}) Put16(sensor, v, false);
  add(0x1031, sensor);
  Bytes info;
  Put32(info, w, false), Put32(info, h, false), Put32(info, 0x3F800000, false), Put32(info, 0, false);
  add(0x1810, info);
  heap += Bytes(w * h * 10 / 8 + 514, '\0');
  const uint32_t table = uint32_t(heap.size());
  Put16(heap, uint32_t(records.size()), false);
  for (const Record& r : records) {
    Put16(heap, r.tag, false);
    Put32(heap, r.size, false);
    Put32(heap, r.offset, false);
  }
  Put32(heap, table, false);
  Bytes file("II", 2);
  Put32(file, 26, false);
  file += "HEAPCCDR";
  Put32(file, 0x00010002, false);
  file += Bytes(8, '\0');
  return file + heap;
}

// A Fujifilm RAF: its header, the camera's JPEG (whose EXIF names the
// camera), the raw's size record and its data.
Bytes MakeRaf(const Bytes& jpeg) {
  const uint32_t w = 64, h = 48;
  Bytes file = "FUJIFILMCCD-RAW 0201FF383501";
  Bytes model = "X-T1";
  model.resize(32, '\0');
  file += model;
  file.resize(160, '\0');
  Bytes sizes;
  Put32(sizes, 2, true);
  for (uint16_t tag : {0x100, 0x121}) {
    Put16(sizes, tag, true), Put16(sizes, 4, true), Put16(sizes, h, true), Put16(sizes, w, true);
  }
  const uint32_t sizesAt = 160 + uint32_t(jpeg.size()), rawAt = sizesAt + uint32_t(sizes.size());
  Set32(file, 84, 160, true), Set32(file, 88, uint32_t(jpeg.size()), true);
  Set32(file, 92, sizesAt, true), Set32(file, 96, uint32_t(sizes.size()), true);
  Set32(file, 100, rawAt, true), Set32(file, 104, w * h * 2, true);
  return file + jpeg + sizes + Bytes(w * h * 2, '\0');
}

// A DNG: IFD0 the camera's RGB preview of 1200 x 900, its SubIFD the CFA
// raw of 64 x 48.
Bytes MakeDng(const Bytes& rgb) {
  const uint32_t tw = 1200, th = 900, w = 64, h = 48;
  struct Entry {
    uint16_t tag, type;
    uint32_t count;
    Bytes value;
  };
  auto shorts = [](std::initializer_list<uint32_t> v) {
    Bytes b;
    for (uint32_t x : v) Put16(b, x, false);
    return b;
  };
  auto longs = [](std::initializer_list<uint32_t> v) {
    Bytes b;
    for (uint32_t x : v) Put32(b, x, false);
    return b;
  };
  auto ascii = [](const char* s) { return Bytes(s, std::strlen(s) + 1); };
  auto ifd = [](std::vector<Entry> entries, uint32_t at) {
    Bytes out, extra;
    Put16(out, uint32_t(entries.size()), false);
    const uint32_t extraAt = at + 2 + 12 * uint32_t(entries.size()) + 4;
    for (Entry& e : entries) {
      Put16(out, e.tag, false), Put16(out, e.type, false), Put32(out, e.count, false);
      if (e.value.size() <= 4) {
        e.value.resize(4, '\0');
        out += e.value;
      } else {
        Put32(out, extraAt + uint32_t(extra.size()), false);
        extra += e.value;
        if (extra.size() & 1) extra += '\0';
      }
    }
    Put32(out, 0, false);
    return out + extra;
  };
  const Bytes raw = shorts({}) + Bytes(w * h * 2, '\0');
  const uint32_t rgbAt = 8, rawAt = rgbAt + uint32_t(rgb.size()), ifd0At = rawAt + uint32_t(raw.size());
  const char* model = "Canon EOS 350D DIGITAL";
  Bytes matrix;
  for (int32_t v : {1, 0, 0, 0, 1, 0, 0, 0, 1}) Put32(matrix, uint32_t(v), false), Put32(matrix, 1, false);
  auto first = [&](uint32_t subAt) {
    return ifd({{254, 4, 1, longs({1})},
                {256, 3, 1, shorts({tw})},
                {257, 3, 1, shorts({th})},
                {258, 3, 3, shorts({8, 8, 8})},
                {259, 3, 1, shorts({1})},
                {262, 3, 1, shorts({2})},
                {271, 2, 6, ascii("Canon")},
                {272, 2, uint32_t(std::strlen(model) + 1), ascii(model)},
                {273, 4, 1, longs({rgbAt})},
                {277, 3, 1, shorts({3})},
                {278, 3, 1, shorts({th})},
                {279, 4, 1, longs({uint32_t(rgb.size())})},
                {284, 3, 1, shorts({1})},
                {330, 4, 1, longs({subAt})},
                {50706, 1, 4, Bytes("\x01\x04\x00\x00", 4)},
                {50707, 1, 4, Bytes("\x01\x01\x00\x00", 4)},
                {50708, 2, uint32_t(std::strlen(model) + 1), ascii(model)},
                {50721, 10, 9, matrix},
                {50778, 3, 1, shorts({21})}},
               ifd0At);
  };
  const uint32_t subAt = ifd0At + uint32_t(first(0).size());
  const Bytes sub = ifd({{254, 4, 1, longs({0})},
                         {256, 3, 1, shorts({w})},
                         {257, 3, 1, shorts({h})},
                         {258, 3, 1, shorts({16})},
                         {259, 3, 1, shorts({1})},
                         {262, 3, 1, shorts({32803})},
                         {273, 4, 1, longs({rawAt})},
                         {277, 3, 1, shorts({1})},
                         {278, 3, 1, shorts({h})},
                         {279, 4, 1, longs({uint32_t(raw.size())})},
                         {284, 3, 1, shorts({1})},
                         {33421, 3, 2, shorts({2, 2})},
                         {33422, 1, 4, Bytes("\x00\x01\x01\x02", 4)}},
                        subAt);
  Bytes file("II*\0", 4);
  Put32(file, ifd0At, false);
  return file + rgb + raw + first(subAt) + sub;
}

std::string Sidecar(int rating) {
  return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"" +
         std::to_string(rating) + "\"/></rdf:RDF></x:xmpmeta>\n";
}

// A folder of three raws as cameras write them (a CRW, a RAF and a DNG),
// each with a sidecar that rates it 3; each camera picture is half a
// signature colour.
std::vector<Photo> MakeRawFolder(const std::string& folder) {
  fs::create_directories(folder);
  const auto& colours = SignatureColours();
  std::vector<Photo> raws;
  const char* names[] = {"IMG_0001.CRW", "IMG_0002.RAF", "IMG_0003.dng"};
  for (int i = 0; i < 3; ++i) {
    Photo p{names[i], folder + "/" + names[i], colours[size_t(i)], ""};
    const std::string jpeg = folder + "/camera.jpg";
    MakePhoto(jpeg, p.signature, 1200, 900, 60 + i);
    Bytes bytes;
    if (i == 0) {
      bytes = MakeCrw(ReadBytes(jpeg));
    } else if (i == 1) {
      // The camera's EXIF first, naming its maker.
      MustRun({"exiftool", "-q", "-overwrite_original", "-JFIF:all=", "-Make=FUJIFILM", "-Model=X-T1", jpeg});
      bytes = MakeRaf(ReadBytes(jpeg));
    } else {
      MustRun({"convert", jpeg, "-depth", "8", "rgb:" + folder + "/camera.rgb"});
      bytes = MakeDng(ReadBytes(folder + "/camera.rgb"));
      fs::remove(folder + "/camera.rgb");
    }
    fs::remove(jpeg);
    WriteBytes(p.path, bytes);
    std::ofstream(fs::path(p.path).replace_extension(".xmp")) << Sidecar(3);
    raws.push_back(p);
  }
  return raws;
}

std::string SidecarOf(const Photo& p) { return fs::path(p.path).replace_extension(".xmp").string(); }

struct MakersPhoto;

class MetadataRoad : public RoadTest {
protected:
  void ShowsMakersPhoto(const MakersPhoto& camera, int colour);
  void Start(const std::string& folder) {
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder);
    kelvra_->Resize(1400, 900);
  }
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_ && kelvra_->Prog().Running()) {
      const Ending end = kelvra_->Quit();
      EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
    }
    if (kelvra_) ExpectQuiet(kelvra_->Prog(), "kelvra");
    RoadTest::TearDown();
  }
  std::unique_ptr<Kelvra> kelvra_;
};

// A CRW, a RAF and a DNG show the pictures their cameras put in them.
TEST_F(MetadataRoad, RawsShowTheirThumbnails) {
  const std::vector<Photo> raws = MakeRawFolder(root_ + "/Raws");
  Start(root_ + "/Raws");
  std::string missing;
  EXPECT_TRUE(kelvra_->WaitThumbnails(raws, kLongWait, &missing)) << "no thumbnail for " << missing;
  Picture("raws");
}

// The JPEG's segments from its first that is not metadata (APPn, COM) on,
// the scan included; empty when it is no JPEG.
Bytes PictureOf(const Bytes& jpeg) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(jpeg[i]); };
  if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return {};
  Bytes out;
  for (size_t at = 2; at + 4 <= jpeg.size();) {
    const unsigned char marker = byte(at + 1);
    if (byte(at) != 0xFF) return {};
    if (marker == 0xDA) return out + jpeg.substr(at);
    const size_t length = size_t(byte(at + 2)) << 8 | byte(at + 3);
    if (!((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE)) out += jpeg.substr(at, 2 + length);
    at += 2 + length;
  }
  return {};
}

// A camera's JPEG as its maker writes it: the EXIF segment of the camera's
// own file with its maker note, byte for byte, over a picture of a
// signature colour, whose thumbnail takes the place of the camera's.
struct MakersPhoto {
  const char* folder;
  const char* name;
  Bytes app1;              // the segment: marker, length, EXIF
  const char* model;       // IFD0's model as exiftool reads it
  const char* makerTag;    // a maker-note tag and the value it holds
  const char* makerValue;
  std::vector<std::string> shown;  // what the Metadata panel shows of it
};

// The APP1 segment of a JPEG's bytes, or nothing.
Bytes App1Of(const Bytes& jpeg) {
  for (size_t at = 2; at + 4 <= jpeg.size() && uint8_t(jpeg[at]) == 0xFF;) {
    const size_t length = (uint8_t(jpeg[at + 2]) << 8) | uint8_t(jpeg[at + 3]);
    if (uint8_t(jpeg[at + 1]) == 0xE1) return jpeg.substr(at, 2 + length);
    at += 2 + length;
  }
  return {};
}

// Its thumbnail shows, and with it selected the Metadata workspace's panel
// shows the camera's fields.
void MetadataRoad::ShowsMakersPhoto(const MakersPhoto& camera, int colour) {
  const std::string folder = root_ + "/" + camera.folder;
  fs::create_directories(folder);
  const Photo photo{camera.name, folder + "/" + camera.name, SignatureColours()[colour], ""};
  const std::string picture = folder + "/.picture.jpg", thumb = folder + "/.thumb.jpg";
  MakePhoto(picture, photo.signature, 600, 400, 61);
  ASSERT_GT(camera.app1.size(), 4u) << "no EXIF segment for " << camera.model;
  WriteBytes(photo.path, Bytes("\xFF\xD8", 2) + camera.app1 + PictureOf(ReadBytes(picture)));
  MustRun({"convert", picture, "-strip", "-resize", "160x120", thumb});
  MustRun({"exiftool", "-q", "-overwrite_original", "-ThumbnailImage<=" + thumb, photo.path});
  fs::remove(picture);
  fs::remove(thumb);
  ASSERT_EQ(ExifTag(photo.path, "-IFD0:Model"), camera.model);
  ASSERT_EQ(ExifTag(photo.path, camera.makerTag), camera.makerValue) << "the maker note did not come along";
  Start(folder);
  Kelvra& kelvra = *kelvra_;
  std::string missing;
  ASSERT_TRUE(kelvra.WaitThumbnails({photo}, kLongWait, &missing)) << "no thumbnail for " << missing;
  const auto at = kelvra.CellOf(photo);
  ASSERT_TRUE(at);
  desk_->Click(at->x, at->y);
  std::string why;
  ASSERT_TRUE(kelvra.Choose({"Window", "Workspace", "Metadata"}, &why)) << why;
  const Rect window = kelvra.Browser().frame;
  desk_->MoveTo(window.x + window.width / 2, window.y + window.height - 40);
  kelvra.Settle();
  // The workspace's left column under its Favorites panel: the Metadata
  // panel, whose Camera Data rows a person scrolls to with the wheel.
  const Window panel{kelvra.Browser().id, "the Metadata panel",
                     Rect{window.x + 8, window.y + int(window.height * 0.42), int(window.width * 0.24),
                          int(window.height * 0.54)}};
  // Two notches of the wheel over the panel, then the pointer off it; the
  // rows it shows once they have moved and hold still.
  const auto scroll = [&] {
    const Image before = desk_->Grab().Crop(panel.frame);
    desk_->Wheel(panel.frame.x + panel.frame.width / 2, panel.frame.y + panel.frame.height / 2, 2);
    desk_->MoveTo(window.x + window.width / 2, window.y + window.height - 40);
    // May miss: at the end of the list a scroll moves nothing.
    WaitUntil([&] { return DifferingFraction(desk_->Grab().Crop(panel.frame), before, 2) > 0; }, 3s, 50ms);
    WaitAreaStill("the Metadata panel after a scroll", panel.frame, 300ms);
  };
  bool filled = false;
  for (const std::string& value : camera.shown) {
    bool shown = false;
    for (int turn = 0; turn < 8 && !shown; ++turn) {
      // The panel fills once; after that it changes only when scrolled.
      shown = filled ? bool(kelvra.FindText(panel, value))
                     : WaitUntil([&] { return bool(kelvra.FindText(panel, value)); }, kShortWait, 500ms);
      filled = true;
      if (!shown) scroll();
    }
    EXPECT_TRUE(shown) << "the Metadata panel does not show " << value;
  }
}

// A Sony ILCE-6000's EXIF (sony-alpha-6000.app1): the lens as the camera
// named it, then its maker and model.
TEST_F(MetadataRoad, ASonyCamerasPhotoShowsItsThumbnailAndItsMakersFields) {
  ShowsMakersPhoto({"Sony", "DSC00001.JPG", ReadBytes(std::string(ROAD_CAMERA_DATA) + "/sony-alpha-6000.app1"),
                    "ILCE-6000", "-Sony:CreativeStyle", "Standard", {"E PZ 16-50mm F3.5-5.6 OSS", "SONY", "ILCE-6000"}},
                   4);
  Picture("sony");
}

// A Nikon D70's EXIF, whose lens only its maker note names: its model (the
// text reader cannot read the maker's long capitals beside it).
TEST_F(MetadataRoad, ANikonCamerasPhotoShowsItsThumbnailAndItsMakersFields) {
  const Bytes nikon =
      ReadBytes(std::string(KELVRA_ROAD_SOURCE_DIR) + "/fuzz/seeds/fuzz-metadata-writeback/nikon.jpg");
  ShowsMakersPhoto({"Nikon", "DSC_0001.JPG", App1Of(nikon), "NIKON D70", "-Nikon:Lens", "18 70 3.5 4.5",
                    {"NIKON D70"}},
                   5);
  Picture("nikon");
}

// Ctrl+5 on a raw rates it in its sidecar, which is where other programs
// read a raw's rating; the raw itself is left as it was.
TEST_F(MetadataRoad, RatingARawWritesItsSidecar) {
  const std::vector<Photo> raws = MakeRawFolder(root_ + "/Raws");
  std::vector<std::string> sums;
  for (const Photo& p : raws) sums.push_back(Sha256(p.path));
  Start(root_ + "/Raws");
  std::string missing;
  ASSERT_TRUE(kelvra_->WaitThumbnails(raws, kLongWait, &missing)) << "no thumbnail for " << missing;
  // Cells wide enough for five stars: the workspace's small thumbnails show
  // a rating as its number.
  for (int i = 0; i < 3; ++i) desk_->Key("ctrl+shift+plus");
  kelvra_->Settle();
  ASSERT_TRUE(kelvra_->WaitThumbnails(raws, kLongWait, &missing)) << "no thumbnail for " << missing;
  Picture("rated-3");
  // The stars the sidecars give.
  auto showStars = [&](const std::vector<int>& expected) {
    return WaitUntil(
        [&] {
          const Image shot = kelvra_->Shot();
          for (size_t i = 0; i < raws.size(); ++i)
            if (StarsUnder(shot, raws[i]) != expected[i]) return false;
          return true;
        },
        kShortWait);
  };
  auto shown = [&] {
    const Image shot = kelvra_->Shot();
    std::string out;
    for (const Photo& p : raws) out += std::to_string(StarsUnder(shot, p)) + " ";
    return out;
  };
  EXPECT_TRUE(showStars({3, 3, 3})) << "stars: " << shown();
  for (size_t i : {0u, 2u}) {
    auto at = kelvra_->CellOf(raws[i]);
    ASSERT_TRUE(at) << raws[i].name;
    desk_->Click(at->x, at->y);
    kelvra_->Settle(250ms);
    desk_->Key("ctrl+5");
    EXPECT_TRUE(WaitUntil([&] { return ExifTag(SidecarOf(raws[i]), "-XMP:Rating") == "5"; }, kLongWait, 500ms))
        << raws[i].name << "'s sidecar: " << ExifTag(SidecarOf(raws[i]), "-XMP:Rating");
  }
  kelvra_->Settle();
  Picture("rated-5");
  EXPECT_EQ(ExifTag(SidecarOf(raws[1]), "-XMP:Rating"), "3");
  // A click on the empty pane leaves no cell selected: the grid's stars are
  // those of the sidecars.
  const Rect b = kelvra_->Browser().frame;
  desk_->Click(b.x + b.width / 2, b.y + b.height - 60);
  EXPECT_TRUE(showStars({5, 3, 5})) << "stars: " << shown();
  for (size_t i = 0; i < raws.size(); ++i) EXPECT_EQ(Sha256(raws[i].path), sums[i]) << raws[i].name << " changed";
}

// What a person finds in FOLDER: each raw with the rating its sidecar of
// the same base name gives ("IMG_1.dng 3", "IMG_1.dng no sidecar"), and
// each sidecar that no raw goes with ("lone IMG_1.xmp"), in name order.
std::vector<std::string> RawsWithSidecars(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const fs::path path = entry.path();
    const std::string name = path.filename().string();
    if (!entry.is_regular_file() || name.front() == '.') continue;
    if (path.extension() == ".xmp") {
      bool owned = false;
      for (const auto& other : fs::directory_iterator(folder, error))
        owned = owned || (other.path() != path && other.path().stem() == path.stem());
      if (!owned) out.push_back("lone " + name);
      continue;
    }
    const std::string sidecar = fs::path(path).replace_extension(".xmp").string();
    out.push_back(name + " " + (fs::exists(sidecar) ? ExifTag(sidecar, "-XMP:Rating") : std::string("no sidecar")));
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : ", ") + line;
  return out;
}

// Batch Rename with a sequence, then Move to another folder: each raw (the
// DNG too) keeps its sidecar beside it under its new name, so the rating
// the sidecar holds goes wherever the raw goes, and no sidecar stays behind.
TEST_F(MetadataRoad, ABatchRenameAndAMoveTakeEachRawsSidecarAlong) {
  const std::string raws = root_ + "/Raws", picked = root_ + "/Picked";
  const std::vector<Photo> photos = MakeRawFolder(raws);
  fs::create_directories(picked);
  Start(raws);
  std::string missing, why;
  ASSERT_TRUE(kelvra_->WaitThumbnails(photos, kLongWait, &missing)) << "no thumbnail for " << missing;
  ASSERT_EQ(RawsWithSidecars(raws).size(), 3u) << Joined(RawsWithSidecars(raws));

  desk_->Key("ctrl+a");
  desk_->Key("ctrl+shift+r");
  const auto dialog = kelvra_->WaitWindow(kBatchRename, &why);
  ASSERT_TRUE(dialog) << why;
  ASSERT_TRUE(kelvra_->ClickText(*dialog, "Rename", &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the dialog stays";
  const auto renamed = [&] {
    for (const Photo& p : photos)
      if (fs::exists(p.path)) return false;
    return true;
  };
  ASSERT_TRUE(WaitUntil(renamed, kShortWait)) << "the raws keep their names: " << Joined(RawsWithSidecars(raws));
  // Three raws, each rated 3 by the sidecar beside it, and no lone sidecar.
  const auto pairedAndRated = [](const std::vector<std::string>& lines) {
    return lines.size() == 3 && std::all_of(lines.begin(), lines.end(), [](const std::string& line) {
             return line.size() > 2 && line.compare(line.size() - 2, 2, " 3") == 0;
           });
  };
  EXPECT_TRUE(WaitUntil([&] { return pairedAndRated(RawsWithSidecars(raws)); }, kShortWait))
      << "after the rename: " << Joined(RawsWithSidecars(raws));
  const std::vector<std::string> after = RawsWithSidecars(raws);
  kelvra_->Settle();

  desk_->Key("ctrl+a");
  ASSERT_TRUE(kelvra_->Choose({"File", "Move to", "Choose Folder..."}, &why)) << why;
  const auto chooser = kelvra_->WaitDialog();
  ASSERT_TRUE(chooser) << "Move to > Choose Folder... opened no dialog";
  ASSERT_TRUE(TypePathInFileDialog(*desk_, *chooser, picked, &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return RawsWithSidecars(picked).size() == after.size(); }, kShortWait))
      << "the raws were not moved: " << Joined(RawsWithSidecars(picked));
  EXPECT_TRUE(WaitUntil([&] { return RawsWithSidecars(picked) == after; }, kShortWait))
      << "moved: " << Joined(RawsWithSidecars(picked)) << "; renamed: " << Joined(after);
  EXPECT_TRUE(RawsWithSidecars(raws).empty()) << "left behind: " << Joined(RawsWithSidecars(raws));
}

}  // namespace
