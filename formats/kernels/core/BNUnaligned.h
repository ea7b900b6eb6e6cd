// BNUnaligned.h - element types the kernels use to read and write caller memory at any address.
//
// Kernels take plain addresses from plug-ins, which need not be aligned to
// the element size. These types tell the compiler so (on x86 the code is the
// same as for aligned access).
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace BNKernels {

typedef uint16_t U16 __attribute__((aligned(1), may_alias));
typedef int16_t I16 __attribute__((aligned(1), may_alias));
typedef uint32_t U32 __attribute__((aligned(1), may_alias));
typedef int32_t I32 __attribute__((aligned(1), may_alias));
typedef uint64_t U64 __attribute__((aligned(1), may_alias));
typedef float F32 __attribute__((aligned(1), may_alias));

/// p advanced by a signed byte distance.
template <typename T>
inline T* Offset(T* p, ptrdiff_t bytes) {
  return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(bytes));
}

/// Row r of a plane whose rows lie rowBytes apart (64-bit product).
template <typename T>
inline T* Row(T* base, int32_t r, int32_t rowBytes) {
  return Offset(base, static_cast<ptrdiff_t>(r) * rowBytes);
}

}  // namespace BNKernels
