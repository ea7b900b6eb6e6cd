// WiringFuzz.cpp - proves the fuzz wiring with a tiny length-prefixed
// record reader that checks every length against the bytes that remain.
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t pos = 0;
  std::string out;
  while (pos < size) {
    size_t len = data[pos++];
    if (len > size - pos) break;
    out.append(reinterpret_cast<const char*>(data + pos), len);
    pos += len;
  }
  return out.size() > size ? 1 : 0;
}
