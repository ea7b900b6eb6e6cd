//===- core/cache/CacheElement.cpp - The cache record of one node ---===//
//
// Construction, the record getters, the setters, infosets, listeners and
// foreground actions. Store work is in CacheElementStore.cpp, status
// records in CacheElementStatus.cpp, reset and invalidation in
// CacheElementReset.cpp.
//
//===----------------------------------------------------------------------===//

#include "core/cache/CacheElement.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>
#include <utility>

#include <boost/make_shared.hpp>

#include "core/nodes/CompactShared.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/ExtensionLayer.h"
#include "core/cache/ForegroundAction.h"
#include "formats/pixels/Pixels.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/SystemProbes.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;

// An element, the standard infosets it makes at once and their counts
// share two blocks: a listing makes an element for every child, and eleven
// allocations (and later eleven frees) become two. Each block stays within
// the allocator's small sizes, which are served without first merging the
// small blocks freed before, and is made no larger than the parts still
// to come need. Each part still lives and dies by its own count, as one
// made alone would; a block goes once the last count in it, strong or
// weak, is gone.
namespace {
// Has to be a power of two, because PartRound builds its mask from it.
constexpr size_t kPartAlign = 16;
// Rounds up to the next multiple of 16: 1 gives 16, 16 stays 16 and 17 gives 32.
constexpr size_t PartRound(size_t bytes) { return (bytes + kPartAlign - 1) & ~(kPartAlign - 1); }
// Room for each count (its deleter and allocator included): what the
// count of a part made in a block takes (CountFits).
constexpr size_t kPartCountBytes = 48;
/// A part of type T and its count.
template <class T> constexpr size_t PartBytes() { return PartRound(sizeof(T)) + kPartCountBytes; }
} // namespace

// A header followed by raw bytes that are handed out front to back and never reused. A use is
// counted for the maker and for each reference count placed in the block, not for the parts
// themselves: a part's count outlives the part, so the count's use is enough to keep the bytes.
class alignas(kPartAlign) InfosetBlock {
public:
  static constexpr size_t kAlign = kPartAlign;
  /// The most a block holds.
  static constexpr size_t kBytes = 960;

  /// A block of that many bytes (a multiple of the alignment).
  static InfosetBlock* Make(size_t capacity) {
    // The header and the bytes are one allocation, so freeing the block's address gives back both.
    void* at = ::operator new(sizeof(InfosetBlock) + capacity);
    return new (at) InfosetBlock(capacity);
  }
  /// The next free bytes, or null when the block is full.
  void* Take(size_t bytes) {
    bytes = PartRound(bytes);
    // Compared by subtraction, which cannot wrap: fUsed grows only by amounts that passed this
    // test and so stays at or below fCapacity.
    if (bytes > fCapacity - fUsed)
      return nullptr;
    void* at = Bytes() + fUsed;
    fUsed += bytes;
    return at;
  }
  // Tells a count that lies in this block from one made on the heap, which PartAllocator has to
  // free differently.
  bool Holds(const void* p) const {
    const auto* at = static_cast<const unsigned char*>(p);
    return at >= Bytes() && at < Bytes() + fCapacity;
  }
  // Relaxed order is enough here, because whoever adds a use does so while the maker's own use
  // still keeps the block alive.
  void AddUser() { fUsers.fetch_add(1, std::memory_order_relaxed); }
  void DropUser() {
    // fetch_sub returns the value before the subtraction, so 1 means this was the last use.
    // Acquire and release order make everything other threads did to the bytes happen before they
    // are freed.
    if (fUsers.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // Ends only the header's fields. The parts were ended earlier, each by its own count.
      this->~InfosetBlock();
      ::operator delete(this);
    }
  }

private:
  explicit InfosetBlock(size_t capacity) : fCapacity(static_cast<uint32_t>(capacity)) {}
  // The bytes follow the block's own fields.
  unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(this) + sizeof(InfosetBlock); }
  const unsigned char* Bytes() const {
    return reinterpret_cast<const unsigned char*>(this) + sizeof(InfosetBlock);
  }

  // The maker's own use, dropped once it moves to another block or ends.
  std::atomic<uint32_t> fUsers{1};
  uint32_t fCapacity;
  // Not atomic, because bytes are taken only by the maker while it builds one element; other
  // threads touch just fUsers.
  size_t fUsed = 0;
};
// The parts start right behind the header, so a header of an odd size would shift each of them off
// its alignment.
static_assert(sizeof(InfosetBlock) % kPartAlign == 0, "a block's bytes keep the parts' alignment");
static_assert(sizeof(InfosetBlock) + InfosetBlock::kBytes <= 1000,
              "a block is made in the allocator's small sizes");

/// The blocks an element's parts are made in: the one being filled, and a
/// new one when a part and its count no longer fit, sized for the parts
/// still planned.
class InfosetBlocks {
public:
  /// planned: the bytes of all the parts that will be taken.
  explicit InfosetBlocks(size_t planned) : fPlanned(planned) {}
  // A copy would drop the same maker's use a second time in its destructor.
  InfosetBlocks(const InfosetBlocks&) = delete;
  InfosetBlocks& operator=(const InfosetBlocks&) = delete;
  ~InfosetBlocks() {
    if (fCurrent)
      fCurrent->DropUser();
  }
  /// Room for bytes in one block, or null when they are more than a block.
  void* Take(size_t bytes, InfosetBlock*& block) {
    // With 1200 bytes planned and parts of 800 and 400, the first block gets 960 bytes and has 160
    // left. The second part does not fit, so a new block is made for the 400 bytes still planned,
    // not for another 960.
    bytes = PartRound(bytes);
    void* at = fCurrent ? fCurrent->Take(bytes) : nullptr;
    if (!at && bytes <= InfosetBlock::kBytes) {
      // Only the maker's use of the old block ends here; the counts already made in it keep it
      // until they go.
      if (fCurrent)
        fCurrent->DropUser();
      // At least the part at hand, even when the plan was too low, and otherwise what is still
      // planned, up to the most a block holds.
      fCurrent = InfosetBlock::Make(
          std::max(bytes, std::min(PartRound(fPlanned), InfosetBlock::kBytes)));
      at = fCurrent->Take(bytes);
    }
    // Stops at zero, since an unsigned difference would wrap to a huge plan when more is taken
    // than was announced.
    fPlanned = fPlanned > bytes ? fPlanned - bytes : 0;
    // Set even when the result is null, so callers must test the returned address and not the
    // block.
    block = fCurrent;
    return at;
  }

private:
  InfosetBlock* fCurrent = nullptr;
  size_t fPlanned;
};

