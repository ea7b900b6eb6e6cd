// Aligned64.h - an allocator whose blocks start on 64 bytes, as cv::Mat
// allocates its own, so that benchmark buffers compare fairly with OpenCV's.
#ifndef BENCH_ALIGNED64_H
#define BENCH_ALIGNED64_H

#include <cstddef>
#include <new>

template <typename T>
struct Aligned64 {
  using value_type = T;
  Aligned64() = default;
  template <typename U>
  Aligned64(const Aligned64<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(64))); }
  void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t(64)); }
  bool operator==(const Aligned64&) const { return true; }
};

#endif
