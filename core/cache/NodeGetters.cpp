//===- core/cache/NodeGetters.cpp - Content, images, children -------===//
//
// Getters for an item's content, images, quick metadata, metadata and
// children. Each answers at once from the element's infoset (true while
// that infoset holds an answer: bad, in progress or good); given a
// callback it also requests the infoset at normal priority and registers
// the callback, which later hears the change.
//
//===----------------------------------------------------------------------===//

#include "core/cache/KelvraNode.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/ZFileSpec.h"
#include "core/cachedb/StoreServices.h"
#include "core/extensions/ExtensionModel.h"
#include "core/metadata/Metadata.h"
#include "core/cache/CacheElement.h"
#include "core/cache/FileSystemCalls.h"
#include "core/services/DateConversions.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/pixels/Pixels.h"
#include "formats/pixels/PixelsCache.h"
#include "framework/menus/CMenuItem.h"
#include "platform/app/PlatDesktop.h"
#include "platform/theme/PlatIcons.h"

namespace KelvraCore {

using Tarvo::CString;
using PixelsRef = boost::shared_ptr<Velmira::Pixels>;

namespace {

// Turns the infosets of a node's cache element into plain answers. Most getters take one path: a
// callback starts the request and the listening, the infoset is fetched from the element, its
// value is copied through an out pointer that may be null, and the status decides the result.
// Values are often written before the status is judged, so a caller must go by the returned bool.
// Read collects several kinds under one hold of the element lock, stored metadata is read for
// whole lists of nodes at once, and GetImage adds the pixel caches and error pixels.
bool Valid(int32_t status) {
  return status == kStatusBad || status == kStatusInProgress || status == kStatusGood;
}

// A missing infoset counts as not valid, which lets the getters pass on a null pointer without a
// check of their own.
template <class T> bool Valid(const boost::shared_ptr<T>& infoset) {
  return infoset && Valid(infoset->GetStatus());
}

/// The dimensions as shown: swapped for a picture that lies on its side
/// (orientations 5 to 8), when the quick metadata answers.
void TurnDimensions(const QuickMetadataInfoset& quick, bool valid, int32_t& width, int32_t& height) {
  // For example, 6000 by 4000 with orientation 6 becomes 4000 by 6000, while orientation 3 leaves
  // it alone. Without a valid status the orientation is not relied on and the sides stay as
  // stored.
  const int32_t orientation = quick.GetRotation();
  if (valid && orientation >= 5 && orientation <= 8)
    std::swap(width, height);
}

constexpr Velmira::Pixels::PixelsError kErrorNoImage = 2;

} // namespace

// Answers from the ItemContent infoset first. When that is valid but holds 0, the type is worked
// out here from the file and its format, on the calling thread.
bool KelvraNode::GetDynamicMediaType(uint32_t* out, const CallbackRef& callback) {
  RequestAndListen(kItemContentInfoset, callback);
  auto element = GetCacheElement();
  auto content = element->GetItemContentInfoset();
  if (!content)
    return false;
  if (out)
    *out = content->GetDynamicMediaType();
  const bool valid = Valid(content->GetStatus());
  // Without an out pointer the file is not looked at, so a call that just asks for validity or
  // registers a callback stays cheap.
  if (valid && out && *out == 0) {
    ZFileSpec spec = GetFileSpec();
    Velmira::FBFileFormat* format = nullptr;
    try {
      // The format lookup may throw; that is treated like finding no format, and the file is then
      // judged with a null format.
      format = Velmira::FileFormatManager::GetBestFormatForFile(spec, true, true, nullptr);
    } catch (...) {
      format = nullptr;
    }
    *out = DynamicMediaTypeOfFile(spec, format, nullptr);
    // A type that was found goes to the element for later calls. A 0 is not stored, so the next
    // call with an out pointer tries the file again.
    if (*out != 0)
      element->SetDynamicMediaType(*out);
  }
  return valid;
}

bool KelvraNode::GetPageCount(uint32_t* out, const CallbackRef& callback) {
  if (callback) {
    // The listener is registered before the request goes out, so an answer that comes quickly is
    // not missed. A node that is not live makes no request, but the value it already has is still
    // read below.
    AddInfosetCallback(callback);
    if (IsLive())
      RequestInfoset(kItemContentInfoset, kPriorityNormal, kLevelUnlimited);
  }
  auto content = GetCacheElement()->GetItemContentInfoset();
  if (out && content)
    *out = static_cast<uint32_t>(content->GetPageCount());
  return Valid(content);
}

bool KelvraNode::GetBadges(std::vector<Badge>* out, const CallbackRef& callback) {
  // The badges are copied before the request is made, so the caller gets them as they stood at the
  // start of the call; what the request changes is left to the callback.
  auto badges = GetCacheElement()->GetBadgesInfoset();
  if (out && badges)
    *out = badges->GetBadges();
  if (callback) {
    AddInfosetCallback(callback);
    if (IsLive())
      RequestInfoset(kBadgesInfoset, kPriorityNormal, kLevelUnlimited);
  }
  return Valid(badges);
}

namespace {

/// The icon of a node that has none of its own: the folder icon, else its
/// file type's (the MIME type of the ItemContent infoset when it is known,
/// else of the name's extension).
boost::shared_ptr<Tarvo::CMaskIcon> ThemeIcon(const KelvraNode& node, const CacheElement& element) {
  plat::IconRef ref;
  if (node.IsContainer()) {
    ref = plat::NewGenericIconRef(plat::GenericIcon::kFolder);
  } else {
    std::string mimeType;
    // The infoset's MIME type is used only with a valid status; otherwise mimeType stays empty and
    // the name decides.
    if (auto content = element.GetItemContentInfoset(); Valid(content))
      mimeType = content->GetMimeType().UTF8String();
    if (mimeType.empty()) {
      const std::string name = node.GetName().UTF8String();
      const size_t dot = name.find_last_of('.');
      // A dot in first place does not start an extension: ".profile" has none, while "scan.tar.gz"
      // gives "gz", since the last dot counts.
      if (dot != std::string::npos && dot > 0) {
        const std::vector<std::string> types =
            plat::app::MimeTypesOfExtension(std::string_view(name).substr(dot + 1));
        if (!types.empty())
          mimeType = types.front();
      }
    }
    // The type may still be empty here, when neither the infoset nor the name gave one; the icon
    // is then asked for with an empty type.
    ref = plat::NewIconRefForMimeType(mimeType);
  }
  auto icon = boost::make_shared<Tarvo::CMaskIcon>(ref);
  plat::ReleaseIconRef(ref); // the icon holds its own reference
  return icon;
}

} // namespace

// Gives the item's own icon or, failing that, one made from its type. An item with a bitmap gets
// no such icon, so for it this returns false and GetBitmap has the picture.
bool KelvraNode::GetIcon(boost::shared_ptr<Tarvo::CMaskIcon>* out, const CallbackRef& callback) {
  RequestAndListen(kIconInfoset, callback);
  auto element = GetCacheElement();
  auto icon = element->GetIconInfoset();
  if (!icon)
    return false;
  boost::shared_ptr<Tarvo::CMaskIcon> held = icon->GetIcon();
  const int32_t status = icon->GetStatus();
  if (!held && status == kStatusGood && !icon->GetBitmap()) {
    held = ThemeIcon(*this, *element);
    // Kept on the element, so that the icon need not be built again on the next call.
    element->SetIcon(held);
  }
  if (out)
    *out = held;
  // Stricter than most getters: a valid status without an icon still answers false, with *out set
  // to null.
  return Valid(status) && held;
}

// The other half of GetIcon, reading the same infoset; it makes no substitute when there is no
// bitmap.
bool KelvraNode::GetBitmap(PixelsRef* out, const CallbackRef& callback) {
  RequestAndListen(kIconInfoset, callback);
  auto icon = GetCacheElement()->GetIconInfoset();
  if (!icon)
    return false;
  PixelsRef bitmap = icon->GetBitmap();
  if (out)
    *out = bitmap;
  return Valid(icon->GetStatus()) && bitmap;
}

bool KelvraNode::GetChildren(NodeList* out, bool* complete, const CallbackRef& callback,
                             int32_t priority, int32_t level) {
  // Listening starts before the list is read, so a change that falls between the two is heard
  // instead of lost.
  if (callback)
    AddChildrenCallback(callback);
  auto children = GetCacheElement()->GetChildrenInfoset();
  if (out) {
    // Cleared first, so a node without a children infoset gives an empty list rather than the
    // caller's old entries.
    out->clear();
    if (children)
      children->GetChildren(*out);
  }
  const int32_t status = children ? children->GetStatus() : kStatusInvalid;
  // Complete asks for more than the return value does: while the children are in progress the call
  // returns true with complete false, and the list may be partial.
  if (complete)
    *complete = status == kStatusGood;
  // Requested last, so the list, complete and the result all describe the state before this
  // request.
  if (callback && IsLive())
    RequestInfoset(kChildrenInfoset, static_cast<InfosetRequestPriority>(priority), static_cast<InfosetRequestLevel>(level));
  return Valid(status);
}

// Quick metadata -------------------------------------------------------------------------------

bool KelvraNode::GetRotation(int32_t* out, const CallbackRef& callback) {
  RequestAndListen(kQuickMetadataInfoset, callback);
  auto quick = GetCacheElement()->GetQuickMetadataInfoset();
  // As in the other getters of a single quick value, *out is left untouched when there is no
  // infoset, so a default set by the caller survives.
  if (out && quick)
    *out = quick->GetRotation();
  return Valid(quick);
}

bool KelvraNode::GetDimensions(int32_t* width, int32_t* height, const CallbackRef& callback) {
  RequestAndListen(kQuickMetadataInfoset, callback);
  auto quick = GetCacheElement()->GetQuickMetadataInfoset();
  if (!quick)
    return false;
  if (width)
    *width = quick->GetWidth();
  if (height)
    *height = quick->GetHeight();
  const bool valid = Valid(quick->GetStatus());
  // The swap needs both sides. A caller that asks for one side alone gets it as stored, not as
  // shown.
  if (width && height)
    TurnDimensions(*quick, valid, *width, *height);
  return valid;
}

bool KelvraNode::GetResolution(uint32_t* x, uint32_t* y, const CallbackRef& callback) {
  RequestAndListen(kQuickMetadataInfoset, callback);
  auto quick = GetCacheElement()->GetQuickMetadataInfoset();
  // Either pointer may be null; each value is copied on its own.
  if (quick && x)
    *x = quick->GetXResolution();
  if (quick && y)
    *y = quick->GetYResolution();
  return Valid(quick);
}

bool KelvraNode::GetRating(int32_t* out, const CallbackRef& callback) {
  RequestAndListen(kQuickMetadataInfoset, callback);
  auto quick = GetCacheElement()->GetQuickMetadataInfoset();
  if (out && quick)
    *out = quick->GetRating();
  return Valid(quick);
}

bool KelvraNode::GetLabel(CString* out, const CallbackRef& callback) {
  RequestAndListen(kQuickMetadataInfoset, callback);
  auto quick = GetCacheElement()->GetQuickMetadataInfoset();
  if (out && quick)
    *out = quick->GetLabel();
  return Valid(quick);
}

bool KelvraNode::GetColorProfile(CString* out, const CallbackRef& callback) {
  RequestAndListen(kQuickMetadataInfoset, callback);
  auto quick = GetCacheElement()->GetQuickMetadataInfoset();
  if (out && quick)
    *out = quick->GetColorProfile();
  return Valid(quick);
}

bool KelvraNode::GetBitDepth(CString* out, const CallbackRef& callback) {
  RequestAndListen(kQuickMetadataInfoset, callback);
  auto quick = GetCacheElement()->GetQuickMetadataInfoset();
  if (out && quick)
    *out = quick->GetBitDepth();
  return Valid(quick);
}

bool KelvraNode::GetColorMode(int32_t* out, const CallbackRef& callback) {
  RequestAndListen(kQuickMetadataInfoset, callback);
  auto quick = GetCacheElement()->GetQuickMetadataInfoset();
  if (out && quick)
    *out = quick->GetColorMode();
  return Valid(quick);
}

bool KelvraNode::GetBestCreationDate(XMP_DateTime* out, const CallbackRef& callback) {
  RequestAndListen(kQuickMetadataInfoset, callback);
  auto quick = GetCacheElement()->GetQuickMetadataInfoset();
  if (out && quick)
    *out = quick->GetBestCreationDate();
  return Valid(quick);
}

// Reads the common quick values from one fetched infoset. It takes no callback and makes no
// request, so it reports just what the cache has.
bool KelvraNode::GetQuickValues(QuickValues* out) {
  auto quick = GetCacheElement()->GetQuickMetadataInfoset();
  if (!quick)
    return false;
  const bool valid = Valid(quick->GetStatus());
  if (out) {
    out->rating = quick->GetRating();
    out->label = quick->GetLabel();
    out->width = quick->GetWidth();
    out->height = quick->GetHeight();
    out->bestCreationDate = quick->GetBestCreationDate();
    // Turned in the same way as in GetDimensions, so both report the same width and height for one
    // picture.
    TurnDimensions(*quick, valid, out->width, out->height);
  }
  return valid;
}

// Fills just the fields named by the bits in parts. The kinds of infoset they need are gathered
// first, so that one ReadInfosets call can hand them all over together. Fields that were not asked
// for, or whose infoset is missing, mostly keep what the caller put in out.
void KelvraNode::Read(uint32_t parts, ReadValues& out) const {
  const boost::shared_ptr<CacheElement> element = GetCacheElement();
  if (!element)
    return;
  // One bit for each infoset kind. For example, kReadContainer with kReadMimeType sets the bits of
  // kImmediateInfoset and kItemContentInfoset and no others.
  uint32_t kinds = 0;
  // Metadata needs the immediate infoset as well, because its container descriptor decides below
  // whether metadata is read at all.
  if (parts & (kReadContainer | kReadMetadata | kReadMetadataTree))
    kinds |= 1u << kImmediateInfoset;
  if (parts & kReadModificationDate)
    kinds |= 1u << kImmediateInfoset;
  if (parts & kReadQuickValues)
    kinds |= 1u << kQuickMetadataInfoset;
  if (parts & kReadMimeType)
    kinds |= 1u << kItemContentInfoset;
  if (parts & (kReadMetadata | kReadMetadataTree))
    kinds |= 1u << kMetadataInfoset;
  // The infosets' getters take the element lock again: re-entered, it is
  // taken once.
  element->ReadInfosets(kinds, [&](const CacheElement::InfosetsRead& read) {
    if (parts & kReadURI)
      out.uri = element->GetIdentity().path.UTF8View();
    // Without an immediate infoset the node counts as no container.
    const bool container =
        read.immediate != nullptr && (read.immediate->GetDescriptors() & kDescContainer) != 0;
    if (parts & kReadContainer)
      out.container = container;
    if (parts & kReadModificationDate) {
      // A date of 0 stands for unknown, also when there is no immediate infoset;
      // out.modificationDate is then left as it was and modificationDateKnown is false.
      const int64_t date = read.immediate ? read.immediate->GetModificationDate() : 0;
      out.modificationDateKnown = date != 0;
      if (date != 0)
        LongDateTimeToXMPDateTime(date, out.modificationDate);
    }
    if ((parts & kReadQuickValues) && read.quickMetadata != nullptr) {
      const QuickMetadataInfoset& quick = *read.quickMetadata;
      out.quickValid = Valid(quick.GetStatus());
      out.quick.rating = quick.GetRating();
      out.label = quick.LabelView();
      out.quick.width = quick.GetWidth();
      out.quick.height = quick.GetHeight();
      out.quick.bestCreationDate = quick.GetBestCreationDate();
      TurnDimensions(quick, out.quickValid, out.quick.width, out.quick.height);
    }
    if (parts & kReadMimeType) {
      if (read.itemContent != nullptr) {
        out.mimeType = read.itemContent->MimeTypeView();
        out.mimeTypeValid = Valid(read.itemContent->GetStatus());
      }
    }
    // Containers are passed over, so metadataRead keeps the caller's value for them; set it to
    // false before the call to tell the cases apart.
    if ((parts & (kReadMetadata | kReadMetadataTree)) && !container && read.metadata != nullptr) {
      // The tree itself is fetched only for kReadMetadataTree; kReadMetadata alone reports the
      // status without touching it.
      if (parts & kReadMetadataTree)
        out.metadata = read.metadata->GetMetadata();
      out.metadataRead = true;
      out.metadataStatus = read.metadata->GetStatus();
      out.metadataValid = Valid(out.metadataStatus);
    }
  });
}

// Metadata, raw support, links ---------------------------------------------------------------

void KelvraNode::LoadStoredMetadata(const std::vector<NodeRef>& nodes) {
  // Gathers the infosets that are not loaded yet, so the store is asked once for the whole list
  // instead of once for each node. Null nodes and nodes without an element or a metadata infoset
  // are skipped.
  std::vector<boost::shared_ptr<MetadataInfoset>> infosets;
  infosets.reserve(nodes.size());
  for (const NodeRef& node : nodes)
    if (node)
      if (const boost::shared_ptr<CacheElement>& element = node->GetCacheElement())
        if (auto metadata = element->GetMetadataInfoset(); metadata && !metadata->IsLoaded())
          infosets.push_back(std::move(metadata));
  MetadataInfoset::LoadAllFromStore(infosets);
}

// The result has one entry for each node, in the same order. An entry stays null for a null node,
// for one without an element or a metadata infoset, and for one whose metadata is loaded already,
// so callers must look elsewhere for the last.
std::vector<std::unique_ptr<PacketProperties>> KelvraNode::ReadStoredProperties(const std::vector<NodeRef>& nodes,
                                                                               const PacketReading& reading) {
  std::vector<boost::shared_ptr<MetadataInfoset>> infosets;
  // The place in nodes of each gathered infoset. With four nodes of which 1 is null and 2 is
  // loaded, it holds 0 and 3, and the second result goes to out[3].
  std::vector<size_t> of;
  infosets.reserve(nodes.size());
  // The nodes lie apart in memory: each is fetched a few ahead of its read.
  constexpr size_t kAhead = 8;
  // Starts the first eight; the loop then keeps eight ahead. With 20 nodes, pass 0 fetches node 8
  // and pass 11 fetches node 19, the last.
  for (size_t i = 0; i < std::min(kAhead, nodes.size()); ++i)
    __builtin_prefetch(nodes[i].get());
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (i + kAhead < nodes.size())
      __builtin_prefetch(nodes[i + kAhead].get());
    if (nodes[i])
      if (const boost::shared_ptr<CacheElement>& element = nodes[i]->GetCacheElement())
        if (auto metadata = element->GetMetadataInfoset(); metadata && !metadata->IsLoaded()) {
          // Both vectors must grow together, since the index k ties an infoset to its node.
          infosets.push_back(std::move(metadata));
          of.push_back(i);
        }
  }
  std::vector<std::unique_ptr<PacketProperties>> read = MetadataInfoset::ReadAllFromStore(infosets, reading);
  std::vector<std::unique_ptr<PacketProperties>> out(nodes.size());
  // Relies on ReadAllFromStore giving one result for each infoset, in the order they were passed.
  for (size_t k = 0; k < of.size(); ++k)
    out[of[k]] = std::move(read[k]);
  return out;
}

