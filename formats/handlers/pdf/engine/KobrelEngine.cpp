//===- formats/handlers/pdf/engine/KobrelEngine.cpp - The PDF engine ------===//
//
// libkobrel.so: the program's PDF engine, loaded at run time and reached
// only through host-function tables (formats/handlers/pdf/KobrelTypes.h).
// Three entry points are exported by name: KobrelGetCoreHFT,
// KobrelInitThreadLocalData and KobrelInitFriends.
//
// Documents are read and written with qpdf inside this process; pages are
// drawn by poppler in a child process of ours (kobrel-render, beside this
// library), so that a hostile page can neither take the program's memory
// nor hang it: the child runs under the limits of one drawing of that file
// and raster (formats/handlers/ChildLimits.h, set before it runs) in an
// empty private folder, its rows are read into the caller's block while
// the caller's cancel function and the child's processor time are asked
// every 20 ms, a cancel ends it by its pid, and a child its limits or its
// processor share ended answers kErrStopped. It is always reaped.
//
// A document is judged before qpdf opens it and before any of it is used
// (StreamJudge.h): one whose cross-reference or object streams would
// inflate past the read budget does not open, and the open answers
// kErrStopped, so that neither a page, nor the metadata, nor a write-back
// (which reads every object) makes qpdf inflate them.
//
// Errors: every entry catches its own failures and raises them through
// Core entry 1, which calls the handler the caller registered with Core
// entry 2 (that handler throws into the caller's frames). Entries that
// finish keep no state but their result.
//
// Not done: the RGB profile handed to PDModel entry 562 is kept for the
// thread but not applied (poppler draws in its own sRGB-like space).
//
//===----------------------------------------------------------------------===//
#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/handlers/ChildLimits.h"
#include "formats/handlers/pdf/KobrelTypes.h"
#include "formats/handlers/pdf/engine/StreamJudge.h"
#include "platform/budget/ReadBudget.h"

extern char** environ;

using namespace kobrel;

namespace {

// --- Per-thread state --------------------------------------------------------------------

struct ThreadState {
  bool started = false;
  std::vector<void (*)()> handlers; // registered error handlers, innermost last
  int32_t lastError = 0;
  std::vector<uint8_t> rgbProfile; // PDModel 562; kept, not applied
  bool lastDrawingStopped = false; // KobrelLibrary 27: the last drawing, or open, stopped at its limits
};

thread_local ThreadState tState;

TaskStorageIndex* gStorageIndex = nullptr; // from the first KobrelInitThreadLocalData
std::mutex gStorageLock;

[[noreturn]] void Raise(int32_t code) {
  tState.lastError = code;
  if (!tState.handlers.empty())
    tState.handlers.back()();
  // Without a handler (or one that returns) there is nobody to unwind to.
  std::abort();
}

// --- Atoms -----------------------------------------------------------------------------------

std::mutex gAtomLock;
std::vector<std::string>& AtomNames() {
  static std::vector<std::string>* names = new std::vector<std::string>;
  return *names;
}

Atom AtomOf(const char* name) {
  if (name == nullptr)
    Raise(kErrBadParameter);
  std::lock_guard<std::mutex> guard(gAtomLock);
  auto& names = AtomNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name)
      return Atom(i + 1);
  names.emplace_back(name);
  return Atom(names.size());
}

std::string NameOfAtom(Atom atom) {
  std::lock_guard<std::mutex> guard(gAtomLock);
  auto& names = AtomNames();
  return atom >= 1 && atom <= names.size() ? names[atom - 1] : std::string();
}

// --- Objects handed out ----------------------------------------------------------------------

struct FileSystem {
  int tag;
};
FileSystem gDefaultFileSystem{1};

struct PathName {
  std::string path;
};

struct Text {
  std::string bytes;
};

struct Document {
  std::string path;
  QPDF qpdf;
  std::vector<QPDFPageObjectHelper> pages;
  bool pagesRead = false;
  bool hasNewXMP = false;
  std::string newXMP;
};

struct Page {
  Document* document;
  int index;
  FixedRect box; // in units of `unit` points
  int rotate;     // 0, 90, 180 or 270
  double unit;    // 1, or the power of two that brings a huge box into fixed range
};

const std::vector<QPDFPageObjectHelper>& Pages(Document* document) {
  if (!document->pagesRead) {
    document->pages = QPDFPageDocumentHelper(document->qpdf).getAllPages();
    document->pagesRead = true;
  }
  return document->pages;
}

