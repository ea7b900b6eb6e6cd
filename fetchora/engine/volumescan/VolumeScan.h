// VolumeScan.h - what the volume source lists: mounts of removable media, DCF folders, files and their kinds.
//
// Plain C++ over the POSIX file calls, shared by the volume plug-in, the
// download engine's mount watcher and its tests. Names read from a volume
// stay names: a file or folder whose name is not valid UTF-8 is listed,
// shown with a U+FFFD for each stray byte and read, listed and deleted by
// its own bytes (the plug-in hands those on, see PtNameBytes.h); hidden
// entries (beginning with '.') and names that would not fit the contract's
// 259 units are left out, and links are never followed.
#ifndef FETCHORA_ENGINE_VOLUMESCAN_VOLUMESCAN_H
#define FETCHORA_ENGINE_VOLUMESCAN_VOLUMESCAN_H

#include <cstdint>
#include <string>
#include <vector>

namespace VolumeScan {

// One file or folder on a volume.
struct Entry {
  std::string name;      // the name's own bytes
  std::string path;      // absolute, the path's own bytes
  std::string shown;     // the name as shown, UTF-8
  std::string shownPath; // the path as shown, UTF-8
  int64_t modified = 0; // seconds since 1970
  uint64_t size = 0;
  int32_t itemType = 0; // 1 image, 2 audio, 4 video, 0 other
  bool folder = false;
};

// "100" to "999" followed by five or more letters, digits or '_' (cameras
// that name their folders beyond the eight DCF characters are listed too).
bool IsDcfFolderName(const std::string& name);
// The media kind of a file name by its extension.
int32_t MediaTypeOf(const std::string& name);

// Mount points strictly below one of the roots, from the text of
// /proc/self/mountinfo (its octal escapes undone), in the order listed.
std::vector<std::string> MountsBelow(const std::string& mountinfo, const std::vector<std::string>& roots);
// The whole text of an open /proc/self/mountinfo, read again from its start.
std::string ReadMountTable(int fd);
// /media/$USER and /run/media/$USER for the effective user.
std::vector<std::string> RemovableMediaRoots();

// The DCF folders of DCIM (any case) under root, in name order.
std::vector<Entry> DcfFolders(const std::string& root);
bool HoldsDcfFolder(const std::string& root);
// Regular files directly in folder, in name order.
std::vector<Entry> Files(const std::string& folder);
// Folders directly in folder, in name order.
std::vector<Entry> Folders(const std::string& folder);
// Every medium of a volume: the files of its DCF folders when it has any,
// else every file below root (at most eight levels deep).
std::vector<Entry> AllMedia(const std::string& root);

// An absolute path without empty, "." or ".." components (a trailing '/'
// is not allowed either, except for "/").
bool IsCleanAbsolutePath(const std::string& path);
bool IsDirectory(const std::string& path);

// A name as shown: valid UTF-8, with U+FFFD for each byte that is not part
// of a well-formed sequence.
std::string Shown(const std::string& name);
// UTF-8 and UTF-16 for the contract's texts; false for malformed input.
bool ToUtf16(const std::string& in, std::u16string& out);
bool ToUtf8(const char16_t* in, std::string& out);

} // namespace VolumeScan

#endif
