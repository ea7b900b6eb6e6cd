//===- platform/nav/PlatNav.h - Open, save and choose-folder dialogs ------===//
//
// The navigation dialogs the framework's file dialogs are written against,
// over a non-native, application-modal QFileDialog. Which items show is
// decided by the caller's filter alone, asked through a filter proxy for
// every item; a file's type and creator come from its Finder information
// (extended attributes, plat::fs), and a file with neither an extension nor
// a stored type is offered with the suffixes of its content's MIME type
// (shared-mime-info through QMimeDatabase), so a JPEG named "noext" is
// tried as jpg, jpeg and jpe.
//
// Options: kNavAllowInvisibleFiles shows dot-files; noNewFolder makes the
// dialog read-only (no new folder); packages have no meaning here. Under
// a non-zero preference key the dialog's size and the folder it showed
// last are kept when it closes (either way) and given back the next time:
// the size always, the folder unless the caller names one. With neither a
// folder named nor one kept, the dialog opens in the user's home folder. They live in
// "<program>.navigation.ini" in the user's configuration folder, one group
// per key; a folder that no longer exists is not used.
// Replacing is true only when the user confirmed Qt's overwrite question.
//
// Main thread; needs a QApplication (widgets): without one Run answers
// kNavNoGuiErr.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_NAV_PLATNAV_H
#define PLATFORM_NAV_PLATNAV_H

#include <cstdint>
#include <string>
#include <vector>

namespace plat::nav {

using OSStatus = int32_t;
constexpr OSStatus kNavNoGuiErr = -5697;

enum EKind { kGetFile = 1, kPutFile = 2, kChooseFolder = 3 };

// Option flags.
enum : uint32_t {
  kNavNoTypePopup = 0x0001,
  kNavDontAutoTranslate = 0x0002,
  kNavDontAddTranslateItems = 0x0004,
  kNavAllowStationery = 0x0020,
  kNavAllowPreviews = 0x0040,
  kNavAllowMultipleFiles = 0x0080,
  kNavAllowInvisibleFiles = 0x0100,
  kNavSupportPackages = 0x1000,
};

// User actions.
enum : uint32_t {
  kNavUserActionNone = 0,
  kNavUserActionCancel = 1,
  kNavUserActionOpen = 2,
  kNavUserActionSaveAs = 3,
  kNavUserActionChoose = 4,
};

struct Options {
  uint32_t optionFlags = 0;
  std::string clientName, windowTitle, actionButtonLabel, cancelButtonLabel, message;
  std::string saveFileName; ///< the proposed name (save); empty: Qt's default
  uint32_t preferenceKey = 0;
  bool noNewFolder = false;
  std::string location; ///< the folder to start in; empty: Qt's choice
};

/// One item the filter is asked about.
struct Item {
  std::string path;
  bool folder = false;
  uint32_t type = 0;
  uint32_t creator = 0;
  /// The extension (without dot), or, for a file with neither extension
  /// nor type, the suffixes of its MIME type; may be empty.
  std::vector<std::string> extensions;
};

/// Answers whether the item shows.
using FilterProc = bool (*)(const Item& item, void* userData);

struct Reply {
  bool valid = false;
  std::string path; ///< the chosen file or folder, or the save target
  bool replacing = false;
};

/// Runs the dialog until the user closes it.
OSStatus Run(EKind kind, const Options& options, FilterProc filter, void* userData,
             uint32_t* userAction, Reply* reply);

/// The item record the filter would get for a path.
Item DescribeItem(const std::string& path);

} // namespace plat::nav

#endif