void KelvraNode::LetGoOfStoredMetadata() {
  if (const boost::shared_ptr<CacheElement>& element = GetCacheElement())
    element->LetGoOfStoredMetadata();
}

// With a callback the infoset is requested whatever its status. Without one, a request is made
// only if the caller sets requestWhenNotGood and the status is not good.
bool KelvraNode::GetMetadata(boost::shared_ptr<Metadata>* out, bool requestWhenNotGood,
                             const CallbackRef& callback, int32_t priority, int32_t level) {
  if (callback) {
    if (IsLive())
      RequestInfoset(kMetadataInfoset, static_cast<InfosetRequestPriority>(priority), static_cast<InfosetRequestLevel>(level));
    AddInfosetCallback(callback);
  }
  auto metadata = GetCacheElement()->GetMetadataInfoset();
  if (!metadata)
    return false;
  if (out)
    *out = metadata->GetMetadata();
  const int32_t status = metadata->GetStatus();
  // Nobody listens for this request's outcome; the status returned is the one read before it, so a
  // caller has to ask again later.
  if (!callback && requestWhenNotGood && status != kStatusGood)
    RequestInfoset(kMetadataInfoset, static_cast<InfosetRequestPriority>(priority), static_cast<InfosetRequestLevel>(level));
  return Valid(status);
}