namespace {

/// The path without its last file or path segment and without a trailing
/// separator. A path with "/" whose last segment follows a single "/"
/// that is neither first nor last is cut there directly; any other goes
/// the long way, which gives the same for these.
CString ParentPathOf(const CString& path) {
  const unsigned char* bytes = path.UTF8Bytes();
  const unsigned long length = path.Bytes();
  // The colon counts as a separator too, so a path that ends in one or has one just before its
  // last slash goes the long way.
  auto separator = [](unsigned char c) { return c == '/' || c == ':'; };
  if (path.Count() >= 2 && !separator(bytes[length - 1])) {
    Tarvo::CStrPos at = path.End();
    // For "/a/b/c.jpg" the slash found is at byte 4 and the byte before it is "b", so the result
    // is "/a/b". For "/a" the slash is at byte 0 and for "a//b" another slash stands before it;
    // both take the long way.
    if (at.SearchBackward('/') && at.ByteOffset() > 0 && !separator(bytes[at.ByteOffset() - 1]))
      return path.GetStringBefore(at);
  }
  CString parent = path;
  parent.RemoveFileOrPathSegment();
  parent.RemoveTrailingSeparator();
  return parent;
}

/// Gives a part's count the room kept for it beside the part (or the
/// heap's, should it need more) and gives it back.
template <class T> struct PartAllocator {
  using value_type = T;
  InfosetBlock* block;
  void* room;
  // The block and the room are borrowed, and nothing is counted until allocate really places a
  // count there.
  PartAllocator(InfosetBlock* b, void* r) : block(b), room(r) {}
  // Boost rebinds the allocator to the type of its count before allocating, so the room has to
  // travel along with the block.
  template <class U>
  PartAllocator(const PartAllocator<U>& other) : block(other.block), room(other.room) {}
  T* allocate(size_t n) {
    static_assert(alignof(T) <= InfosetBlock::kAlign);
    // The room can be given out once; after that, or for something larger, the heap serves. The
    // use added here is the one deallocate drops, so the two must stay paired.
    if (room && n * sizeof(T) <= kPartCountBytes) {
      void* at = room;
      room = nullptr;
      block->AddUser();
      return static_cast<T*>(at);
    }
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, size_t) {
    // Decided by the address and not by room, because the allocator copy that frees need not be
    // the one that allocated. Dropping the use may free the whole block, so nothing in it may be
    // touched afterwards.
    if (block->Holds(p))
      block->DropUser();
    else
      ::operator delete(p);
  }
  template <class U> bool operator==(const PartAllocator<U>& other) const {
    return block == other.block;
  }
  template <class U> bool operator!=(const PartAllocator<U>& other) const {
    return block != other.block;
  }
};

/// Ends a part made in a block; its bytes go with the block.
struct InPlaceDelete {
  // Runs the destructor alone. A plain delete would hand the heap an address from the middle of a
  // block.
  template <class T> void operator()(T* p) const { p->~T(); }
};

/// Whether the count of a part of type T fits the room kept beside it.
template <class T> constexpr bool CountFits() {
  // This is the Boost type that shared_ptr creates for a pointer with a deleter and an allocator.
  // With 8-byte pointers and two 4-byte counts it takes 16 bytes for its base, 8 for the pointer,
  // 8 for the padded empty deleter and 16 for the allocator, which is 48 in all.
  return sizeof(boost::detail::sp_counted_impl_pda<T*, InPlaceDelete, PartAllocator<T>>) <=
         kPartCountBytes;
}

/// A part made in a block with room for its count beside it, or alone
/// when it is more than a block.
template <class T, class... Args>
boost::shared_ptr<T> MakePart(InfosetBlocks& blocks, Args&&... args) {
  static_assert(alignof(T) <= InfosetBlock::kAlign);
  static_assert(CountFits<T>(), "the count is made in the room beside its part");
  InfosetBlock* block = nullptr;
  // Part and count are asked for as one piece, so they never end up in different blocks.
  void* at = blocks.Take(PartRound(sizeof(T)) + kPartCountBytes, block);
  if (!at)
    return boost::make_shared<T>(std::forward<Args>(args)...);
  // Should the constructor throw, the bytes just stay unused in the block, which the maker still
  // owns.
  T* made = new (at) T(std::forward<Args>(args)...);
  // The count's room begins at the rounded end of the part and is therefore aligned as well.
  void* room = static_cast<unsigned char*>(at) + PartRound(sizeof(T));
  // Should the count not be made, the part is ended by the deleter.
  return boost::shared_ptr<T>(made, InPlaceDelete(), PartAllocator<T>(block, room));
}

} // namespace

// The zlib CRC-32 of the UTF-8 bytes; the text "123456789" would give 0xCBF43926. Empty text gives
// 0, the same value the cached hashes use for "not computed yet".
uint32_t PathHashOf(const CString& text) {
  if (text.Bytes() == 0)
    return static_cast<uint32_t>(crc32(0, nullptr, 0));
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(text.UTF8Bytes()), static_cast<uInt>(text.Bytes())));
}

// Creation -----------------------------------------------------------------------

CacheElement::CacheElement() = default;

boost::shared_ptr<CacheElement> CacheElement::Create(const boost::shared_ptr<ExtensionHandler>& handler,
                                                     const CString& path,
                                                     const boost::shared_ptr<ExtensionModel>& model) {
  // The maker's use of the blocks ends once the parts are made.
  InfosetBlocks blocks(PartBytes<CacheElement>() + PartBytes<ImmediateInfoset>() +
                       PartBytes<ItemInfoset>() + PartBytes<ItemContentInfoset>() +
                       PartBytes<ThumbnailInfoset>());
  // Guarantees that the first Take below succeeds, which is why its result is used without a null
  // test.
  static_assert(PartRound(sizeof(CacheElement)) + kPartCountBytes <= InfosetBlock::kBytes);
  static_assert(CountFits<CacheElement>(), "the count is made in the room beside its part");
  InfosetBlock* block = nullptr;
  // The first part of the first block: there is always room.
  void* at = blocks.Take(PartRound(sizeof(CacheElement)) + kPartCountBytes, block);
  void* room = static_cast<unsigned char*>(at) + PartRound(sizeof(CacheElement));
  // The shared pointer must exist before Construct runs: it sets up the weak reference behind
  // Self, which Construct passes to the thumbnail as its owner.
  boost::shared_ptr<CacheElement> element(new (at) CacheElement(), InPlaceDelete(),
                                          PartAllocator<CacheElement>(block, room));
  element->Construct(handler, path, model, blocks);
  return element;
}

// Makes an element of its own on the heap and skips Construct, so it gets no handler, path or
// model and is marked as not live.
boost::shared_ptr<CacheElement> CacheElement::CreateEmpty() {
  boost::shared_ptr<CacheElement> element(new CacheElement());
  element->fLive.store(false);
  return element;
}

void CacheElement::Construct(const boost::shared_ptr<ExtensionHandler>& handler, const CString& path,
                             const boost::shared_ptr<ExtensionModel>& model, InfosetBlocks& blocks) {
  // The identity comes first, because infosets made later are given its path and handler or a
  // pointer to it.
  fIdentity.handler = handler;
  fIdentity.path = path;

  // What a listing sets or reads for every child (Immediate, Item, Item
  // Content and Thumbnail) shares the element's blocks; the other kinds
  // are made when first asked for.
  auto install = [this](uint32_t kind, boost::shared_ptr<ElementInfoset> infoset) {
    // No other thread knows the element yet, so the raw pointer can be stored relaxed and without
    // a claim. It is read from the shared pointer before that is moved into its owner.
    infoset->SetElementLock(&fLock);
    SlotFor(kind, true)->store(infoset.get(), std::memory_order_relaxed);
    OwnerFor(kind) = std::move(infoset);
  };
  install(kImmediateInfoset, MakePart<ImmediateInfoset>(blocks));
  install(kItemInfoset, MakePart<ItemInfoset>(blocks));
  install(kItemContentInfoset, MakePart<ItemContentInfoset>(blocks));
  {
    auto thumbnail = MakePart<ThumbnailInfoset>(blocks);
    // Set up as MakeNewInfoset does for pixel infosets made on demand; the two places have to
    // agree.
    thumbnail->SetLookedUp(true);
    thumbnail->SetOwner(Self());
    install(kThumbnailInfoset, std::move(thumbnail));
  }
  // One bit for each of the thirteen standard kinds, less the four just installed. The nine left
  // are the kinds MakeSlot may still make; a clear bit with an empty slot means that there is none
  // and never will be.
  uint32_t onDemand = (1u << 13) - 1;
  for (uint32_t made : {kImmediateInfoset, kItemInfoset, kItemContentInfoset, kThumbnailInfoset})
    onDemand &= ~OnDemandBit(made);
  fOnDemand.store(onDemand, std::memory_order_release);

  // Custom prototypes are looked for only when the handler lists more than the thirteen standard
  // kinds, so the usual handler costs no walk of its list.
  if (handler && handler->GetPrototypes().size() > 13) {
    for (const InfosetRef& prototype : handler->GetPrototypes())
      if (prototype && prototype->GetKind() == kCustomInfoset)
        AddCustomInfoset(prototype);
  }

  // A model passed in is taken as it is. One made by the handler is initialized here, after it has
  // been stored in fModel.
  if (model) {
    fModel = model;
  } else if (handler) {
    if (ExtensionModelRef made = handler->MakeModel(path)) {
      fModel = made;
      made->Initialize();
    }
  }
  // With neither a given model nor one from the handler the element stays usable as a record but
  // is not live, and no parent path is derived for it.
  if (!fModel)
    fLive.store(false);

  if (fModel)
    fParentPath = ParentPathOf(path);
}

// The record id and the hash are atomics, which cannot be assigned from one another, so each is
// loaded and stored separately. Only the identity is taken over; infosets, model and parent path
// stay as they are.
void CacheElement::CopyIdentityFrom(const CacheElement& other) {
  fIdentity.handler = other.fIdentity.handler;
  fIdentity.recordId.store(other.fIdentity.recordId.load());
  fIdentity.path = other.fIdentity.path;
  fIdentity.pathHash.store(other.fIdentity.pathHash.load());
}

