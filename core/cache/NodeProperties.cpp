//===- core/cache/NodeProperties.cpp - Node tests and properties ----===//
//
// Yes/no/not-yet tests of capabilities and descriptors, the plain
// accessors of the Immediate infoset, and the property reads that may
// request their infoset. Everything is read from the element's infosets;
// words are atomic, texts and dates are copies taken under the element
// lock.
//
//===----------------------------------------------------------------------===//

#include "core/cache/KelvraNode.h"

#include <boost/smart_ptr/detail/spinlock_pool.hpp>

#include "core/extensions/ExtensionModel.h"
#include "core/cache/CacheElement.h"
#include "core/services/DateConversions.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

constexpr uint8_t kNo = 0;
// GetSidecars compares the result of TestCapability with a literal 1, so this value cannot change
// on its own.
constexpr uint8_t kYes = 1;
constexpr uint8_t kNotYet = 2;

/// 2 until the infoset holds an answer (bad, in progress or good), else
/// whether the bit is set.
uint8_t Answer(const Infoset* infoset, uint32_t word, uint32_t bit) {
  // A missing infoset is "not yet" rather than "no", so the callers may pass a word of 0 for it
  // without that 0 being taken for an answer.
  if (!infoset)
    return kNotYet;
  const int32_t status = infoset->GetStatus();
  if (status != kStatusBad && status != kStatusInProgress && status != kStatusGood)
    return kNotYet;
  // With a word of 0x30, bit 0x10 gives 1 and bit 0x40 gives 0. With a status such as
  // kStatusUnknown this line is not reached and the result is 2, whatever the word holds.
  return (word & bit) != 0 ? kYes : kNo;
}

// The same three statuses that Answer accepts, as a plain bool for the text reads. Change both
// together, or the tests and the texts will disagree about when an infoset has answered.
bool HoldsAnswer(int32_t status) {
  return status == kStatusBad || status == kStatusInProgress || status == kStatusGood;
}

// Compares whole values, not bits: 0x6 does not match a list holding 0x2 and 0x4. A combined mask
// therefore falls through to "not yet" in the tests below.
bool OneOf(int32_t value, std::initializer_list<int32_t> values) {
  for (int32_t each : values)
    if (each == value)
      return true;
  return false;
}

} // namespace

// An empty callback makes this do nothing at all, which turns the tests and reads that use it into
// pure reads of what is already there.
void KelvraNode::RequestAndListen(int32_t kind, const CallbackRef& callback) {
  if (!callback)
    return;
  // Only the request depends on the element being live. The callback is added in either case, so
  // it can still hear later changes.
  if (IsLive())
    RequestInfoset(static_cast<InfosetKind>(kind), kPriorityNormal, kLevelUnlimited);
  AddInfosetCallback(callback);
}

// Tri-state tests ------------------------------------------------------------------------------

uint8_t KelvraNode::TestCapability(int32_t capability, const CallbackRef& callback) {
  auto element = GetCacheElement();
  // Capabilities are spread over two infosets, and no value is in both lists. For example 0x40 is
  // read from the Item infoset here, while 0x200 passes on to the Item Content infoset below.
  if (OneOf(capability,
            {0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x8000, 0x10000, 0x800000, 0x1000000})) {
    RequestAndListen(kItemInfoset, callback);
    auto item = element->GetItemInfoset();
    return Answer(item.get(), item ? item->GetCapabilities() : 0,
                  static_cast<uint32_t>(capability));
  }
  // Stands before the check of the value, so a value in neither list, such as 0x40000, still
  // requests Item Content and adds the callback before 2 is answered.
  RequestAndListen(kItemContentInfoset, callback);
  if (!OneOf(capability, {0x1, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x20000, 0x100000,
                          0x200000, 0x400000}))
    return kNotYet;
  auto content = element->GetItemContentInfoset();
  return Answer(content.get(), content ? content->GetCapabilities() : 0,
                static_cast<uint32_t>(capability));
}

