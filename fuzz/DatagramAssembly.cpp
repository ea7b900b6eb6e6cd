//===- fuzz/DatagramAssembly.cpp ------------------------------------------===//
//
// Fuzzes the transport's assembly of datagrams: bytes arriving in chunks
// of any size are gathered per connection (cut off at a cap), queued, and
// copied one by one through the read buffer into the input text, which
// must then be the datagrams' bytes in order, NUL bytes turned into line
// feeds, with the read buffer grown in steps of 1,024.
//
//===----------------------------------------------------------------------===//
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "messaging/transport/InterAppStream.h"
#include "fuzz/FuzzFolder.h"

using namespace NbObjects;

namespace {

MacInterAppStream& Stream() {
  // A private port folder of the process's own.
  static MacInterAppStream* stream = [] {
    const std::string folder = fuzz::MakeScratchFolder("kelvra-fuzz-");
    if (folder.empty())
      std::abort();
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    return new MacInterAppStream(SoString("fuzz-datagrams"));
  }();
  return *stream;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MacInterAppStream& stream = Stream();
  if (!stream.isOpen())
    std::abort();
  std::string expected;
  std::size_t at = 0;
  // Each datagram: a length byte pair, then chunks whose sizes come from
  // the next byte; a small cap makes the too-long path reachable.
  while (at + 3 <= size) {
    const std::size_t length = (std::size_t(data[at]) << 8 | data[at + 1]) % 6000;
    const std::size_t chunk = std::size_t(data[at + 2]) + 1;
    at += 3;
    DatagramReader reader(4500);
    std::size_t taken = 0;
    std::string bytes;
    while (taken < length && at < size) {
      const std::size_t n = std::min({chunk, length - taken, size - at});
      bytes.append(reinterpret_cast<const char*>(data) + at, n);
      reader.add(reinterpret_cast<const char*>(data) + at, n);
      taken += n;
      at += n;
    }
    if ((reader.state() == DatagramReader::State::TooLong) != (bytes.size() > 4500))
      std::abort();
    if (reader.state() == DatagramReader::State::TooLong)
      continue;
    if (reader.bytes() != bytes)
      std::abort();
    stream.enqueue(reader.bytes().data(), reader.bytes().size());
    for (char& c : bytes)
      if (c == 0)
        c = '\n';
    expected += bytes;
  }
  while (stream.receive()) {
    if (stream.readBufferSize % 1024 != 0)
      std::abort();
  }
  const SoString text = stream.readAll();
  if (std::string(text.data, std::size_t(text.length)) != expected)
    std::abort();
  return 0;
}
