//===- framework/runtime/CFlags.h - A word of flag bits -------------------===//
//
// CFlags<T> is a word of flag bits with named tests: Has(mask) is true
// when every bit of mask is set. It converts from and to its word, so a
// plain number may be passed where flags are expected.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CFLAGS_H
#define FRAMEWORK_RUNTIME_CFLAGS_H

namespace Tarvo {

template <class T> class CFlags {
public:
  constexpr CFlags() = default;
  constexpr CFlags(T value) : fValue(value) {}

  constexpr T Get() const { return fValue; }
  constexpr operator T() const { return fValue; }

  /// True when every bit of mask is set.
  constexpr bool Has(T mask) const { return (fValue & mask) == mask; }
  /// True when any bit of mask is set.
  constexpr bool Any(T mask) const { return (fValue & mask) != 0; }
  /// True when the bit numbered bit (0 = lowest) is set.
  constexpr bool Bit(unsigned bit) const { return ((fValue >> bit) & T(1)) != 0; }

  constexpr void Set(T mask) { fValue |= mask; }
  constexpr void Clear(T mask) { fValue &= ~mask; }
  constexpr void Set(T mask, bool on) { on ? Set(mask) : Clear(mask); }

private:
  T fValue = 0;
};

} // namespace Tarvo

#endif