// The value alone chooses the infoset, by exact match, and the same value is then used as the bit.
// A new descriptor needs a case here or a place in the last list.
uint8_t KelvraNode::TestDescriptor(const int32_t& descriptor, const CallbackRef& callback) {
  auto element = GetCacheElement();
  const uint32_t bit = static_cast<uint32_t>(descriptor);
  switch (descriptor) {
  // Kept in the flags word of Item Content, not in a descriptors word like the Item and Immediate
  // cases.
  case 0x20: {
    RequestAndListen(kItemContentInfoset, callback);
    auto content = element->GetItemContentInfoset();
    return Answer(content.get(), content ? content->GetFlags() : 0, bit);
  }
  // This case and the preview case below request nothing and do not use the callback. They report
  // only what the infoset holds now.
  case 0x20000: {
    auto thumbnail = element->GetThumbnailInfoset();
    return Answer(thumbnail.get(), thumbnail ? thumbnail->GetFlags() : 0, bit);
  }
  case 0x400000: {
    auto preview = element->GetPreviewInfoset();
    return Answer(preview.get(), preview ? preview->GetFlags() : 0, bit);
  }
  case 0x10:
  case 0x100:
  case 0x200:
  case 0x10000:
  case 0x40000:
  case 0x80000: {
    RequestAndListen(kItemInfoset, callback);
    auto item = element->GetItemInfoset();
    return Answer(item.get(), item ? item->GetDescriptors() : 0, bit);
  }
  case 0x100000:
  case 0x200000:
  case 0x1000000: {
    RequestAndListen(kQuickMetadataInfoset, callback);
    auto quick = element->GetQuickMetadataInfoset();
    return Answer(quick.get(), quick ? quick->GetDescriptors() : 0, bit);
  }
  default: break;
  }
  // Reached by every value without a case above. One that is not in the list, such as 0x2,
  // requests the Immediate infoset, adds the callback and answers 2.
  RequestAndListen(kImmediateInfoset, callback);
  if (!OneOf(descriptor, {0x1, 0x4, 0x8, 0x40, 0x80, 0x400}))
    return kNotYet;
  auto immediate = element->GetImmediateInfoset();
  return Answer(immediate.get(), immediate ? immediate->GetDescriptors() : 0, bit);
}

// Plain accessors of the Immediate infoset ---------------------------------------------------

namespace {

// Answers 0 when the element or the infoset is missing and does not look at the status. The
// accessors below thus say false where TestDescriptor could say "not yet".
uint32_t ImmediateBits(const boost::shared_ptr<CacheElement>& element) {
  auto immediate = element ? element->GetImmediateInfoset() : boost::shared_ptr<ImmediateInfoset>();
  return immediate ? immediate->GetDescriptors() : 0;
}

} // namespace

bool KelvraNode::IsApplication() const {
  return ImmediateBits(GetCacheElement()) & kDescApplication;
}
bool KelvraNode::IsContainer() const { return ImmediateBits(GetCacheElement()) & kDescContainer; }
bool KelvraNode::IsHidden() const { return ImmediateBits(GetCacheElement()) & kDescHidden; }
bool KelvraNode::IsLink() const { return ImmediateBits(GetCacheElement()) & kDescLink; }
bool KelvraNode::IsPackage() const { return ImmediateBits(GetCacheElement()) & kDescPackage; }
bool KelvraNode::IsAssortment() const { return ImmediateBits(GetCacheElement()) & kDescAssortment; }
bool KelvraNode::IsVolume() const { return ImmediateBits(GetCacheElement()) & kDescVolume; }

// Passing null only asks the question. With a list, its present contents are handed to the model
// as the starting value and replaced by the result. The list stays as it was when the node is no
// such collection or has no model.
bool KelvraNode::IsArbitraryCollection(std::list<CString>* members) {
  const bool is = (ImmediateBits(GetCacheElement()) & kDescArbitraryCollection) != 0;
  if (is && members) {
    if (ExtensionModelRef model = GetModel()) {
      // The model works on a vector while the caller has a list. Writing back after the call also
      // means that an exception from the model leaves the caller's list unchanged.
      std::vector<CString> uris(members->begin(), members->end());
      model->GetCollectionMembers(uris);
      members->assign(uris.begin(), uris.end());
    }
  }
  return is;
}

CString KelvraNode::GetName() const {
  auto immediate = GetCacheElement()->GetImmediateInfoset();
  return immediate ? immediate->GetName() : CString();
}

CString KelvraNode::GetSortName() const {
  auto immediate = GetCacheElement()->GetImmediateInfoset();
  return immediate ? immediate->GetSortName() : CString();
}

// The count is read before the element's key, so that a key retired while
// it is copied leaves the copy behind an older count.
void KelvraNode::RememberSortNameKey(const SharedKey& key, uint64_t epoch) const {
  // The pool picks the spinlock by this address, so each access to the key and its count must lock
  // on &fSortNameKey. Other objects may hash to the same lock, so the work done under it has to
  // stay short.
  boost::detail::spinlock_pool<3>::scoped_lock hold(&fSortNameKey);
  // A slow thread must not undo a newer result: with count 7 stored, a key read at count 6 is
  // dropped. An equal count replaces the key.
  if (epoch < fSortNameKeyEpoch)
    return;
  fSortNameKey = key;
  fSortNameKeyEpoch = epoch;
}

