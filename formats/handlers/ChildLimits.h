//===- formats/handlers/ChildLimits.h - Children that read outside files --===//
//
// The programs the handlers start to draw an outside file (the PostScript
// interpreter, the PDF page drawer, the 3D render server) run under the
// limits of one read: an address space, processor seconds and the size of
// the files they may write. The limits are set in the child itself, after
// it is made and before it runs the program (setrlimit between vfork and
// execve), so they hold from its first instruction and never touch the
// parent.
//
// What one drawing may cost grows with the picture asked for and with the
// file: a small file asked for a thumbnail gets kBaseAddressSpaceBytes and
// kBaseCPUSeconds; each byte of the raster the child makes adds
// kAddressSpacePerRasterByte bytes, each byte of the file
// kAddressSpacePerFileByte bytes and each kFileBytesPerCPUSecond of the
// file one second, up to kMaxAddressSpaceBytes and kMaxCPUSeconds.
//
// The processor limit of the system counts whole seconds; a parent that
// waits on its child also ends it once it has used its share
// (processorSeconds, read with ProcessorSecondsOf while it waits), so a
// small file's drawing costs less than a second, and the system's limit
// (the share rounded up) holds a child whose parent is not looking.
//
// A child the limits end (its processor time spent, or killed by its
// parent at a time limit) is "stopped": the handler reports the drawing as
// failed, so that the caller shows the file's icon.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_CHILDLIMITS_H
#define FORMATS_HANDLERS_CHILDLIMITS_H

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// Sanitized builds reserve far more address space than any limit allows;
// our own children (built the same way) then run without one.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMIRA_SANITIZED_CHILDREN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELMIRA_SANITIZED_CHILDREN 1
#endif
#endif

namespace Velmira {

struct ChildLimits {
  static constexpr uint64_t kBaseAddressSpaceBytes = uint64_t(160) << 20;
  static constexpr uint64_t kAddressSpacePerRasterByte = 2;
  static constexpr uint64_t kAddressSpacePerFileByte = 4;
  static constexpr uint64_t kMaxAddressSpaceBytes = uint64_t(2) << 30;
  static constexpr double kBaseProcessorSeconds = 0.8;
  static constexpr uint32_t kBaseCPUSeconds = 1; // the system's limit for it
  static constexpr uint64_t kFileBytesPerCPUSecond = uint64_t(4) << 20;
  static constexpr uint32_t kMaxCPUSeconds = 30;

  uint64_t addressSpaceBytes = kBaseAddressSpaceBytes; // 0: none
  uint32_t cpuSeconds = kBaseCPUSeconds;               // 0: none
  double processorSeconds = kBaseProcessorSeconds;     // the share its parent holds it to
  uint64_t outputBytes = 0;                            // the largest file it may write
};

/// The limits of drawing a file of fileBytes into a raster of rasterBytes.
ChildLimits ChildLimitsFor(uint64_t fileBytes, uint64_t rasterBytes);

/// The bytes of the file at path; 0 when it cannot be read.
uint64_t FileBytes(const std::string& path);

/// A child to start: the program, its arguments (argv[0] first) and its
/// environment (empty: the parent's), what its standard input, output and
/// error are (-1: /dev/null), the folder it runs in (empty: the parent's)
/// and its limits. The parent's descriptors are not touched; the child
/// keeps only the three it is given (ours are close-on-exec).
struct ChildLaunch {
  std::string program;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  int input = -1, output = -1, error = -1;
  std::string folder;
  ChildLimits limits;
  /// False for a child of our own built with a sanitizer (see above).
  bool limitAddressSpace = true;
};

/// Starts the child with all signals at their defaults and none blocked;
/// 0 and its pid, or the errno of what failed (the program not found, the
/// folder not entered, no process).
int StartLimitedChild(const ChildLaunch& launch, pid_t& pid);

/// The processor seconds a process used so far; below 0 when they cannot
/// be read.
double ProcessorSecondsOf(pid_t pid);

/// Whether a child has used its processor share (and is to be ended).
bool PastProcessorShare(pid_t pid, const ChildLimits& limits);

/// Whether a child's wait status says its limits ended it: the processor
/// limit's SIGXCPU, or SIGKILL (the hard processor limit, or its parent at
/// a time limit).
bool EndedByLimit(int status);

} // namespace Velmira

#endif