/// Runs body; any failure of the libraries becomes an engine error.
template <typename F> auto Guard(int32_t code, F body) -> decltype(body()) {
  int32_t error = 0;
  try {
    return body();
  } catch (const std::bad_alloc&) {
    error = kErrGeneral;
  } catch (const std::exception&) {
    error = code;
  }
  Raise(error);
}

Fixed ToFixed(double value) {
  if (!std::isfinite(value))
    return 0;
  const double clamped = std::clamp(value, -32767.0, 32767.0);
  return Fixed(std::lround(clamped * 65536.0));
}

bool ValidUTF8(const unsigned char* s) {
  while (*s) {
    unsigned c = *s++;
    int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (more < 0 || (more == 1 && c < 0xC2) || (more == 3 && c > 0xF4))
      return false;
    // No overlong forms, surrogates or values above U+10FFFF.
    if ((c == 0xE0 && *s < 0xA0) || (c == 0xED && *s >= 0xA0) || (c == 0xF0 && *s < 0x90) ||
        (c == 0xF4 && *s >= 0x90))
      return false;
    for (int i = 0; i < more; ++i)
      if ((*s++ & 0xC0) != 0x80)
        return false;
  }
  return true;
}

/// A pipeline that keeps at most a cap of bytes and fails beyond it.
class BoundedBuffer : public Pipeline {
public:
  explicit BoundedBuffer(size_t cap) : Pipeline("bounded buffer", nullptr), fCap(cap) {}
  void write(unsigned char const* data, size_t length) override {
    if (length > fCap - fBytes.size())
      throw std::length_error("metadata stream too long");
    fBytes.append(reinterpret_cast<const char*>(data), length);
  }
  void finish() override {}
  std::string fBytes;

private:
  size_t fCap;
};

// A metadata packet stops at what a reader of it can use: 16 MB, and no
// more than 100 times its stored bytes (XML packs ten to twenty times;
// padding far more) with a floor of 4 MB.
constexpr size_t kMaxXMPBytes = 16u << 20;
constexpr size_t kMaxXMPInflateRatio = 100;
constexpr size_t kMinXMPInflateBytes = 4u << 20;

// --- Core ----------------------------------------------------------------------------------------

void CoreRaise(int32_t code) { Raise(code); }
void CorePushHandler(int32_t, void (*handler)()) { tState.handlers.push_back(handler); }
void CorePopHandler() {
  if (!tState.handlers.empty())
    tState.handlers.pop_back();
}
void CoreEndFailed() {
  CorePopHandler();
  tState.lastError = 0;
}
Atom CoreAtom(const char* name) { return AtomOf(name); }
HFT CoreGetTable(Atom atom, uintptr_t version);

// --- OmbrelSupport ---------------------------------------------------------------------------

void SupportFree(void* memory) { std::free(memory); }

void SupportTransformRect(FixedRect* out, FixedMatrix* m, FixedRect* box) {
  if (out == nullptr || m == nullptr || box == nullptr)
    Raise(kErrBadParameter);
  const double a = m->a / 65536.0, b = m->b / 65536.0, c = m->c / 65536.0, d = m->d / 65536.0;
  const double h = m->h / 65536.0, v = m->v / 65536.0;
  const double xs[2] = {box->left / 65536.0, box->right / 65536.0};
  const double ys[2] = {box->bottom / 65536.0, box->top / 65536.0};
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  for (double x : xs)
    for (double y : ys) {
      const double tx = a * x + c * y + h, ty = b * x + d * y + v;
      minX = std::min(minX, tx), maxX = std::max(maxX, tx);
      minY = std::min(minY, ty), maxY = std::max(maxY, ty);
    }
  *out = FixedRect{ToFixed(minX), ToFixed(maxY), ToFixed(maxX), ToFixed(minY)};
}

void* SupportDefaultFileSystem() { return &gDefaultFileSystem; }

void SupportReleasePath(void*, void* path) { delete static_cast<PathName*>(path); }

void* SupportMakePath(void* fileSystem, Atom kind, const char* utf8, int32_t) {
  if (fileSystem != &gDefaultFileSystem || utf8 == nullptr || NameOfAtom(kind) != "POSIXPath" || utf8[0] != '/')
    return nullptr;
  return Guard(kErrGeneral, [&] { return static_cast<void*>(new PathName{utf8}); });
}

intptr_t SupportTableVersion(HFT table);

// --- Documents -------------------------------------------------------------------------------------