// Builds an infoset without putting it into a slot; MakeSlot publishes it. A kind outside the list
// gives null.
boost::shared_ptr<ElementInfoset> CacheElement::MakeNewInfoset(uint32_t kind) const {
  boost::shared_ptr<ElementInfoset> made;
  // The pixel infosets reach their element through its own shared pointer.
  auto owned = [this](const boost::shared_ptr<PixelsInfoset>& pixels) {
    pixels->SetLookedUp(true);
    pixels->SetOwner(Self());
    return pixels;
  };
  switch (kind) {
  case kImmediateInfoset:
    made = MakeCompactShared<ImmediateInfoset>();
    break;
  case kItemInfoset:
    made = MakeCompactShared<ItemInfoset>();
    break;
  case kItemContentInfoset:
    made = MakeCompactShared<ItemContentInfoset>();
    break;
  case kIconInfoset:
    made = MakeCompactShared<IconInfoset>();
    break;
  case kBadgesInfoset:
    made = MakeCompactShared<BadgesInfoset>();
    break;
  case kChildrenInfoset:
    // Takes the path, the handler and the element's lock at construction, the lock being set again
    // below as for the other kinds.
    made = MakeCompactShared<ChildrenInfoset>(fIdentity.path, fIdentity.handler, &fLock);
    break;
  case kThumbnailInfoset:
    made = owned(MakeCompactShared<ThumbnailInfoset>());
    break;
  case kPreviewInfoset:
    made = owned(MakeCompactShared<PreviewInfoset>());
    break;
  case kFullsizeInfoset:
    made = owned(MakeCompactShared<FullsizeInfoset>());
    break;
  case kMetadataInfoset: {
    // Receives a pointer to this element's identity and not a copy, so it may be used only as long
    // as the element lives.
    auto metadata = MakeCompactShared<MetadataInfoset>(&fIdentity);
    metadata->SetLoaded(true);
    made = metadata;
    break;
  }
  case kLinkTargetInfoset:
    made = MakeCompactShared<LinkTargetInfoset>();
    break;
  case kGloamInfoset:
    made = MakeCompactShared<GloamInfoset>();
    break;
  case kQuickMetadataInfoset:
    made = MakeCompactShared<QuickMetadataInfoset>();
    break;
  default:
    return made;
  }
  // Every standard infoset shares the element's single lock. The destructor takes it away again
  // from those that outlive the element.
  made->SetElementLock(&fLock);
  return made;
}

// The slots of the rarely used kinds live in one extra block, made at the first need without a
// lock. With make false the result may be null.
CacheElement::SeldomSlots* CacheElement::Seldom(bool make) const {
  SeldomSlots* seldom = fSeldom.load(std::memory_order_acquire);
  if (seldom || !make)
    return seldom;
  auto* made = new SeldomSlots();
  // On failure the exchange writes the winner's block into seldom, so both threads return the same
  // one and the loser's is deleted.
  if (fSeldom.compare_exchange_strong(seldom, made, std::memory_order_acq_rel,
                                      std::memory_order_acquire))
    return made;
  // Another thread published its block first.
  delete made;
  return seldom;
}

const boost::shared_ptr<ElementInfoset>& CacheElement::SlotRef(uint32_t kind) const {
  // A static, so that the reference returned for a missing kind stays valid.
  static const boost::shared_ptr<ElementInfoset> kNone;
  // A seldom-used kind neither made nor to be made has no block.
  if (!SlotOf(kind) && IsSeldomKind(kind) && !Seldom(false))
    return kNone;
  return OwnerFor(kind);
}

// Puts a marker into the slot and returns what was there. While the marker stands, other makers
// and installers spin, so the caller must store a real pointer or null soon afterwards.
ElementInfoset* CacheElement::ClaimSlot(uint32_t kind) const {
  std::atomic<ElementInfoset*>& slot = *SlotFor(kind, true);
  ElementInfoset* seen = slot.load(std::memory_order_acquire);
  for (;;) {
    if (IsClaim(seen)) {
      std::this_thread::yield();
      seen = slot.load(std::memory_order_acquire);
    } else if (slot.compare_exchange_weak(seen, Claim(), std::memory_order_acquire,
                                          std::memory_order_acquire)) {
      return seen;
    }
  }
}

// Returns the kind's infoset and makes it first if its on-demand bit is still set. The slot is
// claimed, the bit is checked again, the infoset is made, the pointer is published and only then
// is the bit cleared. Of several threads asking at once, one makes it and the others wait for its
// pointer.
ElementInfoset* CacheElement::MakeSlot(uint32_t kind) const {
  if (kind < 1 || kind > 13)
    return nullptr;
  std::atomic<ElementInfoset*>* slotOf = SlotFor(kind, false);
  // No slot at all means a seldom-used kind whose block is not made; the block is created only if
  // the kind may still be made.
  if (!slotOf) {
    if (!MakesOnDemand(kind))
      return nullptr;
    slotOf = SlotFor(kind, true);
  }
  std::atomic<ElementInfoset*>& slot = *slotOf;
  const uint32_t bit = OnDemandBit(kind);
  for (;;) {
    ElementInfoset* seen = slot.load(std::memory_order_acquire);
    if (seen && !IsClaim(seen))
      return seen;
    if (IsClaim(seen)) {
      // Another thread is making it (or installing another).
      std::this_thread::yield();
      continue;
    }
    // An empty slot whose bit is clear was emptied for good, for instance by installing null.
    if (!MakesOnDemand(kind))
      return nullptr;
    // The weak exchange may fail without cause; the loop then simply starts over.
    if (!slot.compare_exchange_weak(seen, Claim(), std::memory_order_acquire,
                                    std::memory_order_relaxed))
      continue;
    // An installer may have emptied the slot for good before the claim.
    ElementInfoset* made = nullptr;
    const uint32_t word = fOnDemand.load(std::memory_order_acquire);
    if ((word & bit) != 0) {
      // The owner can be written without the lock because the claim keeps other makers and
      // installers out.
      boost::shared_ptr<ElementInfoset>& owner = OwnerFor(kind);
      // A kind with values kept from its row is made from them, so they are not lost; any other
      // starts fresh.
      owner = KeptFor(kind, word) ? MakeKept(kind) : MakeNewInfoset(kind);
      made = owner.get();
    }
    // Release order pairs with the acquire loads of the readers, so whoever sees the pointer also
    // sees a fully built infoset. This store also ends the claim, with null if the bit was found
    // clear.
    slot.store(made, std::memory_order_release);
    // Cleared after the slot is published: a reader that finds the bit
    // clear then finds the infoset.
    fOnDemand.fetch_and(~(bit | KeptBit(kind)), std::memory_order_acq_rel);
    return made;
  }
}

// The reader that never makes anything. It returns the infoset if there is one; otherwise it
// returns null and sets the status the kind would report.
const ElementInfoset* CacheElement::PeekSlot(uint32_t kind, int32_t& unmadeStatus) const {
  // Read before the slot: the bits are cleared only after it is published.
  const uint32_t word = fOnDemand.load(std::memory_order_acquire);
  const std::atomic<ElementInfoset*>* slot = SlotFor(kind, false);
  const ElementInfoset* infoset = slot ? slot->load(std::memory_order_acquire) : nullptr;
  if (infoset && !IsClaim(infoset))
    return infoset;
  // A kind not made yet reports the status kept from its row, or unknown when nothing was kept.
  if ((word & OnDemandBit(kind)) != 0) {
    const KeptRow* kept = KeptFor(kind, word);
    unmadeStatus = kept ? kept->statuses[KeptIndex(kind)] : static_cast<int32_t>(kStatusUnknown);
  } else {
    // With the bit clear, a claim means that another thread is changing the slot and the answer is
    // unknown; an empty slot is invalid.
    unmadeStatus = IsClaim(infoset) ? kStatusUnknown : kStatusInvalid;
  }
  return nullptr;
}

// A preview never asked for and with no kept row gives unknown, while a slot emptied by
// InstallInfoset gives invalid; neither call creates an infoset.
int32_t CacheElement::PeekStatus(uint32_t kind) const {
  int32_t status = kStatusInvalid;
  const ElementInfoset* infoset = PeekSlot(kind, status);
  return infoset ? infoset->GetStatus() : status;
}

