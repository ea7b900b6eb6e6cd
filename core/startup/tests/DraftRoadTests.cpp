//===- core/startup/tests/DraftRoadTests.cpp - Drafts of JPEG photos ------===//
//
// A first visit asks each photo for its draft thumbnail and then, with
// high-quality thumbnails on, for the high-quality one and the preview. A
// photo that embeds a thumbnail gets it as its draft at once; one that
// embeds none would be read whole for its draft and again for the rest, so
// its draft request makes the high-quality thumbnail and the preview from
// one read of the file. With high-quality thumbnails off, its draft is the
// reduced decode still.
//
//===----------------------------------------------------------------------===//

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "core/extensions/CorePreferences.h"
#include "core/fs/FileSystemExtension.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CoreSettings.h"
#include "core/startup/CoreStartup.h"
#include "core/startup/tests/RoadSupport.h"
#include "formats/jpeg/DexJPEG.h"
#include "formats/pixels/Pixels.h"

namespace KelvraCore {
namespace draft_road {
namespace {

namespace fs = std::filesystem;
using namespace road;
using Tarvo::CString;

constexpr int kWidth = 1600, kHeight = 1200;

/// A kWidth x kHeight photo-like JPEG (a gradient with some grain), with
/// a 160 x 120 EXIF thumbnail when `thumbnail`.
bool WritePhoto(const std::string& path, bool thumbnail) {
  const std::string ppm = path + ".ppm";
  {
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        seed = seed * 1103515245u + 12345u;
        const int grain = int((seed >> 16) & 15);
        out << char(x * 200 / kWidth + grain) << char(y * 200 / kHeight + grain) << char(90 + grain);
      }
  }
  bool ok = Shell("cjpeg -quality 90 '" + ppm + "' > '" + path + "'") == 0;
  if (ok && thumbnail) {
    const std::string small = path + ".thumb.jpg";
    ok = Shell("convert '" + ppm + "' -resize 160x120 '" + small + "' && exiftool -q -overwrite_original "
               "'-ThumbnailImage<=" + small + "' '" + path + "'") == 0;
    fs::remove(small);
  }
  fs::remove(ppm);
  return ok;
}

std::map<std::string, KelvraNodeRef> ListChildren(const std::string& path) {
  const CString uri = MakeFileSystemUri(CString::FromUTF8(path));
  KelvraNodeRef folder;
  EXPECT_TRUE(WaitFor([&] { return bool(folder = KelvraNode::GetNode(uri)); }));
  std::map<std::string, KelvraNodeRef> byName;
  if (!folder)
    return byName;
  NodeList list;
  bool complete = false;
  folder->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited);
  EXPECT_TRUE(WaitFor([&] {
    list.clear();
    folder->GetChildren(&list, &complete, CallbackRef(), kPriorityHigh, kLevelUnlimited);
    return complete;
  }));
  for (const auto& child : list)
    byName[child->GetName().UTF8String()] = child;
  return byName;
}

struct Case {
  const char* name;
  const char* test;
  bool highQualityThumbnails;
  // What the draft request leaves: a high-quality thumbnail and preview
  // made from one read of the file's image data, or a draft.
  bool madeHighQuality;
  // The thumbnail's longer side: a high-quality one's, the embedded
  // one's, or a reduced decode's (an eighth of the photo's).
  uint32_t longSide;
  // Images decoded from the draft request until the high-quality
  // thumbnail and the preview asked after it are good; -1: not counted.
  int decodes;
};

// Run by the test below in a process of its own: the photo of `name`'s
// draft asked for, the core started with or without high-quality
// thumbnails.
void ExpectDraft(const Case& c) {
  const char* root = std::getenv("KELVRA_DRAFT_ROOT");
  if (!root)
    GTEST_SKIP() << "started by ADraftRequestReadsAPhotoOnce";
  ::setenv("XDG_CACHE_HOME", (std::string(root) + "/cache-" + c.name).c_str(), 1);
  SetApplicationMessageCallback(ReceiveMessage);
  MakeProcess();
  SetHighQualityThumbnails(c.highQualityThumbnails);
  ASSERT_TRUE(StartCore());
  std::map<std::string, KelvraNodeRef> children = ListChildren(std::string(root) + "/Photos");
  ASSERT_TRUE(children.count(std::string(c.name) + ".jpg"));
  const KelvraNodeRef& photo = children.at(std::string(c.name) + ".jpg");
  const uint64_t decodes = DexJPEGDecodeCount();
  photo->RequestInfoset(kThumbnailInfoset, kPriorityHigh, kLevelLowEvenIfLowQuality);
  ASSERT_TRUE(WaitFor([&] { return photo->GetInfosetStatus(kThumbnailInfoset) == kStatusGood; }));
  // The thumbnail is made and stored before the pending request is done.
  ASSERT_TRUE(WaitFor([&] { return !photo->GetCacheElement()->GetThumbnailInfoset()->IsRequestPending(); }));
  const auto element = photo->GetCacheElement();
  const auto thumbnail = element->GetThumbnailInfoset();
  EXPECT_EQ(thumbnail->HasHighQualityThumbnail() != 0, c.madeHighQuality) << c.name;
  const auto pixels = thumbnail->GetPixels();
  ASSERT_TRUE(pixels) << c.name;
  EXPECT_EQ(std::max(pixels->width, pixels->height), c.longSide) << c.name;
  // The preview made from the same read is stored after the thumbnail:
  // waited for where it is made, read at once where none is.
  const auto previewGood = [&] {
    const auto preview = element->GetPreviewInfoset();
    return preview && preview->GetStatus() == kStatusGood && preview->HasHighQualityPreview();
  };
  const bool previewMade = c.madeHighQuality ? WaitFor(previewGood) : previewGood();
  EXPECT_EQ(previewMade, c.madeHighQuality) << c.name;
  if (c.highQualityThumbnails) {
    photo->RequestInfoset(kThumbnailInfoset, kPriorityHigh, kLevelUnlimited);
    photo->RequestInfoset(kPreviewInfoset, kPriorityHigh, kLevelUnlimited);
    ASSERT_TRUE(WaitFor([&] {
      const auto t = element->GetThumbnailInfoset();
      const auto p = element->GetPreviewInfoset();
      return t->GetStatus() == kStatusGood && !t->IsRequestPending() && t->HasHighQualityThumbnail() && p &&
             p->GetStatus() == kStatusGood && !p->IsRequestPending() && p->HasHighQualityPreview();
    })) << c.name;
  }
  if (c.decodes >= 0)
    EXPECT_EQ(DexJPEGDecodeCount() - decodes, uint64_t(c.decodes)) << c.name;
  StopCore();
  EndProcess();
}

const Case kCases[] = {
    {"plain", "Case_plain", true, true, 256, 1},
    {"embedded", "Case_embedded", true, false, 160, -1},
    {"plain-quick", "Case_plain_quick", false, false, kWidth / 8, 1},
};

TEST(DraftRoad, ADraftRequestReadsAPhotoOnce) {
  char base[] = "/tmp/kelvra-draft-XXXXXX";
  ASSERT_TRUE(::mkdtemp(base));
  const std::string root = base;
  fs::create_directories(root + "/Photos");
  ASSERT_TRUE(WritePhoto(root + "/Photos/plain.jpg", false)) << "cjpeg is needed";
  ASSERT_TRUE(WritePhoto(root + "/Photos/embedded.jpg", true)) << "ImageMagick and exiftool are needed";
  fs::copy_file(root + "/Photos/plain.jpg", root + "/Photos/plain-quick.jpg");
  for (const Case& c : kCases) {
    EXPECT_EQ(Shell("KELVRA_DRAFT_ROOT='" + root + "' '" + Self() + "' --gtest_filter=DraftRoad." + c.test +
                    " >'" + root + "/" + c.name + ".log' 2>&1"),
              0)
        << c.name << ":\n"
        << std::ifstream(root + "/" + c.name + ".log").rdbuf();
  }
  if (!std::getenv("KELVRA_ROAD_KEEP"))
    fs::remove_all(root);
}

TEST(DraftRoad, Case_plain) { ExpectDraft(kCases[0]); }
TEST(DraftRoad, Case_embedded) { ExpectDraft(kCases[1]); }
TEST(DraftRoad, Case_plain_quick) { ExpectDraft(kCases[2]); }

} // namespace
} // namespace draft_road
} // namespace KelvraCore