/// A document the read budget refuses, with what it would inflate.
struct RefusedDocument : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// The bytes of the regular file at path, mapped for reading; none when
/// it cannot be (qpdf then fails to open it as ever).
class MappedFile {
public:
  explicit MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      return;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
      void* bytes = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (bytes != MAP_FAILED) {
        fData = static_cast<const unsigned char*>(bytes);
        fSize = size_t(info.st_size);
      }
    }
    ::close(fd);
  }
  ~MappedFile() {
    if (fData != nullptr)
      ::munmap(const_cast<unsigned char*>(fData), fSize);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  const unsigned char* Data() const { return fData; }
  size_t Size() const { return fSize; }

private:
  const unsigned char* fData = nullptr;
  size_t fSize = 0;
};

/// A pipeline that only counts, and fails past its cap.
class CountingSink : public Pipeline {
public:
  explicit CountingSink(uint64_t cap) : Pipeline("counting sink", nullptr), fCap(cap) {}
  void write(unsigned char const*, size_t length) override {
    fBytes += length;
    if (fBytes > fCap) {
      fOver = true;
      throw std::length_error("stream inflates past the read budget");
    }
  }
  void finish() override {}
  uint64_t fBytes = 0;
  bool fOver = false;

private:
  uint64_t fCap;
};

/// Inflates, counting, every object stream the document's entries name:
/// each within the budget's limit for its stored bytes, all within the
/// limit for the file's.
void JudgeObjectStreams(QPDF& qpdf, uint64_t fileBytes) {
  const std::map<QPDFObjGen, QPDFXRefEntry> table = qpdf.getXRefTable();
  std::set<int> streams;
  for (const auto& entry : table)
    if (entry.second.getType() == 2)
      streams.insert(entry.second.getObjStreamNumber());
  // An object stream kept in another could only be judged by inflating
  // that one whole.
  for (const int number : streams) {
    const auto own = table.find(QPDFObjGen(number, 0));
    if (own != table.end() && own->second.getType() == 2)
      throw RefusedDocument("object stream " + std::to_string(number) + " inside an object stream");
  }
  const uint64_t allowed = plat::budget::InflateLimit(fileBytes, plat::budget::kMaxAllocationBytes);
  uint64_t total = 0;
  for (const int number : streams) {
    QPDFObjectHandle stream = qpdf.getObjectByID(number, 0);
    if (!stream.isStream())
      continue;
    CountingSink stored(UINT64_MAX);
    stream.pipeStreamData(&stored, 0, qpdf_dl_none, true, false);
    const uint64_t cap = std::min(plat::budget::InflateLimit(stored.fBytes, plat::budget::kMaxAllocationBytes),
                                  allowed - total);
    CountingSink inflated(cap);
    try {
      stream.pipeStreamData(&inflated, 0, qpdf_dl_specialized, true, false);
    } catch (const std::exception&) {
      // Damage: qpdf stops where its decoders stop, as this count did.
    }
    if (inflated.fOver)
      throw RefusedDocument("object stream " + std::to_string(number) + " inflates past the read budget");
    total += inflated.fBytes;
  }
}

void* ModelOpen(void* path, int32_t, int32_t, int32_t) {
  auto* name = static_cast<PathName*>(path);
  if (name == nullptr)
    Raise(kErrBadParameter);
  tState.lastDrawingStopped = false;
  bool refused = false;
  void* opened = Guard(kErrCannotOpen, [&]() -> void* {
    auto document = std::make_unique<Document>();
    document->path = name->path;
    uint64_t fileBytes = 0;
    {
      const MappedFile file(name->path);
      std::string why;
      fileBytes = file.Size();
      if (!JudgeCrossReferenceStreams(file.Data(), file.Size(), why)) {
        refused = true;
        return nullptr;
      }
    }
    document->qpdf.setSuppressWarnings(true);
    document->qpdf.processFile(name->path.c_str());
    try {
      JudgeObjectStreams(document->qpdf, fileBytes);
    } catch (const RefusedDocument&) {
      refused = true;
      return nullptr;
    }
    return static_cast<void*>(document.release());
  });
  tState.lastDrawingStopped = refused;
  if (refused)
    Raise(kErrStopped);
  return opened;
}

void ModelClose(void* document) { delete static_cast<Document*>(document); }