void CacheElement::InstallInfoset(uint32_t kind, const boost::shared_ptr<ElementInfoset>& infoset,
                                  Tarvo::CMutex* lock) {
  if (kind < 1 || kind > 13)
    return;
  // No infoset empties the slot (the relay's close drops the children so).
  if (infoset)
    infoset->SetElementLock(lock ? lock : &fLock);
  // Declared outside the locked scope, so an infoset replaced here is released only after the lock
  // is free.
  boost::shared_ptr<ElementInfoset> old;
  {
    CMutexLocker hold(fLock);
    // Waits for a MakeSlot under way and keeps new ones out until the store below ends the claim.
    ClaimSlot(kind);
    // With the bits cleared the installation is final: after a null, MakeSlot finds no permission
    // to make the kind again.
    fOnDemand.fetch_and(~(OnDemandBit(kind) | KeptBit(kind)), std::memory_order_acq_rel);
    // Exchanged atomically because TakeSlot copies the children's reference without holding the
    // lock.
    old = boost::atomic_exchange(&OwnerFor(kind), infoset);
    SlotFor(kind, true)->store(infoset.get(), std::memory_order_release);
  }
  // Keys kept from the names of the infoset replaced are no longer current.
  if (kind == kImmediateInfoset && old && old != infoset)
    static_cast<ImmediateInfoset&>(*old).RetireSortNameKey();
}

CacheElement::~CacheElement() {
  // The children's reset reaches the child elements through this element's
  // lock; it runs while everything else is intact.
  boost::shared_ptr<ElementInfoset> children;
  {
    CMutexLocker hold(fLock);
    // Nothing is made any more.
    fOnDemand.store(0, std::memory_order_release);
    if (std::atomic<ElementInfoset*>* slot = SlotFor(kChildrenInfoset, false)) {
      // The raw pointer is emptied before the owner is, so a reader of the slot does not find an
      // infoset that is about to go.
      slot->store(nullptr, std::memory_order_release);
      children.swap(OwnerFor(kChildrenInfoset));
    }
    if (children)
      static_cast<ChildrenInfoset&>(*children).Clear();
    // A holder that outlives the element must not reach its lock.
    ForEachOwner([this](const boost::shared_ptr<ElementInfoset>& infoset) {
      if (infoset && infoset->GetElementLock() == &fLock)
        infoset->SetElementLock(nullptr);
    });
    // Custom infosets are not among the owners walked above, and they too may outlive the element.
    for (const auto& entry : CustomInfosets())
      if (auto* custom = dynamic_cast<ElementInfoset*>(entry.second.get()))
        if (custom->GetElementLock() == &fLock)
          custom->SetElementLock(nullptr);
    // The children were swapped out of their owner, so the walk above did not reach them.
    if (children && children->GetElementLock() == &fLock)
      children->SetElementLock(nullptr);
  }
  // The last reference may go here, and with it child elements; that happens outside the lock.
  children.reset();
  // A suspended element leaves its model running.
  if (!fSuspended.load() && fModel)
    fModel->Terminate();
  delete fSeldom.load(std::memory_order_acquire);
}

// Empty while no shared pointer owns the element, which includes the time its destructor runs;
// callers that need it have to test it.
boost::shared_ptr<CacheElement> CacheElement::Self() const {
  return boost::const_pointer_cast<CacheElement>(weak_from_this().lock());
}

// A slot's infoset is kept until the element is destroyed (or another is
// installed), so it is read without the lock.
template <class T> boost::shared_ptr<T> CacheElement::Kind(uint32_t kind) const {
  // No runtime check is needed, because each kind has exactly one class.
  return boost::static_pointer_cast<T>(TakeSlot(kind));
}

CacheElement::InfosetsRead CacheElement::RawInfosets(uint32_t kinds) const {
  InfosetsRead read;
  // Bit n of the mask stands for kind n, so kind 3 is asked for with 0x8. The pointers returned
  // are not counted, so the caller must keep the element alive while using them; kinds not asked
  // for are left as they are.
  const auto asked = [kinds](uint32_t kind) { return (kinds & (1u << kind)) != 0; };
  if (asked(kImmediateInfoset))
    read.immediate = Raw<ImmediateInfoset>(kImmediateInfoset);
  if (asked(kItemContentInfoset))
    read.itemContent = Raw<ItemContentInfoset>(kItemContentInfoset);
  if (asked(kQuickMetadataInfoset))
    read.quickMetadata = Raw<QuickMetadataInfoset>(kQuickMetadataInfoset);
  if (asked(kMetadataInfoset))
    read.metadata = Raw<MetadataInfoset>(kMetadataInfoset);
  return read;
}

InfosetRef CacheElement::TakeSlot(uint32_t kind) const {
  const boost::shared_ptr<ElementInfoset>& owner = SlotRef(kind);
  // The children's reference can be exchanged while the element is in use, so it is copied
  // atomically; the other owners are read plainly.
  if (kind != kChildrenInfoset)
    return owner;
  return boost::atomic_load(&owner);
}

// Record getters ---------------------------------------------------------------------

CString CacheElement::GetPath() const { return fIdentity.path; }

CString CacheElement::GetExtensionName() const {
  return fIdentity.handler ? fIdentity.handler->GetName() : CString();
}

uint32_t CacheElement::GetPathHash() const {
  // Zero stands for "not computed yet". Two threads may both compute the hash, but they store the
  // same value, so no lock is needed. A path whose hash really is 0 is merely computed again at
  // each call.
  uint32_t hash = fIdentity.pathHash.load();
  if (hash == 0) {
    hash = PathHashOf(fIdentity.path);
    const_cast<std::atomic<uint32_t>&>(fIdentity.pathHash).store(hash);
  }
  return hash;
}

CString CacheElement::GetName() const {
  // Peek only looks, so this getter and those below never create an infoset. When it is missing
  // they answer with an empty text or a neutral number.
  auto* immediate = Peek<ImmediateInfoset>(kImmediateInfoset);
  return immediate ? immediate->GetName() : CString();
}

CString CacheElement::GetParentPath() const { return fParentPath; }

uint32_t CacheElement::GetParentPathHash() const {
  // Cached in the same way as the path's own hash, and correct only as long as fParentPath does
  // not change after the first call.
  uint32_t hash = fParentPathHash.load();
  if (hash == 0) {
    hash = PathHashOf(fParentPath);
    fParentPathHash.store(hash);
  }
  return hash;
}

int64_t CacheElement::GetCreated() const {
  auto* immediate = Peek<ImmediateInfoset>(kImmediateInfoset);
  return immediate ? immediate->GetCreationDate() : 0;
}

int64_t CacheElement::GetModified() const {
  auto* immediate = Peek<ImmediateInfoset>(kImmediateInfoset);
  return immediate ? immediate->GetModificationDate() : 0;
}

uint64_t CacheElement::GetSize() const {
  auto* immediate = Peek<ImmediateInfoset>(kImmediateInfoset);
  return immediate ? immediate->GetSize() : 0;
}

uint64_t CacheElement::GetInode() const {
  auto* immediate = Peek<ImmediateInfoset>(kImmediateInfoset);
  return immediate ? immediate->GetInode() : 0;
}

uint32_t CacheElement::GetModifiedNanoseconds() const {
  auto* immediate = Peek<ImmediateInfoset>(kImmediateInfoset);
  return immediate ? immediate->GetModifiedNanoseconds() : 0;
}

uint64_t CacheElement::GetChangeTime() const {
  auto* immediate = Peek<ImmediateInfoset>(kImmediateInfoset);
  return immediate ? immediate->GetChangeTime() : 0;
}

CString CacheElement::GetSortName() const {
  auto* immediate = Peek<ImmediateInfoset>(kImmediateInfoset);
  return immediate ? immediate->GetSortName() : CString();
}

CString CacheElement::GetDisplayPath() const {
  auto* immediate = Peek<ImmediateInfoset>(kImmediateInfoset);
  return immediate ? immediate->GetDisplayPath() : CString();
}

CString CacheElement::GetFileUrl() const {
  auto* immediate = Peek<ImmediateInfoset>(kImmediateInfoset);
  return immediate ? immediate->GetFileUrl() : CString();
}

