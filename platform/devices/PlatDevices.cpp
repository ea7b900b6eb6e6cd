//===- platform/devices/PlatDevices.cpp - Cameras and memory cards --------===//
#include "platform/devices/PlatDevices.h"

#include "platform/fs/PlatFS.h"
#include "platform/loop/PlatLoop.h"

#include <libudev.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace plat::devices {

namespace {

const char kUsbSubsystem[] = "usb";
const char kUsbInterface[] = "usb_interface";

/// The product name of a USB interface's device, else its system name.
std::string ProductOf(udev_device* interface) {
  // The parent belongs to the interface's udev_device and is not released here. Its strings live
  // no longer than the device does, so the name is returned as a copy.
  udev_device* device =
      udev_device_get_parent_with_subsystem_devtype(interface, kUsbSubsystem, "usb_device");
  if (device != nullptr)
    if (const char* product = udev_device_get_sysattr_value(device, "product"))
      return product;
  const char* name = udev_device_get_sysname(interface);
  return name != nullptr ? name : "";
}

// Accepts null, so callers can pass on the result of a failed lookup unchecked. The device type is
// compared first because the class attribute is read from an interface, not from the whole USB
// device.
bool IsStillImageInterface(udev_device* device) {
  if (device == nullptr)
    return false;
  const char* type = udev_device_get_devtype(device);
  return type != nullptr && std::strcmp(type, kUsbInterface) == 0 &&
         IsStillImageInterfaceClass(udev_device_get_sysattr_value(device, "bInterfaceClass"));
}

void ListCameras(std::vector<ImageDevice>& out) {
  udev* context = udev_new();
  if (context == nullptr)
    return;
  if (udev_enumerate* e = udev_enumerate_new(context)) {
    udev_enumerate_add_match_subsystem(e, kUsbSubsystem);
    // This matches the attribute's text, hence "06" and not 6. IsStillImageInterface then checks
    // each hit again, including its device type.
    udev_enumerate_add_match_sysattr(e, "bInterfaceClass", "06");
    if (udev_enumerate_scan_devices(e) >= 0) {
      udev_list_entry* entry = nullptr;
      udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
        const char* path = udev_list_entry_get_name(entry);
        udev_device* device = path != nullptr ? udev_device_new_from_syspath(context, path) : nullptr;
        // A null path gives a null device, which fails this test, so path is never null when it is
        // stored.
        if (IsStillImageInterface(device))
          out.push_back({ImageDevice::kCamera, ProductOf(device), path});
        if (device != nullptr)
          udev_device_unref(device);
      }
    }
    udev_enumerate_unref(e);
  }
  udev_unref(context);
}

void ListVolumes(std::vector<ImageDevice>& out) {
  fs::VolumeInfo info;
  // Volume indexes start at 1, and the first one that gives an error ends the list.
  for (unsigned long index = 1; fs::GetVolumeInfoByIndex(index, info) == fs::kNoErr; ++index)
    if (info.removable && HasDCIMFolder(info.mountPoint))
      out.push_back({ImageDevice::kVolume, info.name, info.mountPoint});
}

// The monitor ---------------------------------------------------------------------------

class DeviceMonitor {
public:
  static DeviceMonitor& Get() {
    // Created on first use and never destroyed: a std::thread destroyed while still joinable would
    // terminate the program at exit.
    static DeviceMonitor* monitor = new DeviceMonitor();
    return *monitor;
  }

