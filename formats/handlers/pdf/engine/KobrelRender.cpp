//===- formats/handlers/pdf/engine/KobrelRender.cpp - Page drawing child --===//
//
// kobrel-render PDF PAGE SCALE WIDTH HEIGHT
//
// Draws one page (zero-based) of a PDF at SCALE × 72 pixels per inch, the
// page's own rotation applied, and writes it to standard output as a binary
// PPM of exactly WIDTH × HEIGHT pixels (cut or padded with white). The PDF
// engine starts it for every drawing so that a hostile page can only hurt
// this process: its parent limits its memory and processor time before it
// runs, it forbids itself file output before it opens the document, and
// its parent ends it when the drawing is cancelled.
//
// Exit status 0 after a complete image; 2 for bad arguments, 3 when the
// document or page does not open, 4 when drawing fails.
//
//===----------------------------------------------------------------------===//
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "KobrelPageDraw.h"

namespace {

void Limit(int resource, rlim_t value) {
  struct rlimit limit = {value, value};
  ::setrlimit(resource, &limit);
}

bool ParseLong(const char* text, long low, long high, long& out) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < low || value > high)
    return false;
  out = value;
  return true;
}

bool WriteAll(const uint8_t* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(1, data, length);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    data += n;
    length -= size_t(n);
  }
  return true;
}

void Quiet(const std::string&, void*) {}

} // namespace

int main(int argc, char** argv) {
  if (argc != 6)
    return 2;
  long page = 0, width = 0, height = 0;
  char* end = nullptr;
  const double scale = std::strtod(argv[3], &end);
  if (!ParseLong(argv[2], 0, 0x7fffffff, page) || !ParseLong(argv[4], 1, kobrel_render::kMaxSide, width) ||
      !ParseLong(argv[5], 1, kobrel_render::kMaxSide, height) || end == argv[3] || *end != '\0' || !(scale > 0) || scale > 64)
    return 2;

  // Its address space and processor time are limited by its parent before
  // it runs; it writes no files.
  Limit(RLIMIT_FSIZE, 0);
  Limit(RLIMIT_CORE, 0);
  poppler::set_debug_error_function(Quiet, nullptr);

  std::unique_ptr<poppler::document> document(poppler::document::load_from_file(argv[1]));
  return kobrel_render::DrawPage(document.get(), page, scale, width, height, WriteAll);
}
