//===- application/shell/CompanionLauncher.h - Fetchora and camera hot-plug ===//
//
// Starting the download companion, and the program's registration as the
// application started when a camera or memory card is attached.
//
//   the companion    started through its hook library, qxfhook.so in the
//                    program's library folder (plat::app::MainBundle's
//                    frameworks), which is loaded once and asked to start
//                    the executable "fetchora" beside the program's own.
//                    A path that does not fit the hook's 1024-byte buffer
//                    starts nothing. Every failure ends the launch
//                    silently.
//   hot-plug         the program is the hot-plug application while the
//   registration     user's mimeapps.list names its desktop entry as the
//                    default application of x-content/image-dcf (letter
//                    case aside). Registering makes it the default and puts
//                    it first among the type's added associations;
//                    unregistering removes only the default.
//   notifications    while they run, a camera plugged in (plat::devices'
//                    ('icdv', 'edea')) or a removable volume with a DCIM
//                    folder mounted (('vol ', 1)) calls
//                    LaunchFetchoraIfDevicePresent; both events go on to
//                    the application target's other handlers.
//
// Main thread only. Nothing here throws.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_COMPANIONLAUNCHER_H
#define APPLICATION_SHELL_COMPANIONLAUNCHER_H

#include <cstddef>
#include <string>

namespace KelvraUI {

/// The program's desktop entry id, as the desktop's openers know it.
inline constexpr const char kApplicationDesktopId[] = "com.tovik.Kelvra.desktop";
/// The MIME type of an attached camera's or card's picture folder.
inline constexpr const char kHotPlugMimeType[] = "x-content/image-dcf";

/// Asks once (unless answered or registered) whether the companion should
/// start when a camera is attached; then starts the companion.
void LaunchFetchora();
/// Starts the companion when the program is the hot-plug application and
/// an image device is attached.
void LaunchFetchoraIfDevicePresent();
bool IsHotPlugApplication();
void SetHotPlugApplication(bool enable);

/// Starts and stops the device notifications.
void StartImageCaptureNotifications();
void StopImageCaptureNotifications();

/// Where the companion lies (SystemServices::Companion).
struct CompanionLocation {
  std::string hookLibrary;
  std::string executableFolder;
};

} // namespace KelvraUI

#endif