// Answers the node's own copy while it is current, and otherwise asks the element and remembers
// the result. The element is asked after the spinlock is released, so no element work happens
// under it.
SharedKey KelvraNode::GetSortNameKey() const {
  const uint64_t epoch = SortNameKeyEpoch();
  {
    boost::detail::spinlock_pool<3>::scoped_lock hold(&fSortNameKey);
    // Any advance of the count makes the copy useless without clearing it: a key stored at 7 is
    // passed over once the count is 8.
    if (fSortNameKey && fSortNameKeyEpoch == epoch)
      return fSortNameKey;
  }
  const auto element = GetCacheElement();
  const auto immediate = element ? element->GetImmediateInfoset() : nullptr;
  SharedKey key = immediate ? immediate->GetSortNameKey() : SharedKey();
  // An empty key is not remembered, so the next call asks the infoset again instead of holding on
  // to "no key".
  if (key)
    RememberSortNameKey(key, epoch);
  return key;
}

// Offers a newly made key to the infoset together with the name it belongs to. The node remembers
// it only if the infoset accepts it, but the caller gets the key in either case.
SharedKey KelvraNode::KeepSortNameKey(const CString& name, std::string_view key) const {
  const uint64_t epoch = SortNameKeyEpoch();
  SharedKey made(key);
  const auto element = GetCacheElement();
  if (auto immediate = element ? element->GetImmediateInfoset() : nullptr)
    if (immediate->KeepSortNameKey(name, made))
      RememberSortNameKey(made, epoch);
  return made;
}

CString KelvraNode::GetFilePath() const {
  auto immediate = GetCacheElement()->GetImmediateInfoset();
  return immediate ? immediate->GetDisplayPath() : CString();
}

CString KelvraNode::GetFileUrl() const {
  auto element = GetCacheElement();
  auto immediate = element ? element->GetImmediateInfoset() : boost::shared_ptr<ImmediateInfoset>();
  return immediate ? immediate->GetFileUrl() : CString();
}

// Property reads ---------------------------------------------------------------------------------

namespace {

// A date of 0 means there is none: the result is false and out is left untouched, so callers must
// not read it then. A null out is allowed when only the presence of a date matters.
bool ReadDate(int64_t date, XMP_DateTime* out) {
  if (out && date != 0)
    LongDateTimeToXMPDateTime(date, *out);
  return date != 0;
}

} // namespace

// The date is read before the request is made, so the result describes what was known on entry.
// Anything newer is left for the callback.
bool KelvraNode::GetCreationDate(XMP_DateTime* out, const CallbackRef& callback) {
  auto immediate = GetCacheElement()->GetImmediateInfoset();
  const int64_t date = immediate ? immediate->GetCreationDate() : 0;
  const bool known = ReadDate(date, out);
  RequestAndListen(kImmediateInfoset, callback);
  return known;
}

bool KelvraNode::GetModificationDate(XMP_DateTime* out, const CallbackRef& callback) {
  auto immediate = GetCacheElement()->GetImmediateInfoset();
  const int64_t date = immediate ? immediate->GetModificationDate() : 0;
  const bool known = ReadDate(date, out);
  RequestAndListen(kImmediateInfoset, callback);
  return known;
}

// 0 stands both for a missing infoset and for a size of zero. A caller cannot tell the two apart
// from the result.
uint64_t KelvraNode::GetSize(const CallbackRef& callback) {
  auto immediate = GetCacheElement()->GetImmediateInfoset();
  const uint64_t size = immediate ? immediate->GetSize() : 0;
  RequestAndListen(kImmediateInfoset, callback);
  return size;
}

// The request goes first here, and out is written even when the result is false. True with an
// empty text means that the infoset has answered and holds no tooltip.
bool KelvraNode::GetTooltip(CString* out, const CallbackRef& callback) {
  RequestAndListen(kItemContentInfoset, callback);
  auto content = GetCacheElement()->GetItemContentInfoset();
  if (out)
    *out = content ? content->GetTooltip() : CString();
  return content && HoldsAnswer(content->GetStatus());
}

// Works like GetTooltip. GetSidecars passes an empty callback after waiting for the infoset
// itself, so nothing is requested a second time.
bool KelvraNode::GetMimeType(CString* out, const CallbackRef& callback) {
  RequestAndListen(kItemContentInfoset, callback);
  auto content = GetCacheElement()->GetItemContentInfoset();
  if (out)
    *out = content ? content->GetMimeType() : CString();
  return content && HoldsAnswer(content->GetStatus());
}

} // namespace KelvraCore
