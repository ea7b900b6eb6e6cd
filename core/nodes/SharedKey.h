//===- core/nodes/SharedKey.h - An immutable byte key shared by count -----===//
//
// SharedKey is a run of bytes that never changes once made (an ordering key
// made from a name), shared between its holders by a reference count that
// lives in the same block as the bytes: one allocation of 8 bytes more than
// the key, where a shared std::string takes a control block, the string and,
// beyond its inline room, a buffer of its own.
//
// A null key (default-constructed) is told from an empty one: an empty key
// records that none could be made. Copies may be taken and dropped on any
// thread at once, as with a shared pointer; a holder that is itself
// assigned on several threads needs a lock, as a shared pointer would.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_SHAREDKEY_H
#define CORE_NODES_SHAREDKEY_H

#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace KelvraCore {

class SharedKey {
public:
  SharedKey() noexcept = default;
  /// A key holding a copy of bytes.
  explicit SharedKey(std::string_view bytes) {
    if (bytes.size() > std::numeric_limits<uint32_t>::max() - sizeof(Block))
      throw std::length_error("SharedKey");
    void* room = ::operator new(sizeof(Block) + bytes.size());
    fBlock = new (room) Block{{1}, static_cast<uint32_t>(bytes.size())};
    if (!bytes.empty())
      std::memcpy(static_cast<char*>(room) + sizeof(Block), bytes.data(), bytes.size());
  }
  SharedKey(const SharedKey& other) noexcept : fBlock(other.fBlock) {
    if (fBlock)
      fBlock->count.fetch_add(1, std::memory_order_relaxed);
  }
  SharedKey(SharedKey&& other) noexcept : fBlock(std::exchange(other.fBlock, nullptr)) {}
  SharedKey& operator=(const SharedKey& other) noexcept {
    SharedKey(other).swap(*this);
    return *this;
  }
  SharedKey& operator=(SharedKey&& other) noexcept {
    SharedKey(std::move(other)).swap(*this);
    return *this;
  }
  ~SharedKey() { Release(); }

  void swap(SharedKey& other) noexcept { std::swap(fBlock, other.fBlock); }
  /// Back to null.
  void reset() noexcept { SharedKey().swap(*this); }

  /// Whether there is a key (an empty one counts).
  explicit operator bool() const noexcept { return fBlock != nullptr; }
  /// The key's bytes; empty for a null key.
  std::string_view View() const noexcept {
    return fBlock ? std::string_view(Bytes(), fBlock->size) : std::string_view();
  }
  const char* data() const noexcept { return fBlock ? Bytes() : ""; }
  size_t size() const noexcept { return fBlock ? fBlock->size : 0; }
  bool empty() const noexcept { return size() == 0; }

  /// The same block (not merely equal bytes).
  bool SharesWith(const SharedKey& other) const noexcept { return fBlock == other.fBlock; }

private:
  struct Block {
    std::atomic<uint32_t> count;
    uint32_t size;
  };
  static_assert(sizeof(Block) == 8);

  const char* Bytes() const noexcept { return reinterpret_cast<const char*>(fBlock + 1); }
  void Release() noexcept {
    if (fBlock && fBlock->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      fBlock->~Block();
      ::operator delete(fBlock);
    }
    fBlock = nullptr;
  }

  Block* fBlock = nullptr;
};

} // namespace KelvraCore

#endif
