//===- platform/fs/PlatMounts.cpp - The mount table and its changes -------===//
#include "platform/fs/PlatMounts.h"

#include "platform/fs/PlatFS.h"
#include "platform/loop/PlatLoop.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace plat::fs {

namespace {

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// Succeeds only when the whole text is one number. from_chars stops at the first character it
// can't use, so "12x" leaves ptr short of end and is refused, as is an empty field.
template <typename T> bool ReadNumber(std::string_view text, T& out) {
  if (text.empty())
    return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

} // namespace

std::string UnescapeMountField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // The bound i + 3 < size keeps a backslash near the end of the field as plain text. A first
    // digit of at most 3 keeps the value within one byte: \377 is 255, while \400 would need nine
    // bits and is copied unchanged. For \040 the shifts give 0 | 32 | 0 = 32, a space.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] <= '3' &&
        IsOctal(field[i + 1]) && IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

bool ParseMountInfoLine(std::string_view line, MountInfoLine& out) {
  std::vector<std::string_view> fields;
  std::size_t p = 0;
  // The bound is <= so that a line ending in a space still yields its empty last field, and an
  // empty line yields one empty field. Two spaces in a row also give an empty field, which keeps
  // later fields at their positions.
  while (p <= line.size()) {
    std::size_t q = line.find(' ', p);
    if (q == std::string_view::npos)
      q = line.size();
    fields.push_back(line.substr(p, q - p));
    p = q + 1;
  }
  // Six fixed fields, at least the separator, type and source.
  if (fields.size() < 9)
    return false;
  // Zero or more optional fields stand between the options and the separator, so the search starts
  // at index 6 and type and source are counted from wherever the dash is found. With one optional
  // field the dash is at 7, the type at 8 and the source at 9.
  std::size_t dash = 6;
  while (dash < fields.size() && fields[dash] != "-")
    ++dash;
  // Also catches a missing separator, since dash then equals fields.size().
  if (dash + 2 >= fields.size())
    return false;
  const std::string_view device = fields[2];
  const std::size_t colon = device.find(':');
  if (colon == std::string_view::npos || !ReadNumber(fields[0], out.id) ||
      !ReadNumber(fields[1], out.parentId) || !ReadNumber(device.substr(0, colon), out.major) ||
      !ReadNumber(device.substr(colon + 1), out.minor))
    return false;
  out.root = UnescapeMountField(fields[3]);
  out.mountPoint = UnescapeMountField(fields[4]);
  if (out.mountPoint.empty() || out.mountPoint[0] != '/')
    return false;
  out.options = std::string(fields[5]);
  // The added commas let one search match "ro" as a whole option at the start, middle or end of
  // the list. "errors=remount-ro" does not match, because a hyphen and not a comma comes before
  // its "ro".
  const std::string options = "," + out.options + ",";
  out.readOnly = options.find(",ro,") != std::string::npos;
  out.fsType = std::string(fields[dash + 1]);
  out.source = UnescapeMountField(fields[dash + 2]);
  out.superOptions = dash + 3 < fields.size() ? std::string(fields[dash + 3]) : std::string();
  return !out.fsType.empty();
}

// Compares by membership, so a mere change of order yields nothing. Before {-1, -2} and after {-2,
// -3} give an unmount of -1, then a mount of -3.
std::vector<std::pair<uint32_t, int16_t>> DiffVolumeLists(const std::vector<int16_t>& before,
                                                          const std::vector<int16_t>& after) {
  std::vector<std::pair<uint32_t, int16_t>> events;
  for (int16_t refNum : before)
    if (std::find(after.begin(), after.end(), refNum) == after.end())
      events.emplace_back(kEventVolumeUnmounted, refNum);
  for (int16_t refNum : after)
    if (std::find(before.begin(), before.end(), refNum) == before.end())
      events.emplace_back(kEventVolumeMounted, refNum);
  return events;
}

std::vector<int16_t> ListVolumeRefNums() {
  std::vector<int16_t> refNums;
  VolumeInfo info;
  // Indexes start at 1, and the first result other than kNoErr ends the list.
  for (unsigned long index = 1; GetVolumeInfoByIndex(index, info) == kNoErr; ++index)
    refNums.push_back(info.refNum);
  return refNums;
}

// The monitor ---------------------------------------------------------------------------

namespace {

class MountMonitor {
public:
  // The monitor is never deleted, so no destructor runs at exit. Destroying a std::thread that is
  // still joinable would end the process through std::terminate.
  static MountMonitor& Get() {
    static MountMonitor* monitor = new MountMonitor();
    return *monitor;
  }