void ModelVersion(void* doc, int16_t* major, int16_t* minor) {
  auto* document = static_cast<Document*>(doc);
  if (document == nullptr || major == nullptr || minor == nullptr)
    Raise(kErrBadParameter);
  Guard(kErrGeneral, [&] {
    const std::string version = document->qpdf.getPDFVersion();
    int a = 1, b = 4;
    std::sscanf(version.c_str(), "%d.%d", &a, &b);
    *major = int16_t(std::clamp(a, 1, 9));
    *minor = int16_t(std::clamp(b, 0, 9));
    return 0;
  });
}

int32_t ModelPageCount(void* doc) {
  auto* document = static_cast<Document*>(doc);
  if (document == nullptr)
    Raise(kErrBadParameter);
  return Guard(kErrCannotOpen, [&] { return int32_t(std::min<size_t>(Pages(document).size(), 0x7fffffff)); });
}

void* ModelAcquirePage(void* doc, int32_t index) {
  auto* document = static_cast<Document*>(doc);
  if (document == nullptr)
    Raise(kErrBadParameter);
  return Guard(kErrCannotOpen, [&]() -> void* {
    const auto& pages = Pages(document);
    if (index < 0 || size_t(index) >= pages.size())
      throw std::out_of_range("no such page");
    QPDFPageObjectHelper page = pages[size_t(index)];
    QPDFObjectHandle::Rectangle r = page.getCropBox(false, false).getArrayAsRectangle();
    if (r.llx == 0 && r.lly == 0 && r.urx == 0 && r.ury == 0)
      r = page.getMediaBox(false).getArrayAsRectangle();
    const double left = std::min(r.llx, r.urx), right = std::max(r.llx, r.urx);
    const double bottom = std::min(r.lly, r.ury), top = std::max(r.lly, r.ury);
    // A box beyond the fixed-point range is measured in coarser units, so
    // its shape survives; drawing takes the unit back out.
    double unit = 1;
    const double extent = std::max({std::fabs(left), std::fabs(right), std::fabs(top), std::fabs(bottom),
                                    right - left, top - bottom});
    while (extent / unit > 32000 && unit < 1e12)
      unit *= 2;
    int rotate = 0;
    QPDFObjectHandle rotation = page.getAttribute("/Rotate", false);
    if (rotation.isInteger())
      rotate = int(((rotation.getIntValue() % 360) + 360) % 360) / 90 * 90;
    return new Page{document, index,
                    FixedRect{ToFixed(left / unit), ToFixed(top / unit), ToFixed(right / unit), ToFixed(bottom / unit)},
                    rotate, unit};
  });
}

void ModelReleasePage(void* page) { delete static_cast<Page*>(page); }

void ModelPageBox(void* page, FixedRect* box) {
  if (page == nullptr || box == nullptr)
    Raise(kErrBadParameter);
  *box = static_cast<Page*>(page)->box;
}

/// User space to device space: the box's top-left corner (after the page's
/// rotation) at the origin, y growing downward, one unit a pixel.
void ModelDefaultMatrix(void* p, FixedMatrix* m) {
  auto* page = static_cast<Page*>(p);
  if (page == nullptr || m == nullptr)
    Raise(kErrBadParameter);
  const FixedRect& r = page->box;
  switch (page->rotate) {
  case 90:
    *m = FixedMatrix{0, kFixedOne, kFixedOne, 0, -r.bottom, -r.left};
    break;
  case 180:
    *m = FixedMatrix{-kFixedOne, 0, 0, kFixedOne, r.right, -r.bottom};
    break;
  case 270:
    *m = FixedMatrix{0, -kFixedOne, -kFixedOne, 0, r.top, r.right};
    break;
  default:
    *m = FixedMatrix{kFixedOne, 0, 0, -kFixedOne, -r.left, r.top};
  }
}

int16_t ModelPermission(void* doc, int32_t, int32_t, int32_t) {
  auto* document = static_cast<Document*>(doc);
  if (document == nullptr)
    Raise(kErrBadParameter);
  // 0: the XMP may be written. Encrypted documents are never rewritten.
  return Guard(kErrGeneral, [&] { return int16_t(document->qpdf.isEncrypted() ? 1 : 0); });
}

void ModelSetRGBProfile(const void* bytes, int32_t length) {
  if (bytes == nullptr || length <= 0)
    tState.rgbProfile.clear();
  else
    tState.rgbProfile.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
}