uint32_t CacheElement::GetImmediateDescriptors() const {
  auto* immediate = Peek<ImmediateInfoset>(kImmediateInfoset);
  return immediate ? immediate->GetDescriptors() : 0;
}

uint32_t CacheElement::GetCapabilities() const {
  auto* item = Peek<ItemInfoset>(kItemInfoset);
  return item ? item->GetCapabilities() : 0;
}

uint32_t CacheElement::GetItemFlags() const {
  auto* item = Peek<ItemInfoset>(kItemInfoset);
  return item ? item->GetDescriptors() : 0;
}

CString CacheElement::GetFileFormat() const {
  auto* content = Peek<ItemContentInfoset>(kItemContentInfoset);
  return content ? content->GetFileFormat() : CString();
}

CString CacheElement::GetMimeType() const {
  auto* content = Peek<ItemContentInfoset>(kItemContentInfoset);
  return content ? content->GetMimeType() : CString();
}

uint32_t CacheElement::GetContentCapabilities() const {
  auto* content = Peek<ItemContentInfoset>(kItemContentInfoset);
  return content ? content->GetCapabilities() : 0;
}

uint32_t CacheElement::GetContentThumbDescriptors() const {
  // Read before the slots: the kept bits are cleared only after a slot is
  // published.
  const uint32_t onDemand = fOnDemand.load(std::memory_order_acquire);
  // Four flag words are merged into one, so their bits must not overlap. With sub-containers
  // (0x20), a high-quality thumbnail (0x20000), a crop (0x100000) and a high-quality preview
  // (0x400000) set, the result is 0x520020.
  uint32_t word = 0;
  if (auto* content = Peek<ItemContentInfoset>(kItemContentInfoset))
    word |= content->GetFlags();
  // A thumbnail not made yet still contributes the flags kept from its row, so the answer does not
  // depend on whether the infoset exists. The preview below is treated alike.
  if (auto* thumbnail = Peek<ThumbnailInfoset>(kThumbnailInfoset))
    word |= thumbnail->GetFlags();
  else if (const KeptRow* kept = KeptFor(kThumbnailInfoset, onDemand))
    word |= kept->flags[KeptIndex(kThumbnailInfoset)];
  if (auto* quick = Peek<QuickMetadataInfoset>(kQuickMetadataInfoset))
    word |= quick->GetDescriptors();
  if (auto* preview = Peek<PreviewInfoset>(kPreviewInfoset))
    word |= preview->GetFlags();
  else if (const KeptRow* kept = KeptFor(kPreviewInfoset, onDemand))
    word |= kept->flags[KeptIndex(kPreviewInfoset)];
  return word;
}

int32_t CacheElement::GetPageCount() const {
  auto* content = Peek<ItemContentInfoset>(kItemContentInfoset);
  // An item without content information counts as one page, not none.
  return content ? content->GetPageCount() : 1;
}

CString CacheElement::GetTooltip() const {
  auto* content = Peek<ItemContentInfoset>(kItemContentInfoset);
  return content ? content->GetTooltip() : CString();
}

uint32_t CacheElement::GetMediaType() const {
  auto* content = Peek<ItemContentInfoset>(kItemContentInfoset);
  return content ? content->GetDynamicMediaType() : 0;
}

CString CacheElement::GetLinkTargetPath() const {
  auto* link = Peek<LinkTargetInfoset>(kLinkTargetInfoset);
  return link ? link->GetLinkTarget() : CString();
}

int32_t CacheElement::GetWidth() const {
  auto* quick = Peek<QuickMetadataInfoset>(kQuickMetadataInfoset);
  return quick ? quick->GetWidth() : 0;
}

int32_t CacheElement::GetHeight() const {
  auto* quick = Peek<QuickMetadataInfoset>(kQuickMetadataInfoset);
  return quick ? quick->GetHeight() : 0;
}

int32_t CacheElement::GetRotation() const {
  auto* quick = Peek<QuickMetadataInfoset>(kQuickMetadataInfoset);
  // The default is 1 and not 0, unlike that of the width and height.
  return quick ? quick->GetRotation() : 1;
}

int32_t CacheElement::GetRating() const {
  auto* quick = Peek<QuickMetadataInfoset>(kQuickMetadataInfoset);
  return quick ? quick->GetRating() : 0;
}

int32_t CacheElement::GetColorMode() const {
  auto* quick = Peek<QuickMetadataInfoset>(kQuickMetadataInfoset);
  // The default is -1, which keeps an unread colour mode apart from mode 0.
  return quick ? quick->GetColorMode() : -1;
}

CString CacheElement::GetLabel() const {
  auto* quick = Peek<QuickMetadataInfoset>(kQuickMetadataInfoset);
  return quick ? quick->GetLabel() : CString();
}

CString CacheElement::GetColorProfile() const {
  auto* quick = Peek<QuickMetadataInfoset>(kQuickMetadataInfoset);
  return quick ? quick->GetColorProfile() : CString();
}

uint32_t CacheElement::GetXResolution() const {
  auto* quick = Peek<QuickMetadataInfoset>(kQuickMetadataInfoset);
  return quick ? quick->GetXResolution() : 0;
}

uint32_t CacheElement::GetYResolution() const {
  auto* quick = Peek<QuickMetadataInfoset>(kQuickMetadataInfoset);
  return quick ? quick->GetYResolution() : 0;
}

XMP_DateTime CacheElement::GetBestCreated() const {
  auto* quick = Peek<QuickMetadataInfoset>(kQuickMetadataInfoset);
  return quick ? quick->GetBestCreationDate() : XMP_DateTime();
}

CString CacheElement::GetBitDepth() const {
  auto* quick = Peek<QuickMetadataInfoset>(kQuickMetadataInfoset);
  return quick ? quick->GetBitDepth() : CString();
}

CString CacheElement::CookieOf(uint32_t kind) const {
  // Holding the lock keeps installers out between reading the word and looking for the infoset, so
  // the cookie comes either from the infoset or from the row it would be made of.
  CMutexLocker hold(fLock);
  const uint32_t word = fOnDemand.load(std::memory_order_acquire);
  if (const ElementInfoset* infoset = Peek<ElementInfoset>(kind))
    return infoset->GetCookie();
  const KeptRow* kept = KeptFor(kind, word);
  return kept ? kept->cookies[KeptIndex(kind)] : CString();
}

// The one getter here that may create its infoset, and it does so only when the row says the
// metadata is good. In other cases a missing infoset gives null.
boost::shared_ptr<Metadata> CacheElement::GetMetadata() const {
  const uint32_t word = fOnDemand.load(std::memory_order_acquire);
  auto* metadata = Peek<MetadataInfoset>(kMetadataInfoset);
  // A current one kept of the row is made to be read from the store.
  if (const KeptRow* kept = KeptFor(kMetadataInfoset, word);
      !metadata && kept && kept->statuses[KeptIndex(kMetadataInfoset)] == kStatusGood)
    metadata = Raw<MetadataInfoset>(kMetadataInfoset);
  return metadata ? metadata->GetMetadata() : boost::shared_ptr<Metadata>();
}

bool CacheElement::LetGoOfStoredMetadata() {
  auto* metadata = Peek<MetadataInfoset>(kMetadataInfoset);
  if (!metadata)
    return false;
  CMutexLocker hold(fLock);
  // The metadata may go only if it can be read again: not changed since it was stored, in good
  // status and with a record id to find it by. The tests and the release happen under one hold of
  // the lock, so no check is out of date when it counts.
  if ((fDirtyFlags.load() & kDirtyMetadata) != 0 || metadata->GetStatus() != kStatusGood ||
      fIdentity.recordId.load() == 0)
    return false;
  return metadata->LetGoOfStoredMetadata();
}

// Returns only pixels already in memory; null does not start a load. The full-size and preview
// getters do the same.
boost::shared_ptr<Velmira::Pixels> CacheElement::GetThumbnailPixels() const {
  auto* infoset = Peek<ThumbnailInfoset>(kThumbnailInfoset);
  return infoset ? infoset->GetPixels() : boost::shared_ptr<Velmira::Pixels>();
}

boost::shared_ptr<Velmira::Pixels> CacheElement::GetFullsizePixels() const {
  auto* infoset = Peek<FullsizeInfoset>(kFullsizeInfoset);
  return infoset ? infoset->GetPixels() : boost::shared_ptr<Velmira::Pixels>();
}