  bool Start() {
    std::lock_guard<std::mutex> hold(fLock);
    if (fThread.joinable())
      return true;
    const int table = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (table < 0)
      return false;
    const int stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop < 0) {
      ::close(table);
      return false;
    }
    // The first poll reports the table as changed; take it now so that
    // the first look and the kernel's mark agree.
    pollfd first{table, POLLPRI, 0};
    ::poll(&first, 1, 0);
    fTable = table;
    fStop = stop;
    // Taken after the poll and before the thread starts: a mount change after the poll marks the
    // table again and wakes Run, and the new thread sees fLast and both descriptors fully set.
    fLast = ListVolumeRefNums();
    fThread = std::thread([this] { Run(); });
    return true;
  }

  void Stop() {
    std::thread thread;
    {
      std::lock_guard<std::mutex> hold(fLock);
      if (!fThread.joinable())
        return;
      // An eventfd takes its count as an eight-byte integer. Any nonzero count makes fStop
      // readable and wakes the poll in Run.
      const uint64_t one = 1;
      [[maybe_unused]] ssize_t n = ::write(fStop, &one, sizeof one);
      // Once moved from, fThread is no longer joinable, so a second Stop returns at once and
      // IsRunning answers false while this call waits in join without the lock.
      thread = std::move(fThread);
    }
    thread.join();
    // The descriptors are closed after the join because Run polls them until it returns.
    std::lock_guard<std::mutex> hold(fLock);
    ::close(fTable);
    ::close(fStop);
    fTable = fStop = -1;
  }

  bool IsRunning() {
    std::lock_guard<std::mutex> hold(fLock);
    return fThread.joinable();
  }

private:
  void Run() {
    for (;;) {
      pollfd fds[2] = {{fTable, POLLPRI, 0}, {fStop, POLLIN, 0}};
      const int n = ::poll(fds, 2, -1);
      if (n < 0) {
        if (errno == EINTR)
          continue;
        return;
      }
      // Stop is tested before the table, so a change that arrives together with the stop signal is
      // not posted.
      if (fds[1].revents != 0)
        return;
      if ((fds[0].revents & (POLLPRI | POLLERR)) == 0)
        continue;
      std::vector<int16_t> now = ListVolumeRefNums();
      for (const auto& [kind, refNum] : DiffVolumeLists(fLast, now)) {
        EventPtr event;
        if (CreateEvent(kEventClassVolume, kind, 0, event) != noErr)
          continue;
        // The cast through int32_t extends the sign: -3 is stored as 0xFFFFFFFD, and a reader gets
        // it back by casting to a signed type.
        event->SetParameter(kEventParamDirectObject,
                            static_cast<uint32_t>(static_cast<int32_t>(refNum)));
        PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
      }
      fLast = std::move(now);
    }
  }

  std::mutex fLock;
  std::thread fThread;
  int fTable = -1;
  int fStop = -1;
  std::vector<int16_t> fLast; // the monitor thread's own once it runs
};

} // namespace

bool StartMountMonitor() { return MountMonitor::Get().Start(); }
void StopMountMonitor() { MountMonitor::Get().Stop(); }
bool IsMountMonitorRunning() { return MountMonitor::Get().IsRunning(); }

} // namespace plat::fs
