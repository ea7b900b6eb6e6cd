//===- platform/fs/PlatMounts.h - The mount table and its changes ---------===//
//
// Reading /proc/self/mountinfo, and telling the main thread when a volume
// comes or goes, as the system's volume events did.
//
//   ParseMountInfoLine  one line of the kernel's mount table: the fields the
//                       volume list needs, with the kernel's octal escapes
//                       ("\040" for a space) undone. The volume table of
//                       PlatFS.h reads every line through it.
//   the mount monitor   a thread that waits for the kernel to mark
//                       /proc/self/mountinfo changed (POLLPRI), compares the
//                       mounted volumes (GetVolumeInfoByIndex) with the last
//                       look, and posts one event per difference to the main
//                       event queue (plat::loop): class 'vol ', kind 1
//                       (mounted) or 2 (unmounted), with the volume's
//                       reference number in the direct-object parameter
//                       ('----', a uint32 holding the sign-extended 16-bit
//                       number). The dispatcher hands them to the
//                       application target like every other event, so
//                       handlers run on the main thread. Removable media
//                       mounted under /media/$USER and /run/media/$USER are
//                       volumes like any other (see PlatFS.h).
//
// Substitute: the system reported mounts from its disk arbitration; Linux
// only says that the table changed, so the monitor diffs the volume list.
// A mount that leaves the list unchanged (a pseudo file system, a bind
// mount outside the places a person calls a disk) posts nothing.
//
// Threads: ParseMountInfoLine is a pure function. Start and stop may be
// called from any thread; the monitor thread never touches targets or
// handlers, only the main queue, which takes posts from any thread.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_FS_PLATMOUNTS_H
#define PLATFORM_FS_PLATMOUNTS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/loop/PlatEvent.h"

namespace plat::fs {

// Events -----------------------------------------------------------------------

constexpr uint32_t kEventClassVolume = FourCharCode("vol ");
constexpr uint32_t kEventVolumeMounted = 1;
constexpr uint32_t kEventVolumeUnmounted = 2;

// The mount table ----------------------------------------------------------------

/// The fields of one mountinfo line:
///   id parent major:minor root mount-point options [optional...] - type
///   source super-options
struct MountInfoLine {
  int id = 0;
  int parentId = 0;
  unsigned major = 0;
  unsigned minor = 0;
  std::string root;       // unescaped
  std::string mountPoint; // unescaped
  std::string options;
  std::string fsType;
  std::string source; // unescaped
  std::string superOptions;
  bool readOnly = false; // "ro" among the mount options
};

/// Reads one line (without its line feed). False, with out unspecified,
/// when the line is not a mount record: fewer fields than the format
/// needs, no "-" separator, numbers that do not read, an empty or relative
/// mount point.
bool ParseMountInfoLine(std::string_view line, MountInfoLine& out);

/// The kernel's escapes undone: a backslash and three octal digits become
/// that byte; anything else stays as it stands.
std::string UnescapeMountField(std::string_view field);

/// The events that turn the volume list before into after, unmounts first,
/// each in the order of its list: pairs of event kind and reference number.
std::vector<std::pair<uint32_t, int16_t>> DiffVolumeLists(const std::vector<int16_t>& before,
                                                          const std::vector<int16_t>& after);

/// The reference numbers of the mounted volumes now, in index order.
std::vector<int16_t> ListVolumeRefNums();

// The mount monitor -----------------------------------------------------------------

/// Starts the monitor unless it runs; the volumes mounted now are its
/// first look. False when the mount table cannot be watched.
bool StartMountMonitor();
/// Stops the monitor and waits for its thread; nothing is posted after.
void StopMountMonitor();
bool IsMountMonitorRunning();

} // namespace plat::fs

#endif