boost::shared_ptr<Velmira::Pixels> CacheElement::GetPreviewPixels() const {
  auto* infoset = Peek<PreviewInfoset>(kPreviewInfoset);
  return infoset ? infoset->GetPixels() : boost::shared_ptr<Velmira::Pixels>();
}

// Setters ---------------------------------------------------------------------------------

// A block of its own, so that an else after it belongs to the caller's if.
#define KELVRA_SET(Infoset, call)                                                                  \
  {                                                                                                \
    if (auto* infoset = Raw<Infoset>(k##Infoset))                                                  \
      infoset->call;                                                                               \
  }

void CacheElement::SetCreationDate(int64_t date) {
  // The setters go through Raw and not Peek, so a kind still to be made is created to receive the
  // value. If its slot was emptied for good the value is dropped without notice.
  KELVRA_SET(ImmediateInfoset, SetCreationDate(date))
}
void CacheElement::SetModificationDate(int64_t date) {
  KELVRA_SET(ImmediateInfoset, SetModificationDate(date))
}
void CacheElement::SetName(const CString& name) { KELVRA_SET(ImmediateInfoset, SetName(name)) }
void CacheElement::SetSortName(const CString& name) { KELVRA_SET(ImmediateInfoset, SetSortName(name)) }
void CacheElement::SetDisplayPath(const CString& path) {
  KELVRA_SET(ImmediateInfoset, SetDisplayPath(path))
}
void CacheElement::SetFileUrl(const CString& url) { KELVRA_SET(ImmediateInfoset, SetFileUrl(url)) }
void CacheElement::SetSize(uint64_t size) { KELVRA_SET(ImmediateInfoset, SetSize(size)) }
void CacheElement::SetFileMarks(uint64_t inode, uint32_t modifiedNanoseconds, uint64_t changeTime) {
  KELVRA_SET(ImmediateInfoset, SetFileMarks(inode, modifiedNanoseconds, changeTime))
}
void CacheElement::AddDescriptors(uint32_t mask) { KELVRA_SET(ImmediateInfoset, AddDescriptors(mask)) }
void CacheElement::RemoveDescriptors(uint32_t mask) {
  KELVRA_SET(ImmediateInfoset, RemoveDescriptors(mask))
}
void CacheElement::AddCapabilities(uint32_t mask) { KELVRA_SET(ItemInfoset, AddCapabilities(mask)) }
void CacheElement::RemoveCapabilities(uint32_t mask) {
  KELVRA_SET(ItemInfoset, RemoveCapabilities(mask))
}
void CacheElement::AddItemFlags(uint32_t mask) { KELVRA_SET(ItemInfoset, AddDescriptors(mask)) }
void CacheElement::RemoveItemFlags(uint32_t mask) { KELVRA_SET(ItemInfoset, RemoveDescriptors(mask)) }
void CacheElement::SetFileFormat(const CString& format) {
  KELVRA_SET(ItemContentInfoset, SetFileFormat(format))
}
void CacheElement::SetMimeType(const CString& type) { KELVRA_SET(ItemContentInfoset, SetMimeType(type)) }
void CacheElement::SetPageCount(int32_t count) {
  // Zero and negative counts are ignored and the earlier count stays.
  if (count > 0)
    KELVRA_SET(ItemContentInfoset, SetPageCount(count))
}
void CacheElement::SetDynamicMediaType(const uint32_t& type) {
  KELVRA_SET(ItemContentInfoset, SetDynamicMediaType(type))
}
void CacheElement::AddContentCapabilities(uint32_t mask) {
  KELVRA_SET(ItemContentInfoset, AddCapabilities(mask))
}
void CacheElement::RemoveContentCapabilities(uint32_t mask) {
  KELVRA_SET(ItemContentInfoset, RemoveCapabilities(mask))
}
void CacheElement::RemoveContentFlags(uint32_t mask) { KELVRA_SET(ItemContentInfoset, RemoveFlags(mask)) }
// Sets or clears bit 0x20 of the content flags, which GetContentThumbDescriptors merges with the
// flags of other kinds; the same goes for the pairs further down.
void CacheElement::SetHasSubContainers(bool has) {
  if (has)
    KELVRA_SET(ItemContentInfoset, AddFlags(0x20))
  else
    KELVRA_SET(ItemContentInfoset, RemoveFlags(0x20))
}
void CacheElement::SetIcon(const boost::shared_ptr<Tarvo::CMaskIcon>& icon) {
  KELVRA_SET(IconInfoset, SetIcon(icon))
}
void CacheElement::SetBitmap(const boost::shared_ptr<Velmira::Pixels>& bitmap) {
  KELVRA_SET(IconInfoset, SetBitmap(bitmap))
}
void CacheElement::SetHasHighQualityThumbnail(bool has) {
  if (has)
    KELVRA_SET(ThumbnailInfoset, AddFlags(0x20000))
  else
    KELVRA_SET(ThumbnailInfoset, RemoveFlags(0x20000))
}
void CacheElement::SetHasHighQualityPreview(bool has) {
  if (has)
    KELVRA_SET(PreviewInfoset, AddFlags(0x400000))
  else
    KELVRA_SET(PreviewInfoset, RemoveFlags(0x400000))
}
void CacheElement::SetMetadata(const boost::shared_ptr<Metadata>& metadata) {
  KELVRA_SET(MetadataInfoset, SetMetadata(metadata))
}
void CacheElement::SetLinkTarget(const CString& target) {
  KELVRA_SET(LinkTargetInfoset, SetLinkTarget(target))
}
void CacheElement::SetRawSupportType(uint32_t type) { KELVRA_SET(GloamInfoset, SetRawSupportType(type)) }
void CacheElement::SetWidth(int32_t width) { KELVRA_SET(QuickMetadataInfoset, SetWidth(width)) }
void CacheElement::SetHeight(int32_t height) { KELVRA_SET(QuickMetadataInfoset, SetHeight(height)) }
void CacheElement::SetRotation(int32_t rotation) {
  KELVRA_SET(QuickMetadataInfoset, SetRotation(rotation))
}
void CacheElement::SetRating(int32_t rating) { KELVRA_SET(QuickMetadataInfoset, SetRating(rating)) }
void CacheElement::SetXResolution(uint32_t resolution) {
  KELVRA_SET(QuickMetadataInfoset, SetXResolution(resolution))
}
void CacheElement::SetYResolution(uint32_t resolution) {
  KELVRA_SET(QuickMetadataInfoset, SetYResolution(resolution))
}
void CacheElement::SetColorMode(const int32_t& mode) { KELVRA_SET(QuickMetadataInfoset, SetColorMode(mode)) }
void CacheElement::SetLabel(const CString& label) { KELVRA_SET(QuickMetadataInfoset, SetLabel(label)) }
void CacheElement::SetColorProfile(const CString& profile) {
  KELVRA_SET(QuickMetadataInfoset, SetColorProfile(profile))
}
void CacheElement::SetBitDepth(const CString& depth) {
  KELVRA_SET(QuickMetadataInfoset, SetBitDepth(depth))
}
void CacheElement::SetHasCrop(bool has) {
  if (has)
    KELVRA_SET(QuickMetadataInfoset, AddDescriptors(0x100000))
  else
    KELVRA_SET(QuickMetadataInfoset, RemoveDescriptors(0x100000))
}
void CacheElement::SetHasRawSettings(bool has) {
  if (has)
    KELVRA_SET(QuickMetadataInfoset, AddDescriptors(0x200000))
  else
    KELVRA_SET(QuickMetadataInfoset, RemoveDescriptors(0x200000))
}
void CacheElement::SetHasIngredients(bool has) {
  if (has)
    KELVRA_SET(QuickMetadataInfoset, AddDescriptors(0x1000000))
  else
    KELVRA_SET(QuickMetadataInfoset, RemoveDescriptors(0x1000000))
}
void CacheElement::SetBestCreationDate(const XMP_DateTime& date) {
  KELVRA_SET(QuickMetadataInfoset, SetBestCreationDate(date))
}

#undef KELVRA_SET

// Infosets --------------------------------------------------------------------------------------

boost::shared_ptr<ImmediateInfoset> CacheElement::GetImmediateInfoset() const {
  // These getters return counted references and make the infoset when its kind is still on demand.
  // The caller may keep one longer than the element, but it then has no element lock any more.
  return Kind<ImmediateInfoset>(kImmediateInfoset);
}
boost::shared_ptr<ItemInfoset> CacheElement::GetItemInfoset() const {
  return Kind<ItemInfoset>(kItemInfoset);
}
boost::shared_ptr<ItemContentInfoset> CacheElement::GetItemContentInfoset() const {
  return Kind<ItemContentInfoset>(kItemContentInfoset);
}
boost::shared_ptr<IconInfoset> CacheElement::GetIconInfoset() const {
  return Kind<IconInfoset>(kIconInfoset);
}
boost::shared_ptr<BadgesInfoset> CacheElement::GetBadgesInfoset() const {
  return Kind<BadgesInfoset>(kBadgesInfoset);
}
boost::shared_ptr<ChildrenInfoset> CacheElement::GetChildrenInfoset() const {
  // May be empty even on a living element, once the children have been dropped by installing null;
  // callers have to test it.
  return Kind<ChildrenInfoset>(kChildrenInfoset);
}
boost::shared_ptr<ThumbnailInfoset> CacheElement::GetThumbnailInfoset() const {
  return Kind<ThumbnailInfoset>(kThumbnailInfoset);
}
boost::shared_ptr<PreviewInfoset> CacheElement::GetPreviewInfoset() const {
  return Kind<PreviewInfoset>(kPreviewInfoset);
}
boost::shared_ptr<FullsizeInfoset> CacheElement::GetFullsizeInfoset() const {
  return Kind<FullsizeInfoset>(kFullsizeInfoset);
}
boost::shared_ptr<MetadataInfoset> CacheElement::GetMetadataInfoset() const {
  return Kind<MetadataInfoset>(kMetadataInfoset);
}
boost::shared_ptr<LinkTargetInfoset> CacheElement::GetLinkTargetInfoset() const {
  return Kind<LinkTargetInfoset>(kLinkTargetInfoset);
}
boost::shared_ptr<GloamInfoset> CacheElement::GetGloamInfoset() const {
  return Kind<GloamInfoset>(kGloamInfoset);
}
boost::shared_ptr<QuickMetadataInfoset> CacheElement::GetQuickMetadataInfoset() const {
  return Kind<QuickMetadataInfoset>(kQuickMetadataInfoset);
}

InfosetRef CacheElement::GetInfoset(int32_t kind, const CString& extensionName,
                                    const CString& name) const {
  if (kind == kCustomInfoset)
    return FindCustomInfoset(extensionName, name);
  // Tested while the number is still signed, since a negative kind would become a huge one in the
  // cast.
  if (kind < 1 || kind > 13)
    return InfosetRef();
  return TakeSlot(static_cast<uint32_t>(kind));
}

int32_t CacheElement::GetInfosetStatus(int32_t kind, const CString& extensionName,
                                       const CString& name) const {
  // The relay's close empties the children's slot while the element lives:
  // that infoset is taken, as are custom ones.
  // One not made yet is not made for its status.
  if (kind == kCustomInfoset) {
    const InfosetRef taken = FindCustomInfoset(extensionName, name);
    return taken ? taken->GetStatus() : kStatusInvalid;
  }
  if (kind < 1 || kind > 13)
    return kStatusInvalid;
  if (kind == kChildrenInfoset) {
    // An infoset found in the slot is read only once taken whole: the
    // close may end it meanwhile.
    int32_t status = kStatusInvalid;
    // With no infoset in the slot, PeekSlot has already filled in the status to report, and
    // nothing gets made.
    if (!PeekSlot(kChildrenInfoset, status))
      return status;
    const InfosetRef taken = TakeSlot(kChildrenInfoset);
    // The slot may have been emptied between the look and the taking, which then counts as
    // invalid.
    return taken ? taken->GetStatus() : kStatusInvalid;
  }
  // The other slots are kept until the element goes.
  return PeekStatus(static_cast<uint32_t>(kind));
}

namespace {

// Joins the two names with a dot: extension "fileSystem" and name "notes" give "fileSystem.notes".
CString CustomKey(const CString& extensionName, const CString& name) {
  // Never deleted, so the text can still be used while other static objects are being destroyed at
  // exit.
  static const CString* const kSeparator = new CString(".");
  CString key(extensionName, *kSeparator);
  key.Append(name);
  return key;
}

} // namespace

InfosetRef CacheElement::FindCustomInfoset(const CString& extensionName, const CString& name) const {
  // The key is built before the lock is taken, to hold the lock only for the lookup.
  const CString key = CustomKey(extensionName, name);
  CMutexLocker hold(fLock);
  const CustomInfosetMap& customs = CustomInfosets();
  auto found = customs.find(key);
  return found == customs.end() ? InfosetRef() : found->second;
}

// Adding the same extension and name twice returns the infoset made the first time, and the second
// prototype is not used. A null prototype gives null.
InfosetRef CacheElement::AddCustomInfoset(const InfosetRef& prototype) {
  if (!prototype)
    return InfosetRef();
  const CString key = CustomKey(prototype->GetExtensionName(), prototype->GetInfosetName());
  CMutexLocker hold(fLock);
  // Both the rare parts and the map are made only when a custom infoset is first added, so most
  // lookups go to the shared empty map of CustomInfosets.
  std::unique_ptr<CustomInfosetMap>& customs = Rare(true)->customInfosets;
  if (!customs)
    customs = std::make_unique<CustomInfosetMap>();
  auto found = customs->find(key);
  if (found != customs->end())
    return found->second;
  boost::shared_ptr<CustomInfoset> custom(new CustomInfoset(prototype));
  custom->SetElementLock(&fLock);
  (*customs)[key] = custom;
  return custom;
}

// Never makes the map. The caller must hold the lock for as long as it uses the reference, since
// AddCustomInfoset may change the map.
const CacheElement::CustomInfosetMap& CacheElement::CustomInfosets() const {
  static const CustomInfosetMap kNone;
  return fRare && fRare->customInfosets ? *fRare->customInfosets : kNone;
}

std::vector<InfosetRef> CacheElement::GetCustomInfosets() const {
  // The list is copied under the lock, so the caller can walk it while others add infosets.
  CMutexLocker hold(fLock);
  std::vector<InfosetRef> list;
  list.reserve(CustomInfosets().size());
  for (const auto& entry : CustomInfosets())
    list.push_back(entry.second);
  return list;
}

CString CacheElement::GetHandlerName() const {
  return fIdentity.handler ? fIdentity.handler->GetName() : CString();
}

boost::shared_ptr<ExtensionModel> CacheElement::GetModel() const {
  // The lock covers the copying of the pointer, which SetModel may be replacing; the copy keeps
  // the model alive for the caller.
  CMutexLocker hold(fLock);
  return fModel;
}

void CacheElement::SetModel(const boost::shared_ptr<ExtensionModel>& model) {
  // Declared before the lock holder and therefore destroyed after it, so the old model's
  // destructor does not run under the element's lock.
  boost::shared_ptr<ExtensionModel> old;
  CMutexLocker hold(fLock);
  old.swap(fModel);
  fModel = model;
}

// Listeners -----------------------------------------------------------------------------------------

void CacheElement::AddListener(const CallbackRef& callback) {
  CMutexLocker hold(fLock);
  fListeners.Add(callback);
}

CacheElement::CallbackList CacheElement::GetListeners() const {
  CMutexLocker hold(fLock);
  return fListeners.ToVector();
}

bool CacheElement::HasListeners() const {
  CMutexLocker hold(fLock);
  return !fListeners.Empty();
}

// Holds the parts few elements need. Unlike the block of seldom slots it is made without atomics,
// so callers must hold the lock. With make false the result may be null.
CacheElement::RareParts* CacheElement::Rare(bool make) const {
  if (!fRare && make)
    fRare = std::make_unique<RareParts>();
  return fRare.get();
}

// Returns a reference into the rare parts, to be used only under the lock.
const CacheElement::CallbackList& CacheElement::StructuralListeners() const {
  static const CallbackList kNone;
  return fRare ? fRare->structuralListeners : kNone;
}

void CacheElement::RegisterStructuralInterest(const CallbackRef& callback) {
  bool first;
  {
    CMutexLocker hold(fLock);
    CallbackList& listeners = Rare(true)->structuralListeners;
    // Only the first listener makes the element register with its model; later ones share that
    // registration.
    first = listeners.empty();
    listeners.push_back(callback);
  }
  // Done after the lock is released, so the model is free to call back into the element.
  if (first)
    if (auto model = GetModel())
      model->RegisterStructuralInterest(Self());
}

CacheElement::CallbackList CacheElement::GetStructuralListeners() const {
  CMutexLocker hold(fLock);
  return StructuralListeners();
}

void CacheElement::AddParentCallback(const CallbackRef& callback) {
  CMutexLocker hold(fLock);
  fParentCallbacks.Add(callback);
}

void CacheElement::RemoveParentCallback(const CallbackRef& callback) {
  CMutexLocker hold(fLock);
  // Takes out every entry equal to the callback, not just the first.
  fParentCallbacks.RemoveAll(callback);
}

void CacheElement::RemoveCallback(CallbackList& list, const CallbackRef& callback) {
  std::erase(list, callback);
  // Swapping with a fresh vector also gives back the memory, which clear would keep.
  if (list.empty())
    CallbackList().swap(list);
}

CacheElement::CallbackList CacheElement::GetParentCallbacks() const {
  CMutexLocker hold(fLock);
  return fParentCallbacks.ToVector();
}

// The member pointer chooses the list to notify, so ordinary and parent listeners share this code.
void CacheElement::Notify(ListenerList CacheElement::*list, int32_t event, int32_t value,
                          const boost::shared_ptr<MessageData>& data) {
  // Callbacks run from a copy and without the lock, so they may add or remove listeners or call
  // the element. One removed after the copy was made is still called this once.
  ListenerList copy;
  {
    CMutexLocker hold(fLock);
    copy = this->*list;
  }
  copy.ForEach([&](const CallbackRef& callback) { callback->Invoke(event, value, data); });
}

void CacheElement::NotifyListeners(int32_t event, int32_t value,
                                   const boost::shared_ptr<MessageData>& data) {
  Notify(&CacheElement::fListeners, event, value, data);
}

void CacheElement::NotifyStructuralListeners(int32_t event, int32_t value,
                                             const boost::shared_ptr<MessageData>& data) {
  CallbackList copy;
  {
    CMutexLocker hold(fLock);
    copy = StructuralListeners();
  }
  // A null callback in the list is skipped.
  for (const CallbackRef& callback : copy)
    if (callback)
      callback->Invoke(event, value, data);
}

void CacheElement::NotifyParentListeners(int32_t event, int32_t value,
                                         const boost::shared_ptr<MessageData>& data) {
  Notify(&CacheElement::fParentCallbacks, event, value, data);
}

// Jobs ------------------------------------------------------------------------------------------------

ManagedJobRef CacheElement::GetStoreUpdateJob() const {
  CMutexLocker hold(fLock);
  return fStoreUpdateJob;
}

// Requires the lock and a kind from thumbnail to full-size, which the callers check. The
// thumbnail's job has index 0, and the array is made at first use.
ManagedJobRef& CacheElement::LoadJobSlot(int32_t kind) {
  if (!fLoadJobs)
    fLoadJobs = std::make_unique<LoadJobs>();
  return (*fLoadJobs)[static_cast<size_t>(kind - kThumbnailInfoset)];
}

// Frees the array when no job is left in it, so a reference obtained from LoadJobSlot must not be
// used after this call.
void CacheElement::DropEmptyLoadJobs() {
  if (fLoadJobs && std::all_of(fLoadJobs->begin(), fLoadJobs->end(),
                               [](const ManagedJobRef& job) { return !job.get(); }))
    fLoadJobs.reset();
}

ManagedJobRef CacheElement::GetLoadJob(int32_t kind) const {
  // Kinds without a load job are answered before the index is computed, since they would point
  // outside the array.
  if (kind < static_cast<int32_t>(kThumbnailInfoset) || kind > static_cast<int32_t>(kFullsizeInfoset))
    return ManagedJobRef();
  CMutexLocker hold(fLock);
  return fLoadJobs ? (*fLoadJobs)[static_cast<size_t>(kind - kThumbnailInfoset)] : ManagedJobRef();
}

void CacheElement::SetLoadJob(int32_t kind, const ManagedJobRef& job) {
  if (kind < static_cast<int32_t>(kThumbnailInfoset) || kind > static_cast<int32_t>(kFullsizeInfoset))
    return;
  // Declared before the lock holder, so the replaced job is released after the lock is.
  ManagedJobRef replaced;
  CMutexLocker hold(fLock);
  // Clearing a job when there is no array would only create one to drop it again.
  if (!job.get() && !fLoadJobs)
    return;
  ManagedJobRef& slot = LoadJobSlot(kind);
  replaced = slot;
  slot = job;
  DropEmptyLoadJobs();
}

void CacheElement::SetCacheExportJob(const ManagedJobRef& job) {
  CMutexLocker hold(fLock);
  // The rare parts are made only for a real job; setting an empty one on an element without them
  // does nothing.
  if (RareParts* rare = Rare(job.get() != nullptr))
    rare->cacheExportJob = job;
}

ManagedJobRef CacheElement::GetCacheExportJob() const {
  CMutexLocker hold(fLock);
  return fRare ? fRare->cacheExportJob : ManagedJobRef();
}

void CacheElement::ClearJobSlots() {
  // Room for the store update and three load jobs. The jobs are released when the array goes,
  // which is after the lock, as it was declared first. They are not cancelled here.
  ManagedJobRef released[4];
  CMutexLocker hold(fLock);
  released[0] = fStoreUpdateJob;
  fStoreUpdateJob = ManagedJobRef();
  // This goes while the lock is still held, but released has a second reference to each job by
  // then, so no job ends with it.
  std::unique_ptr<LoadJobs> loads;
  loads.swap(fLoadJobs);
  for (size_t i = 0; loads && i < loads->size(); ++i)
    released[i + 1] = (*loads)[i];
}

// The caller must hold the lock. The job is cancelled before its reference is dropped, because
// that reference may be the last one.
void CacheElement::CancelLoadJobLocked(int32_t kind) {
  if (kind < static_cast<int32_t>(kThumbnailInfoset) || kind > static_cast<int32_t>(kFullsizeInfoset))
    return;
  if (!fLoadJobs)
    return;
  ManagedJobRef& slot = LoadJobSlot(kind);
  if (ManagedJob* job = slot.get())
    job->Cancel();
  slot = ManagedJobRef();
  DropEmptyLoadJobs();
}

void CacheElement::SetReleaseTime(double time) {
  CMutexLocker hold(fLock);
  // A time of 0 is the same as none and so does not create the rare parts; GetReleaseTime gives 0
  // without them.
  if (RareParts* rare = Rare(time != 0))
    rare->releaseTime = time;
}

double CacheElement::GetReleaseTime() const {
  CMutexLocker hold(fLock);
  return fRare ? fRare->releaseTime : 0;
}

// Foreground actions ----------------------------------------------------------------------------------

void CacheElement::RequestAuthentication() {
  if (!fLive.load())
    return;
  // Authentication runs on the main thread: called there it happens at once, and from another
  // thread it is posted as a message.
  if (Tarvo::IsMainThread()) {
    if (auto model = GetModel())
      model->Authenticate();
    return;
  }
  // The message needs a counted reference to the element; if none can be had the element is
  // already going away and the request is dropped.
  boost::shared_ptr<CacheElement> self = Self();
  if (!self)
    return;
  ForegroundActionMessage message(kAuthenticateAction, self, 0);
  CacheRelay& relay = GetCacheRelay();
  Tarvo::CMessageEvent::Post(message, &relay.GetMessenger(), Tarvo::CMessageEvent::kRouteTarget, 1);
}

void CacheElement::RunForegroundAction(int32_t action, int32_t /*argument*/) {
  boost::shared_ptr<ExtensionModel> model;
  {
    CMutexLocker hold(fLock);
    // Live is tested here again, because the element may have ended between the request and this
    // call.
    if (!fLive.load())
      return;
    model = fModel;
  }
  // The model is called through its own reference and after the lock is released, so a long
  // authentication does not block other users of the element. Any other action is ignored.
  if (model && action == kAuthenticateAction)
    model->Authenticate();
}

} // namespace KelvraCore