/// Writes the document with its new XMP to a fresh file beside the target,
/// gives it the target's mode and extended attributes and renames it over
/// the target: the target is never left half written.
void SaveDocument(Document* document, const std::string& target) {
  struct stat info;
  if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    throw std::runtime_error("no regular file to save over");
  if (document->qpdf.isEncrypted())
    throw std::runtime_error("encrypted");
  QPDF& qpdf = document->qpdf;
  if (document->hasNewXMP) {
    QPDFObjectHandle root = qpdf.getRoot();
    QPDFObjectHandle metadata = root.getKey("/Metadata");
    if (metadata.isStream()) {
      metadata.replaceStreamData(document->newXMP, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    } else {
      metadata = qpdf.makeIndirectObject(QPDFObjectHandle::newStream(&qpdf, document->newXMP));
      root.replaceKey("/Metadata", metadata);
    }
    QPDFObjectHandle dictionary = metadata.getDict();
    dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
  }

  const std::filesystem::path path(target);
  std::string temp = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0)
    throw std::runtime_error("no temporary file");
  bool done = false;
  try {
    FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
      ::close(fd);
      throw std::runtime_error("fdopen");
    }
    {
      QPDFWriter writer(qpdf);
      writer.setOutputFile(temp.c_str(), file, false);
      writer.setObjectStreamMode(qpdf_o_preserve);
      writer.setStreamDataMode(qpdf_s_preserve);
      writer.write();
    }
    const bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    ::fchmod(::fileno(file), info.st_mode & 07777);
    if (::fchown(::fileno(file), info.st_uid, info.st_gid) != 0) {
      // Another owner's file keeps ours; the mode is what matters.
    }
    std::vector<char> names(size_t(std::max<ssize_t>(::listxattr(target.c_str(), nullptr, 0), 0)));
    if (!names.empty()) {
      const ssize_t n = ::listxattr(target.c_str(), names.data(), names.size());
      for (ssize_t at = 0; at < n;) {
        const char* name = names.data() + at;
        const ssize_t size = ::getxattr(target.c_str(), name, nullptr, 0);
        if (size >= 0) {
          std::vector<char> value(size_t(size) + 1);
          const ssize_t got = ::getxattr(target.c_str(), name, value.data(), value.size());
          if (got >= 0)
            ::fsetxattr(::fileno(file), name, value.data(), size_t(got), 0);
        }
        at += ssize_t(std::strlen(name)) + 1;
      }
    }
    const bool closed = std::fclose(file) == 0;
    if (!flushed || !closed)
      throw std::runtime_error("write failed");
    if (::rename(temp.c_str(), target.c_str()) != 0)
      throw std::runtime_error("rename failed");
    done = true;
  } catch (...) {
    if (!done)
      ::unlink(temp.c_str());
    throw;
  }
}

void ModelSave(void* doc, SaveParams* params) {
  auto* document = static_cast<Document*>(doc);
  if (document == nullptr || params == nullptr || params->size != sizeof(SaveParams) || params->path == nullptr)
    Raise(kErrBadParameter);
  const std::string target = static_cast<PathName*>(params->path)->path;
  Guard(kErrWrite, [&] {
    SaveDocument(document, target);
    return 0;
  });
}

// --- Metadata and texts ------------------------------------------------------------------------

void* MetadataGet(void* doc) {
  auto* document = static_cast<Document*>(doc);
  if (document == nullptr)
    Raise(kErrBadParameter);
  return Guard(kErrGeneral, [&]() -> void* {
    QPDFObjectHandle metadata = document->qpdf.getRoot().getKey("/Metadata");
    if (!metadata.isStream())
      return nullptr;
    size_t cap = kMaxXMPBytes;
    QPDFObjectHandle length = metadata.getDict().getKey("/Length");
    if (length.isInteger() && length.getIntValue() >= 0 &&
        uint64_t(length.getIntValue()) < kMaxXMPBytes / kMaxXMPInflateRatio)
      cap = std::max(kMinXMPInflateBytes, size_t(length.getIntValue()) * kMaxXMPInflateRatio);
    BoundedBuffer buffer(cap);
    if (!metadata.pipeStreamData(&buffer, 0, qpdf_dl_generalized, true, false))
      return nullptr;
    return new Text{std::move(buffer.fBytes)};
  });
}

void MetadataSet(void* doc, void* text) {
  auto* document = static_cast<Document*>(doc);
  if (document == nullptr || text == nullptr)
    Raise(kErrBadParameter);
  document->newXMP = static_cast<Text*>(text)->bytes;
  document->hasNewXMP = true;
}

