// Fuzz target: the shot date and ISO speed of a camera raw file from its own records, and the EXIF date text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include <QString>

#include "fetchora/engine/PtRawShotDate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  long long seconds = 0;
  PtRawShotDate::parseExifDate(text.c_str(), seconds);
  // The reader takes a path: the bytes as a file in memory.
  const int fd = ::memfd_create("raw", MFD_CLOEXEC);
  if (fd < 0)
    return 0;
  PtRawFacts facts;
  if (::write(fd, data, size) == static_cast<ssize_t>(size))
    PtRawShotDate::readFacts(QStringLiteral("/proc/self/fd/%1").arg(fd), facts);
  ::close(fd);
  return 0;
}