bool KelvraNode::GetRawSupportType(uint32_t* out, const CallbackRef& callback) {
  RequestAndListen(kGloamInfoset, callback);
  auto gloam = GetCacheElement()->GetGloamInfoset();
  if (out && gloam)
    *out = gloam->GetRawSupportType();
  return Valid(gloam);
}

bool KelvraNode::GetLinkTarget(NodeRef* out, const CallbackRef& callback, int32_t modelArgument) {
  if (callback) {
    if (IsLive())
      RequestInfoset(kLinkTargetInfoset, kPriorityNormal, kLevelUnlimited, 0, 0, modelArgument);
    AddInfosetCallback(callback);
  }
  auto link = GetCacheElement()->GetLinkTargetInfoset();
  if (!link)
    return false;
  // The node is looked up from the stored target whatever the status is, so the return value must
  // be checked before it is used.
  if (out)
    *out = GetNode(link->GetLinkTarget(), CString());
  return Valid(link->GetStatus());
}

bool KelvraNode::GetLinkedMembers(std::list<CString>* members) {
  // Only the answer 1 counts as yes; any other result is taken as having no linked members.
  const bool has = TestDescriptor(0x1000000, CallbackRef()) == 1;
  if (has && members)
    if (ExtensionModelRef model = GetModel()) {
      // The list serves as input and output: its URIs go to the model in a vector, and what the
      // model leaves there replaces them. Without a model the list stays unchanged, though the
      // result is still true.
      std::vector<CString> uris(members->begin(), members->end());
      model->GetLinkedMembers(uris);
      members->assign(uris.begin(), uris.end());
    }
  return has;
}