void* TextFromUTF8(const char* bytes, int32_t) {
  if (bytes == nullptr || !ValidUTF8(reinterpret_cast<const unsigned char*>(bytes)))
    return nullptr;
  return Guard(kErrGeneral, [&] { return static_cast<void*>(new Text{bytes}); });
}

void TextRelease(void* text) { delete static_cast<Text*>(text); }

char* TextBytes(void* t, int32_t) {
  auto* text = static_cast<Text*>(t);
  if (text == nullptr)
    return nullptr;
  const size_t n = text->bytes.find('\0') == std::string::npos ? text->bytes.size() : text->bytes.find('\0');
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (copy == nullptr)
    return nullptr;
  std::memcpy(copy, text->bytes.data(), n);
  copy[n] = '\0';
  return copy;
}

// --- Drawing ---------------------------------------------------------------------------------------

std::string RendererPath() {
  Dl_info info;
  if (::dladdr(reinterpret_cast<void*>(&RendererPath), &info) == 0 || info.dli_fname == nullptr)
    return std::string();
  return (std::filesystem::path(info.dli_fname).parent_path() / "kobrel-render").string();
}

/// An empty 0700 folder of our own for the child to run in.
std::string MakePrivateFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base == '/' ? base : "/tmp") + "/kobrel-XXXXXX";
  return ::mkdtemp(templ.data()) ? templ : std::string();
}

bool ReadPPMHeader(int fd, long& width, long& height, std::string& rest, std::chrono::steady_clock::time_point) {
  // "P6\nW H\n255\n" from our own child; at most 64 bytes.
  std::string header;
  char c;
  int lines = 0;
  while (lines < 3 && header.size() < 64) {
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    header += c;
    if (c == '\n')
      ++lines;
  }
  rest.clear();
  int maxValue = 0;
  return std::sscanf(header.c_str(), "P6 %ld %ld %d", &width, &height, &maxValue) == 3 && maxValue == 255;
}

using CancelProc = uint8_t (*)(void*);

int64_t LibraryDrawPage(void* p, uint32_t options, FixedMatrix* m, int32_t, int32_t, Atom colourSpace,
                        int32_t bitsPerComponent, FixedRect* destination, void* buffer, int64_t bufferSize,
                        CancelProc cancel, void* cancelData) {
  auto* page = static_cast<Page*>(p);
  if (page == nullptr || m == nullptr || destination == nullptr || bitsPerComponent != 8 ||
      NameOfAtom(colourSpace) != "DeviceRGB" || (options != kDrawQuerySize && options != kDrawIntoBuffer))
    Raise(kErrBadParameter);
  const long width = std::labs((int64_t(destination->right) - destination->left + 0x8000) >> 16);
  const long height = std::labs((int64_t(destination->top) - destination->bottom + 0x8000) >> 16);
  if (width < 1 || height < 1 || width > 16384 || height > 16384)
    Raise(kErrBadParameter);
  const int64_t rowBytes = ((int64_t(width) * 24 + 31) / 32) * 4;
  const int64_t total = rowBytes * height;
  if (options == kDrawQuerySize || buffer == nullptr)
    return total;
  if (bufferSize < total)
    Raise(kErrBadParameter);

  // Scale of the matrix: one unit is this many pixels.
  const double scale = std::hypot(m->a / 65536.0, m->b / 65536.0) / page->unit;
  if (!(scale > 0))
    Raise(kErrBadParameter);

  tState.lastDrawingStopped = false;
  const std::string renderer = RendererPath();
  const std::string folder = MakePrivateFolder();
  if (renderer.empty() || folder.empty())
    Raise(kErrDrawing);
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    ::rmdir(folder.c_str());
    Raise(kErrDrawing);
  }
  char scaleText[32];
  std::snprintf(scaleText, sizeof scaleText, "%.9g", scale);
  const std::string& pdfPath = page->document->path;
  Velmira::ChildLaunch launch;
  launch.program = renderer;
  launch.arguments = {"kobrel-render", pdfPath, std::to_string(page->index), scaleText, std::to_string(width),
                      std::to_string(height)};
  launch.output = pipeEnds[1];
  launch.folder = folder;
  // The drawer holds its page as 32-bit pixels.
  launch.limits = Velmira::ChildLimitsFor(Velmira::FileBytes(pdfPath), uint64_t(width) * uint64_t(height) * 4);
#if defined(VELMIRA_SANITIZED_CHILDREN)
  launch.limitAddressSpace = false;
