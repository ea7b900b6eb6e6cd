//===- platform/devices/PlatDevices.h - Cameras and memory cards ----------===//
//
// The image devices attached to the machine, in place of the system's
// image-capture device list, and a monitor that tells the main thread when
// one is attached.
//
//   image device   a USB device with an interface of class 6 (still image:
//                  cameras that speak PTP), as udev lists it, or a mounted
//                  removable volume whose top folder holds a "DCIM" folder
//                  (a memory card or a camera that mounts as a disk)
//   the monitor    a thread that listens to udev's USB interface events and
//                  posts ('icdv', 'edea') to the main event queue
//                  (plat::loop) when an interface of class 6 is added. A
//                  card that is mounted arrives as the mount monitor's
//                  ('vol ', 1) event (platform/fs/PlatMounts.h); its
//                  receiver asks IsImageVolume of the new volume.
//
// Threads: the lists may be read from any thread. Start and stop may be
// called from any thread; the monitor thread only posts to the main queue.
// Nothing here throws.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_DEVICES_PLATDEVICES_H
#define PLATFORM_DEVICES_PLATDEVICES_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/loop/PlatEvent.h"

namespace plat::devices {

constexpr uint32_t kEventClassImageCapture = FourCharCode("icdv");
/// An image device was added.
constexpr uint32_t kEventImageDeviceAdded = FourCharCode("edea");

/// The USB interface class of still-image devices.
constexpr unsigned kStillImageInterfaceClass = 6;

struct ImageDevice {
  enum Kind { kCamera, kVolume };
  Kind kind = kCamera;
  std::string name; // the product, or the volume's name
  std::string path; // the device's system path, or the volume's mount point
};

/// Every image device attached now: cameras first, then volumes.
std::vector<ImageDevice> ListImageDevices();

/// Whether a mounted volume's root folder holds a "DCIM" folder.
bool HasDCIMFolder(const std::string& mountPoint);
/// Whether the volume is removable and has a DCIM folder.
bool IsImageVolume(int16_t refNum);

/// Whether a udev "bInterfaceClass" value (two hex digits) names the
/// still-image class.
bool IsStillImageInterfaceClass(const char* value);

/// Starts the monitor (false when udev cannot be reached); a second start
/// does nothing.
bool StartDeviceMonitor();
void StopDeviceMonitor();
bool IsDeviceMonitorRunning();

} // namespace plat::devices

#endif
