//===- formats/handlers/eps/QRMClient.cpp - Drawing PostScript in a child -===//

#include "formats/handlers/eps/QRMClient.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "formats/handlers/ChildLimits.h"
#include "formats/pixels/ColorProfile.h"
#include "platform/fs/PlatFS.h"

namespace ZIB_T_MT {

namespace {

// Runs Ghostscript in a limited child process to turn a PostScript section into a binary PPM, and
// reads that raster back in rows. Record comes first and gives the port a source descriptor of its
// own; Play then writes the profiles to a private folder, starts the child between that source and
// the port's stream, and polls until it ends or is killed. CQRMImage parses the same stream, so it
// belongs after a Play and before the next one, which truncates the stream. The interpreter path
// and the time limit are process-wide settings behind one lock.
std::mutex gSettingsLock;
double gTimeLimit = 30.0;
std::string gInterpreter;

// A path that was set wins; otherwise the first PATH folder with an executable gs does. The search
// is repeated on each call, so a change of PATH or of the setting reaches the next playback.
std::string Interpreter() {
  std::lock_guard<std::mutex> guard(gSettingsLock);
  if (!gInterpreter.empty())
    return gInterpreter;
  if (const char* path = std::getenv("PATH")) {
    std::string list = path;
    size_t at = 0;
    // With "/a:/b" (size 5) the entries start at 0 and 3. The last end is clamped to 5, which
    // moves at to 6 and ends the loop.
    while (at <= list.size()) {
      const size_t end = std::min(list.find(':', at), list.size());
      const std::string folder = list.substr(at, end - at);
      // Empty and relative entries stand for the working folder or something below it, so a gs
      // lying there is not picked up through them.
      if (!folder.empty() && folder[0] == '/') {
        const std::string candidate = folder + "/gs";
        if (::access(candidate.c_str(), X_OK) == 0)
          return candidate;
      }
      at = end + 1;
    }
  }
  return "/usr/bin/gs";
}

double TimeLimit() {
  std::lock_guard<std::mutex> guard(gSettingsLock);
  return gTimeLimit;
}

// A write may take fewer bytes than offered, so the rest is offered again until nothing is left.
// Size 0 succeeds without a call.
bool WriteAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

/// The user's private temporary folder, or /tmp.
std::string TemporaryBase() {
  plat::fs::Ref ref;
  if (plat::fs::FindFolder(plat::fs::kUserDomain, 0x74656D70 /* 'temp' */, true, ref) == 0 && !ref.IsNull())
    return ref.path;
  return "/tmp";
}

/// An empty 0700 folder, removed with everything in it when the holder goes.
struct PrivateFolder {
  // Empty when the folder could not be made; Play checks this before it uses the folder.
  std::string path;
  PrivateFolder() {
    // mkdtemp replaces the X characters in place, hence the writable string.
    std::string templ = TemporaryBase() + "/ps-XXXXXX";
    if (::mkdtemp(templ.data()) != nullptr)
      path = templ;
  }
  ~PrivateFolder() {
    if (!path.empty()) {
      // The overload with an error code keeps a failed removal from throwing out of the
      // destructor.
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  }
};

constexpr uint64_t kMaxPageBitmapBytes = uint64_t(32) << 20;
constexpr uint64_t kBandBufferBytes = uint64_t(4) << 20;
// In pixels per inch. Play switches to a fixed page size when either axis falls below it.
constexpr double kMinResolution = 2.0;

} // namespace

void SetPlaybackTimeLimit(double seconds) {
  std::lock_guard<std::mutex> guard(gSettingsLock);
  // Play reads the limit once, after its child has started, so a change does not reach a playback
  // already being waited for.
  gTimeLimit = seconds;
}

void SetInterpreterPath(const std::string& path) {
  std::lock_guard<std::mutex> guard(gSettingsLock);
  gInterpreter = path;
}

bool InterpreterAvailable() { return ::access(Interpreter().c_str(), X_OK) == 0; }

// --- Streams --------------------------------------------------------------------------------

ZIBPositionableStream* ZIBPositionableStream::Create(const std::string& folder) {
  std::string templ = (folder.empty() ? TemporaryBase() : folder) + "/stream-XXXXXX";
  // The name is removed right after opening. The data then lives as long as some descriptor is
  // open, the child's included, and needs no cleanup.
  const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  ::unlink(templ.c_str());
  return new ZIBPositionableStream(fd);
}

ZIBPositionableStream::~ZIBPositionableStream() { ::close(fFd); }

void ZIBPositionableStream::Release() {
  // The destructor is private, so a stream ends here, when the last reference goes.
  if (--fRefs == 0)
    delete this;
}

size_t ZIBPositionableStream::ReadAt(uint64_t offset, void* buffer, size_t count) const {
  size_t done = 0;
  while (done < count) {
    // pread leaves the file offset alone, which the descriptor shares with the child that writes
    // through it.
    const ssize_t n = ::pread(fFd, static_cast<uint8_t*>(buffer) + done, count - done, off_t(offset + done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += size_t(n);
  }
  return done;
}

uint64_t ZIBPositionableStream::Length() const {
  struct stat info;
  // A failed fstat gives 0, the same answer as an empty stream.
  return ::fstat(fFd, &info) == 0 ? uint64_t(info.st_size) : 0;
}

CZIBPositionableStream::CZIBPositionableStream(ZIBPositionableStream* stream) : fStream(stream) {
  if (fStream)
    fStream->AddRef();
}

CZIBPositionableStream::~CZIBPositionableStream() {
  if (fStream)
    fStream->Release();
}

// --- Profiles -----------------------------------------------------------------------------------

CQRMColorProfile::CQRMColorProfile(int32_t intent, const Velmira::ColorProfile& profile, int32_t, bool)
    : fIntent(intent) {
  // The bytes stay empty, which IsNull reports and SetDefaultProfile takes as a request to drop
  // the family's profile.
  if (profile.IsNullProfile())
    return;
  Velmira::ICCProfile icc = profile.AsICCProfile();
  if (icc.Data() != nullptr && icc.Size() > 0)
    fICC.assign(static_cast<const uint8_t*>(icc.Data()), static_cast<const uint8_t*>(icc.Data()) + icc.Size());
}

const char* CQRMColorConvertOptions::Key(QRMColorSpaceFamily family) {
  switch (family) {
  case 0:
    return "-sDefaultGrayProfile=";
  case 1:
    return "-sDefaultRGBProfile=";
  case 2:
    return "-sDefaultCMYKProfile=";
  default:
    return nullptr;
  }
}

void CQRMColorConvertOptions::SetDefaultProfile(QRMColorSpaceFamily family, const CQRMColorProfile& profile) {
  if (Key(family) == nullptr)
    return;
  // A null profile removes one set earlier, so the interpreter falls back to its own default for
  // that family.
  if (profile.IsNull())
    fProfiles.erase(family);
  else
    fProfiles[family] = profile.ICC();
}

std::vector<std::string> CQRMColorConvertOptions::InterpreterOptions(const std::string& folder) const {
  std::vector<std::string> options;
  for (const auto& [family, bytes] : fProfiles) {
    const std::string path = folder + "/profile-" + std::to_string(family) + ".icc";
    // The family number keeps the names apart, and O_EXCL refuses a path that already exists, so
    // each call needs a fresh folder.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
      continue;
    const bool written = WriteAll(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (written)
      options.push_back(std::string(Key(family)) + path);
  }
  return options;
}

// --- Ports -----------------------------------------------------------------------------------------

CQRMPort::CQRMPort(ZIBPositionableStream* stream) : fStream(stream) {}

CQRMPort::~CQRMPort() {
  if (fSource >= 0)
    ::close(fSource);
}

bool CQRMPort::Record(int fd, uint64_t offset, uint64_t length) {
  struct stat info;
  // The length is compared with what remains after offset, because offset + length could wrap
  // around. With a file of 1000 bytes and offset 200, a length of 900 exceeds 800 and is refused;
  // the test of offset before it keeps the subtraction from going below zero.
  if (fd < 0 || ::fstat(fd, &info) != 0 || offset > uint64_t(info.st_size) ||
      length > uint64_t(info.st_size) - offset)
    return false;
  // An earlier recording is given up once the new range is valid. If the duplicate or copy then
  // fails, the port has no source and Play answers -1.
  if (fSource >= 0)
    ::close(fSource);
  fSource = -1;
  if (offset == 0 && length == uint64_t(info.st_size)) {
    // The duplicate outlives the caller's descriptor but shares its file offset, which Play moves
    // when it rewinds the source.
    fSource = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    fOffset = 0;
    fLength = length;
    return fSource >= 0;
  }
  // A section of a wrapped file is copied out, so that the interpreter
  // sees nothing past its end.
  ZIBPositionableStream* copy = ZIBPositionableStream::Create(std::string());
  if (copy == nullptr)
    return false;
  std::vector<uint8_t> buffer(1 << 16);
  uint64_t done = 0;
  bool ok = true;
  while (ok && done < length) {
    const size_t want = size_t(std::min<uint64_t>(buffer.size(), length - done));
    const ssize_t n = ::pread(fd, buffer.data(), want, off_t(offset + done));
    if (n < 0 && errno == EINTR)
      continue;
    // A read of 0 bytes before length is reached means the file became shorter, and the recording
    // fails instead of being cut.
    ok = n > 0 && WriteAll(copy->Descriptor(), buffer.data(), size_t(n));
    done += n > 0 ? uint64_t(n) : 0;
  }
  // The duplicate keeps the unlinked copy alive after Release closes the stream's own descriptor.
  if (ok)
    fSource = ::fcntl(copy->Descriptor(), F_DUPFD_CLOEXEC, 0);
  copy->Release();
  fOffset = 0;
  fLength = length;
  return ok && fSource >= 0;
}

int32_t CQRMPort::Play(int32_t width, int32_t height, float left, float bottom, float right, float top,
                       const CQRMColorConvertOptions& colour, const ProgressProc& progress) {
  // The negated comparisons also refuse a box with a NaN side, which right <= left would let
  // through.
  if (fSource < 0 || !fStream.Get() || width < 1 || height < 1 || !(right > left) || !(top > bottom))
    return -1;
  PrivateFolder folder;
  if (folder.path.empty())
    return -1;
  const Velmira::ChildLimits limits = Velmira::ChildLimitsFor(fLength, uint64_t(width) * uint64_t(height) * 3);
  // A box 612 points wide drawn 306 pixels wide gives 306 * 72 / 612 = 36 pixels per inch. The
  // axes are computed apart, so the box fills the raster even when the shapes differ.
  const double xResolution = double(width) * 72.0 / (double(right) - left);
  const double yResolution = double(height) * 72.0 / (double(top) - bottom);
  char resolution[64];
  std::snprintf(resolution, sizeof resolution, "-r%.6fx%.6f", xResolution, yResolution);
  // Below two pixels an inch the interpreter's default screen is out of
  // range: a large box asked for a small raster is scaled onto a page of
  // that raster instead.
  const bool fitted = xResolution < kMinResolution || yResolution < kMinResolution;
  std::vector<std::string> sizing = {resolution, "-dEPSCrop"};
  // At 72 pixels per inch -g sets the page in pixels directly. A box 14400 points wide asked for
  // at 300 pixels comes to 1.5 per inch and takes this way.
  if (fitted)
    sizing = {"-r72", "-g" + std::to_string(width) + "x" + std::to_string(height), "-dEPSFitPage"};
  // The raster goes to standard output, so -sstdout=%stderr sends what the PostScript program
  // prints elsewhere; printed text would otherwise land inside the PPM.
  std::vector<std::string> args = {"gs",
                                   "-q",
                                   "-dSAFER",
                                   "-dBATCH",
                                   "-dNOPAUSE",
                                   "-dNOPROMPT",
                                   "-sDEVICE=ppmraw",
                                   sizing[0],
                                   sizing[1],
                                   "-dTextAlphaBits=4",
                                   "-dGraphicsAlphaBits=4",
                                   "-sstdout=%stderr",
                                   "-sOutputFile=-",
                                   // A page past MaxBitmap is drawn in bands of BufferSpace
                                   // (band lists in the private folder), so the
                                   // interpreter's own buffers stay within its limits.
                                   "-dMaxBitmap=" + std::to_string(kMaxPageBitmapBytes),
                                   "-dBufferSpace=" + std::to_string(kBandBufferBytes)};
  // Index 9 is the place right after the two sizing options at 7 and 8. An option added ahead of
  // them has to move this index.
  if (fitted)
    args.insert(args.begin() + 9, sizing[2]);
  // The options name files in the private folder, so the folder has to outlast the child; it is
  // removed when Play returns.
  for (std::string& option : colour.InterpreterOptions(folder.path))
    args.push_back(std::move(option));
  args.push_back("-f");
  args.push_back("-");
  Velmira::ChildLaunch launch;
  launch.program = Interpreter();
  launch.arguments = std::move(args);
  launch.environment = {"PATH=/usr/bin:/bin", "LC_ALL=C", "TMPDIR=" + folder.path};
  launch.input = fSource;
  launch.output = fStream.Get()->Descriptor();
  launch.folder = folder.path;
  launch.limits = limits;
  // The source is rewound so that a recording can be played again, and the stream is emptied so
  // that no bytes of an earlier raster remain behind a shorter one. The child inherits both
  // offsets, hence the seek of the output too.
  if (::lseek(fSource, off_t(fOffset), SEEK_SET) < 0 || ::ftruncate(fStream.Get()->Descriptor(), 0) != 0 ||
      ::lseek(fStream.Get()->Descriptor(), 0, SEEK_SET) < 0)
    return -1;
  pid_t pid = -1;
  if (Velmira::StartLimitedChild(launch, pid) != 0)
    return -1;

  const double limit = TimeLimit();
  const auto start = std::chrono::steady_clock::now();
  bool timedOut = false, halted = false;
  int status = 0;
  while (true) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR))
      break;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Once the child has been killed the loop goes on just to reap it. The progress is asked
    // before the limits, so a halt wins when both apply in one round.
    if (!timedOut && !halted) {
      if (progress && progress())
        halted = true;
      else if (elapsed > limit || Velmira::PastProcessorShare(pid, limits))
        timedOut = true;
      if (timedOut || halted)
        ::kill(pid, SIGKILL);
    }
    // The wait is polled, so a stop or the child's end is noticed up to about 20 ms late.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The result 0 below says that neither a halt nor a limit ended the child. Its exit code is not
  // passed on; whether a raster came out shows when CQRMImage reads the header.
  if (halted)
    return -4;
  // A busy interpreter is ended at its processor share (or by the
  // system's limit: SIGXCPU, SIGKILL at the hard one); the time limit
  // ends one that waits.
  return timedOut || Velmira::EndedByLimit(status) ? -2 : 0;
}

// --- Images ------------------------------------------------------------------------------------------

uint64_t ParsePPMHeader(const uint8_t* data, size_t size, int32_t& width, int32_t& height) {
  if (size < 2 || data[0] != 'P' || data[1] != '6')
    return 0;
  size_t at = 2;
  int64_t numbers[3] = {0, 0, 0};
  // For "P6", a newline, "# gs", a newline, "306 396", a newline, "255" and a newline, the three
  // rounds give 306, 396 and 255 and leave at on the blank at offset 19, so the samples start at
  // 20.
  for (int k = 0; k < 3; ++k) {
    // Blanks and comments, then one number.
    while (at < size) {
      if (data[at] == '#') {
        // Stops on the newline itself, which the blank branch then consumes.
        while (at < size && data[at] != '\n')
          ++at;
      } else if (data[at] == ' ' || data[at] == '\t' || data[at] == '\n' || data[at] == '\r') {
        ++at;
      } else {
        break;
      }
    }
    if (at >= size || data[at] < '0' || data[at] > '9')
      return 0;
    int64_t value = 0;
    while (at < size && data[at] >= '0' && data[at] <= '9') {
      value = value * 10 + (data[at] - '0');
      // Tested after each digit, so value cannot overflow however long the number is, and the
      // casts to int32_t below lose nothing.
      if (value > 0x7fffffff)
        return 0;
      ++at;
    }
    numbers[k] = value;
  }
  // Exactly one blank before the samples.
  if (at >= size || !(data[at] == ' ' || data[at] == '\t' || data[at] == '\n' || data[at] == '\r'))
    return 0;
  // A maximum of 255 means one byte a sample, which the row arithmetic of CQRMImage relies on.
  if (numbers[0] < 1 || numbers[1] < 1 || numbers[2] != 255)
    return 0;
  // The outputs are written on success alone; after a 0 they keep what the caller had in them.
  width = int32_t(numbers[0]);
  height = int32_t(numbers[1]);
  return at + 1;
}

CQRMImage::CQRMImage(ZIBPositionableStream* stream, int32_t width, int32_t height)
    : fStream(stream), fWidth(width), fHeight(height) {
  // The image stays invalid with an asked width of 0, so RowBytes gives 0.
  if (fStream == nullptr || width < 1 || height < 1)
    return;
  // The whole header has to fit in these 512 bytes; one stretched past them by comments makes the
  // image invalid.
  uint8_t header[512];
  const size_t got = fStream->ReadAt(0, header, sizeof header);
  int32_t w = 0, h = 0;
  fDataOffset = ParsePPMHeader(header, got, w, h);
  // The interpreter's raster may differ from the one asked by a pixel of
  // rounding: it is cut or padded to width × height as it is read.
  fValid = fDataOffset > 0 && std::abs(w - width) <= 2 && std::abs(h - height) <= 2;
  if (fValid) {
    // The raster's real width sets the distance between rows in the stream, while the asked width
    // sets the rows handed out. Mixing them up would slant the picture.
    fWidth = w;
    fHeight = h;
  }
  fAskedWidth = width;
  fAskedHeight = height;
}

bool CQRMImage::ReadRows(int32_t first, int32_t count, uint8_t* buffer) const {
  const size_t row = size_t(fAskedWidth) * 3;
  const size_t sourceRow = size_t(fWidth) * 3;
  const size_t common = std::min(row, sourceRow);
  bool complete = true;
  for (int32_t y = first; y < first + count; ++y) {
    uint8_t* out = buffer + size_t(y - first) * row;
    // The row starts out white, so columns and rows the raster lacks stay white. Asked for 101
    // pixels with 100 in the stream, 300 of 303 bytes are read and the last pixel keeps 0xFF.
    std::memset(out, 0xFF, row);
    if (y >= fHeight)
      continue;
    // A short read marks the result incomplete, but the remaining rows are still filled, so the
    // buffer is defined throughout.
    if (fStream->ReadAt(fDataOffset + uint64_t(y) * sourceRow, out, common) != common)
      complete = false;
  }
  return complete;
}

} // namespace ZIB_T_MT