// Images -----------------------------------------------------------------------------------------

namespace {

// The default serves kind 3; GetImage turns away numbers outside 1 to 3 before it gets here.
Velmira::PixelsCache& PixelCacheOf(int32_t imageKind) {
  switch (imageKind) {
  case 1: return Velmira::gThumbnailCache;
  case 2: return Velmira::gPreviewCache;
  default: return Velmira::gFullsizeCache;
  }
}

} // namespace

// Gives the thumbnail (1), preview (2) or full-size image (3). With a callback it requests what is
// not good yet; without one it works with what the infoset and the pixel cache have.
bool KelvraNode::GetImage(int32_t imageKind, PixelsRef* pixels, int32_t page,
                          const CallbackRef& callback, int32_t priority, int32_t level,
                          bool reloadPurged) {
  if (imageKind < 1 || imageKind > 3)
    return false;
  auto element = GetCacheElement();
  // Needs the thumbnail, preview and full-size infoset kinds to be numbered in a row: image kind 2
  // gives kThumbnailInfoset + 1.
  const int32_t kind = kThumbnailInfoset + imageKind - 1;
  if (callback)
    AddInfosetCallback(callback);

  if (pixels) {
    if (imageKind == 1) {
      if (auto thumbnail = element->GetThumbnailInfoset())
        *pixels = thumbnail->GetThumbnail();
    } else if (imageKind == 2) {
      // Page 0 takes the image of the item itself; for another page the infoset is asked with this
      // node.
      if (auto preview = element->GetPreviewInfoset())
        *pixels = page == 0 ? preview->GetPreview() : preview->GetPreview(this);
    } else {
      if (auto fullsize = element->GetFullsizeInfoset())
        *pixels = page == 0 ? fullsize->GetFullsize() : fullsize->GetFullsize(this);
    }
  }
  InfosetRef infoset = element->GetInfoset(kind, CString(), CString());
  // Read anew on each use, because the request below may change the status before it returns.
  auto status = [&] { return infoset ? infoset->GetStatus() : kStatusInvalid; };

  // Pixels whose samples were let go come back from the pixel cache.
  auto fromPixelCache = [&] {
    // Dereferences pixels, so it may be called only where pixels is not null. The cache's answer
    // replaces *pixels and can be null.
    if (reloadPurged && *pixels && !(*pixels)->Base())
      *pixels = PixelCacheOf(imageKind).Get(*pixels);
  };

  bool settle = false;
  if (callback) {
    if (status() != kStatusGood) {
      if (element->IsLive())
        RequestInfoset(static_cast<InfosetKind>(kind), static_cast<InfosetRequestPriority>(priority), static_cast<InfosetRequestLevel>(level), page, reloadPurged ? 1 : 0, 0);
      // The request was answered at once. Starting over picks up the new pixels; the second pass
      // finds a good status and so makes no further request while it stays good.
      if (status() == kStatusGood)
        return GetImage(imageKind, pixels, page, callback, priority, level, reloadPurged);
    } else if (pixels) {
      // Good but without an image: error pixels tell the caller that nothing more is to come.
      if (!*pixels) {
        *pixels = Velmira::Pixels::MakeErrorPixels(kErrorNoImage);
      } else if (reloadPurged && !(*pixels)->Base()) {
        fromPixelCache();
        // The pixel cache has lost the samples too, so the element is asked to load them again.
        // *pixels stays null for now.
        if (!*pixels)
          element->LoadPixelsToMemoryIfGood(kind, priority, page != 0);
      }
    }
  } else if (pixels) {
    // Without a callback, a full-size image is settled only if it is to be persisted. Otherwise
    // the caller gets the infoset's pixels as they are, perhaps null or without samples.
    settle = imageKind != 3 || ShouldPersistFullsize();
    if (settle) {
      if (!*pixels)
        *pixels = Velmira::Pixels::MakeErrorPixels(kErrorNoImage);
      else
        fromPixelCache();
    }
  }

  // Null pixels go with true only for a good status; bad or in progress without an image answers
  // false, although Valid would accept both.
  if (pixels && !*pixels)
    return status() == kStatusGood;
  return Valid(status());
}

} // namespace KelvraCore