#endif
  pid_t pid = -1;
  const int spawned = Velmira::StartLimitedChild(launch, pid);
  ::close(pipeEnds[1]);

  int32_t error = 0;
  if (spawned != 0) {
    error = kErrDrawing;
  } else {
    long gotWidth = 0, gotHeight = 0;
    bool overShare = false; // it used its processor share: ended as by its limits
    std::string rest;
    const int fd = pipeEnds[0];
    // The header comes at once or not at all; rows are read as they come.
    bool ok = false;
    {
      pollfd waitFor{fd, POLLIN, 0};
      bool cancelled = false;
      // Polled often enough to end it close to its share.
      while (true) {
        const int ready = ::poll(&waitFor, 1, 20);
        if (ready > 0)
          break;
        if (ready < 0 && errno != EINTR)
          break;
        if (Velmira::PastProcessorShare(pid, launch.limits)) {
          overShare = true;
          break;
        }
        if (cancel && cancel(cancelData)) {
          cancelled = true;
          break;
        }
      }
      if (cancelled || overShare)
        error = kErrCancelled;
      else
        ok = ReadPPMHeader(fd, gotWidth, gotHeight, rest, {}) && gotWidth == width && gotHeight == height;
    }
    if (error == 0 && !ok)
      error = kErrDrawing;
    if (error == 0) {
      auto* out = static_cast<uint8_t*>(buffer);
      const int64_t wanted = int64_t(width) * 3 * height;
      std::vector<uint8_t> row(size_t(width) * 3);
      int64_t got = 0;
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      pollfd waitFor{fd, POLLIN, 0};
      while (got < wanted) {
        const int ready = ::poll(&waitFor, 1, 20);
        if (ready < 0 && errno != EINTR) {
          error = kErrDrawing;
          break;
        }
        if (ready > 0) {
          // Straight into the caller's rows, which are padded to 4 bytes.
          const int64_t y = got / (int64_t(width) * 3), x = got % (int64_t(width) * 3);
          const size_t room = size_t(int64_t(width) * 3 - x);
          const ssize_t n = ::read(fd, out + y * rowBytes + x, room);
          if (n == 0) {
            error = kErrDrawing;
            break;
          }
          if (n < 0 && errno != EAGAIN && errno != EINTR) {
            error = kErrDrawing;
            break;
          }
          if (n > 0)
            got += n;
          continue;
        }
        if (Velmira::PastProcessorShare(pid, launch.limits)) {
          overShare = true;
          error = kErrCancelled;
          break;
        }
        if (cancel && cancel(cancelData)) {
          error = kErrCancelled;
          break;
        }
      }
      if (error == kErrDrawing && got > 0)
        error = 0; // a short image keeps what was drawn; the rest stays as the caller filled it
    }
    // Only a cancel ends it here; a child that stopped writing has ended,
    // or ends at its limits or at the pipe's close.
    const bool killed = error == kErrCancelled;
    if (killed)
      ::kill(pid, SIGKILL);
    ::close(fd);
    pipeEnds[0] = -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Its limits ended it: whatever it wrote is not the page.
    if (overShare || (!killed && Velmira::EndedByLimit(status)))
      error = kErrStopped;
  }
  if (pipeEnds[0] >= 0)
    ::close(pipeEnds[0]);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  tState.lastDrawingStopped = error == kErrStopped;
  if (error == kErrDrawing || error == kErrStopped)
    Raise(error);
  // A cancelled drawing answers like a complete one: the block keeps what
  // was drawn before the cancel.
  return total;
}

/// 1 when the thread's last drawing was ended by the drawer's limits.
int32_t LibraryLastDrawingStopped() { return tState.lastDrawingStopped ? 1 : 0; }

// --- Private ------------------------------------------------------------------------------------------

void PrivStop(void*) {
  tState.started = false;
  tState.handlers.clear();
  std::lock_guard<std::mutex> guard(gStorageLock);
  if (gStorageIndex != nullptr && gStorageIndex->made) {
    const pthread_key_t key = pthread_key_t(gStorageIndex->key);
    std::free(::pthread_getspecific(key));
    ::pthread_setspecific(key, nullptr);
  }
}

// --- Tables ----------------------------------------------------------------------------------------

struct Table {
  const char* name;
  uintptr_t version;
  std::vector<void*> entries;
};

template <typename F> void* E(F f) { return reinterpret_cast<void*>(f); }