  bool Start() {
    std::lock_guard<std::mutex> hold(fLock);
    // A joinable thread is what counts as running, both here and in IsRunning.
    if (fThread.joinable())
      return true;
    udev* context = udev_new();
    if (context == nullptr)
      return false;
    // "udev" selects the events sent after udev has processed a device, not the kernel's raw ones.
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    const int stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The steps stop at the first failure, so the cleanup tests stop and monitor one by one;
    // context is known to exist here.
    if (monitor == nullptr || stop < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, kUsbSubsystem, kUsbInterface) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
      if (stop >= 0)
        ::close(stop);
      if (monitor != nullptr)
        udev_monitor_unref(monitor);
      udev_unref(context);
      return false;
    }
    // The fields are set before the thread is created, because Run reads them without taking the
    // lock.
    fContext = context;
    fMonitor = monitor;
    fStop = stop;
    fThread = std::thread([this] { Run(); });
    return true;
  }

  void Stop() {
    std::thread thread;
    {
      std::lock_guard<std::mutex> hold(fLock);
      if (!fThread.joinable())
        return;
      const uint64_t one = 1;
      // Makes the eventfd readable, which wakes the poll in Run.
      [[maybe_unused]] ssize_t n = ::write(fStop, &one, sizeof one);
      thread = std::move(fThread);
    }
    // The thread polls the monitor and the eventfd until it returns, so neither may be released
    // before the join.
    thread.join();
    std::lock_guard<std::mutex> hold(fLock);
    udev_monitor_unref(fMonitor);
    udev_unref(fContext);
    ::close(fStop);
    fMonitor = nullptr;
    fContext = nullptr;
    fStop = -1;
  }

  bool IsRunning() {
    std::lock_guard<std::mutex> hold(fLock);
    return fThread.joinable();
  }

private:
  void Run() {
    const int socket = udev_monitor_get_fd(fMonitor);
    for (;;) {
      // The poll has no timeout; the eventfd is what gets the thread out of it when no device
      // event comes.
      pollfd fds[2] = {{socket, POLLIN, 0}, {fStop, POLLIN, 0}};
      const int n = ::poll(fds, 2, -1);
      if (n < 0) {
        if (errno == EINTR)
          continue;
        return;
      }
      // Looked at before the socket, so a stop wins over waiting device events.
      if (fds[1].revents != 0)
        return;
      if ((fds[0].revents & POLLIN) == 0)
        continue;
      udev_device* device = udev_monitor_receive_device(fMonitor);
      if (device == nullptr)
        continue;
      const char* action = udev_device_get_action(device);
      // An interface also reports other actions, such as "remove" or "bind"; "add" alone is
      // posted, so one attachment does not give several events.
      const bool added = action != nullptr && std::strcmp(action, "add") == 0;
      if (added && IsStillImageInterface(device)) {
        EventPtr event;
        if (CreateEvent(kEventClassImageCapture, kEventImageDeviceAdded, 0, event) == noErr)
          PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
      }
      udev_device_unref(device);
    }
  }

  std::mutex fLock;
  std::thread fThread;
  udev* fContext = nullptr;
  udev_monitor* fMonitor = nullptr;
  int fStop = -1;
};

} // namespace

// Parses the attribute strictly: "06\n" is read as 6, the newline is skipped and the end is
// reached, so it matches. "10" is hexadecimal for 16 and does not.
bool IsStillImageInterfaceClass(const char* value) {
  if (value == nullptr)
    return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long number = std::strtoul(value, &end, 16);
  while (end != nullptr && (*end == '\n' || *end == ' '))
    ++end;
  // end == value means there were no digits, a character left over means trailing text, and a set
  // errno means overflow; each makes the answer false.
  return errno == 0 && end != value && end != nullptr && *end == '\0' &&
         number == kStillImageInterfaceClass;
}

bool HasDCIMFolder(const std::string& mountPoint) {
  if (mountPoint.empty())
    return false;
  // "/media/card" gives "/media/card/DCIM", while a mount point that ends in a slash, such as "/",
  // gets no second one.
  const std::string path = mountPoint + (mountPoint.back() == '/' ? "DCIM" : "/DCIM");
  struct stat st;
  // stat follows symbolic links, so a link to a folder counts; a plain file named DCIM does not.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsImageVolume(int16_t refNum) {
  fs::VolumeInfo info;
  return fs::GetVolumeInfo(refNum, info) == fs::kNoErr && info.removable &&
         HasDCIMFolder(info.mountPoint);
}

std::vector<ImageDevice> ListImageDevices() {
  std::vector<ImageDevice> out;
  ListCameras(out);
  ListVolumes(out);
  return out;
}

bool StartDeviceMonitor() { return DeviceMonitor::Get().Start(); }
void StopDeviceMonitor() { DeviceMonitor::Get().Stop(); }
bool IsDeviceMonitorRunning() { return DeviceMonitor::Get().IsRunning(); }

} // namespace plat::devices
