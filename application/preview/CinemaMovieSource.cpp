//===- application/preview/CinemaMovieSource.cpp - A movie item's node ----===//
#include <boost/shared_ptr.hpp>

#include "application/preview/CinemaMovie.h"
#include "application/preview/CinemaPixels.h"
#include "application/shell/MaskIconPixels.h"
#include "core/metadata/Metadata.h"
#include "core/nodes/Callback.h"
#include "core/cache/KelvraNode.h"
#include "core/services/ImageStore.h"
#include "core/services/Operator.h"
#include "formats/pixels/Pixels.h"
#include "framework/files/CVolEntry.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CRect.h"
#include "platform/xmp/XMPClient.h"

namespace KelvraUI {

namespace {

using KelvraCore::KelvraNode;
constexpr KelvraCore::InfosetKind kIconInfoset = KelvraCore::kIconInfoset;

// Answers a movie item's questions from one node. The node may be null; the methods that read it
// then do nothing or give an empty answer (0, "" or false).
class NodeMovieSource : public CinemaMovieSource {
public:
  explicit NodeMovieSource(const boost::shared_ptr<KelvraNode>& node) : fNode(node) {}

  void AcquireFileWhenMissing() override {
    if (!fNode || fNode->PhysicalFileExists())
      return;
    // The call only hands back an operator; the fetch begins at Start, and a null operator leaves
    // nothing to start.
    if (KelvraCore::OperatorRef op = KelvraNode::AcquirePhysicalFiles(
            KelvraCore::NodeList{fNode}, KelvraCore::CallbackRef(), 0, true, Tarvo::CString(), false))
      op->Start();
  }

  uint32_t GetDynamicMediaType() override {
    uint32_t type = 0;
    if (fNode)
      fNode->GetDynamicMediaType(&type, KelvraCore::CallbackRef());
    return type;
  }

  std::string GetPath() override {
    if (!fNode)
      return std::string();
    // The entry belongs to this method, so the unique_ptr frees it on each return. An entry that
    // is not valid counts as no path.
    std::unique_ptr<Tarvo::CVolEntry> entry(fNode->GetVolEntry());
    if (!entry || !entry->IsValid())
      return std::string();
    return entry->Path().UTF8String();
  }

  bool GetAnimatedThumbnail(std::string& bytes) override {
    bytes.clear();
    boost::shared_ptr<KelvraCore::Metadata> metadata;
    if (!fNode || !fNode->GetMetadata(&metadata, true, KelvraCore::CallbackRef(), 2, 4) || !metadata)
      return false;
    const SXMPMeta& xmp = metadata->GetXMP();
    std::string item;
    // Builds a path to the entry of the Thumbnails array whose format field is AGIF, so the
    // entry's place in the array does not matter.
    SXMPUtils::ComposeFieldSelector(kXMP_NS_XMP, "Thumbnails", kXMP_NS_XMP_Image, "format", "AGIF", &item);
    std::string encoded;
    // The image field holds base64 text. Without such an entry nothing is decoded and bytes stays
    // empty from the clear above, while the answer is still true.
    if (xmp.GetStructField(kXMP_NS_XMP, item.c_str(), kXMP_NS_XMP_Image, "image", &encoded, nullptr))
      SXMPUtils::DecodeFromBase64(encoded.data(), static_cast<unsigned>(encoded.size()), &bytes);
    return true;
  }

  std::string GetRenderedMoviePath() override {
    KelvraCore::ImageStore* store = KelvraCore::GetImageStore();
    const auto element = fNode ? fNode->GetCacheElement() : nullptr;
    Tarvo::CString path;
    // The tests run left to right, so element is dereferenced only once it is known to exist.
    if (store == nullptr || !element || !store->GetMoviePath(*element, path, true))
      return std::string();
    return path.UTF8String();
  }

  std::unique_ptr<CinemaMovieSource> ForPath(const std::string& path) override {
    return std::make_unique<NodeMovieSource>(KelvraNode::GetNode(Tarvo::CString::FromUTF8(path), Tarvo::CString()));
  }

  bool GetIconPixels(std::vector<uint32_t>& words, int32_t& width, int32_t& height) override {
    if (!fNode)
      return false;
    boost::shared_ptr<Velmira::Pixels> bitmap;
    boost::shared_ptr<Tarvo::CMaskIcon> icon;
    // A first miss requests the icon infoset and asks once more. The second answer is judged by
    // icon itself, not by the return value.
    if (!fNode->GetIcon(&icon, KelvraCore::CallbackRef()) || !icon) {
      fNode->RequestInfoset(kIconInfoset, KelvraCore::kPriorityHigh, KelvraCore::kLevelUnlimited);
      fNode->GetIcon(&icon, KelvraCore::CallbackRef());
    }
    if (icon)
      bitmap = MakePixelsFromMaskIcon(*icon);
    // The bitmap is the fallback both for a missing icon and for one that gave no pixels, with the
    // same ask, request, ask again order.
    if (!bitmap && (!fNode->GetBitmap(&bitmap, KelvraCore::CallbackRef()) || !bitmap)) {
      fNode->RequestInfoset(kIconInfoset, KelvraCore::kPriorityHigh, KelvraCore::kLevelUnlimited);
      if (!fNode->GetBitmap(&bitmap, KelvraCore::CallbackRef()) || !bitmap)
        return false;
    }
    // Bounds the buffer made below: at 4096 x 4096 it holds 16,777,216 words, and a row takes
    // 16,384 bytes.
    if (bitmap->width == 0 || bitmap->height == 0 || bitmap->width > 4096 || bitmap->height > 4096)
      return false;
    width = static_cast<int32_t>(bitmap->width);
    height = static_cast<int32_t>(bitmap->height);
    words.assign(size_t(width) * size_t(height), 0);
    // Rows are packed without padding at four bytes a pixel, so an icon 32 wide has rows of 128
    // bytes, matching the size of words.
    bitmap->GetPixelsRect(words.data(), width * 4, Tarvo::CRectL(0, 0, width, height), Tarvo::CRectL(), false);
    cinemapixels::ArgbBytesToWords(words.data(), words.size());
    return true;
  }

private:
  // Shared ownership keeps the node alive as long as this source.
  boost::shared_ptr<KelvraNode> fNode;
};

} // namespace

std::unique_ptr<CinemaMovieSource> MakeNodeMovieSource(const boost::shared_ptr<KelvraCore::KelvraNode>& node) {
  return std::make_unique<NodeMovieSource>(node);
}

} // namespace KelvraUI