std::vector<Table>& Tables() {
  static std::vector<Table>* tables = [] {
    auto* t = new std::vector<Table>;
    auto make = [&](const char* name, uintptr_t version, size_t count, std::initializer_list<std::pair<int, void*>> set) {
      Table table{name, version, std::vector<void*>(count, nullptr)};
      for (auto& [index, entry] : set)
        table.entries[size_t(index)] = entry;
      t->push_back(std::move(table));
    };
    make("Core", Version(5, 0), 16,
         {{1, E(&CoreRaise)}, {2, E(&CorePushHandler)}, {3, E(&CorePopHandler)}, {4, E(&CoreEndFailed)},
          {5, E(&CoreAtom)}, {10, E(&CoreGetTable)}});
    make("OmbrelSupport", Version(8, 0), 110,
         {{3, E(&SupportFree)}, {19, E(&SupportTransformRect)}, {21, E(&SupportDefaultFileSystem)},
          {25, E(&SupportReleasePath)}, {52, E(&SupportMakePath)}, {103, E(&SupportTableVersion)}});
    make("KobrelLibrary", Version(6, 0), 32, {{26, E(&LibraryDrawPage)}, {27, E(&LibraryLastDrawingStopped)}});
    make("Cos", Version(6, 0), 1, {});
    make("PDModel", Version(6, 0), 570,
         {{66, E(&ModelOpen)}, {71, E(&ModelClose)}, {81, E(&ModelVersion)}, {83, E(&ModelPageCount)},
          {84, E(&ModelAcquirePage)}, {138, E(&ModelReleasePage)}, {146, E(&ModelPageBox)},
          {150, E(&ModelDefaultMatrix)}, {297, E(&ModelSave)}, {361, E(&ModelPermission)},
          {562, E(&ModelSetRGBProfile)}});
    make("PDFEditRead", Version(6, 0), 1, {});
    make("PDFEditWrite", Version(6, 0), 1, {});
    make("PDSysFont", Version(5, 1), 1, {});
    make("PagePDEContent", Version(6, 0), 1, {});
    make("PDSWrite", Version(6, 0), 1, {});
    make("PDSRead", Version(6, 0), 1, {});
    make("ZQExtra", Version(6, 0), 32, {{4, E(&TextFromUTF8)}, {12, E(&TextRelease)}, {22, E(&TextBytes)}});
    make("PDMetadata", Version(6, 0), 4, {{1, E(&MetadataGet)}, {2, E(&MetadataSet)}});
    make("KobrelPriv", Version(5, 0), 32, {{24, E(&PrivStop)}});
    make("PDFEditPrivate", Version(5, 0), 1, {});
    return t;
  }();
  return *tables;
}

HFT CoreGetTable(Atom atom, uintptr_t version) {
  const std::string name = NameOfAtom(atom);
  for (const Table& table : Tables())
    if (name == table.name && table.version >= version)
      return table.entries.data();
  return nullptr;
}

intptr_t SupportTableVersion(HFT t) {
  for (const Table& table : Tables())
    if (table.entries.data() == t)
      return intptr_t(table.version);
  return -1;
}

} // namespace

// --- Exported entry points ---------------------------------------------------------------------------

extern "C" __attribute__((visibility("default"))) HFT KobrelGetCoreHFT() { return Tables()[0].entries.data(); }

extern "C" __attribute__((visibility("default"))) int32_t KobrelInitThreadLocalData(TaskStorageIndex* index,
                                                                                     size_t size) {
  if (index == nullptr || size < sizeof(HFTRecord))
    return 0;
  std::lock_guard<std::mutex> guard(gStorageLock);
  if (!index->made) {
    pthread_key_t key;
    if (::pthread_key_create(&key, std::free) != 0)
      return 0;
    index->key = unsigned(key);
    index->made = 1;
  }
  gStorageIndex = index;
  const pthread_key_t key = pthread_key_t(index->key);
  if (::pthread_getspecific(key) == nullptr) {
    void* record = std::calloc(1, size);
    if (record == nullptr || ::pthread_setspecific(key, record) != 0) {
      std::free(record);
      return 0;
    }
  }
  return 1;
}

extern "C" __attribute__((visibility("default"))) int32_t KobrelInitFriends(void* startRecord, void* startData) {
  // Entry points take exactly the caller's types; the records are cast here.
  const auto* start = static_cast<const StartRecord*>(startRecord);
  const auto* data = static_cast<const StartData*>(startData);
  if (start == nullptr || start->size != sizeof(StartRecord) || data == nullptr)
    return kErrBadParameter;
  tState.started = true;
  tState.handlers.clear();
  tState.lastError = 0;
  return 0;
}
