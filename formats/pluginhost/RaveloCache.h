//===- formats/pluginhost/RaveloCache.h - The plug-in cache file ----------===//
//
// The property lists of every file of the runtime's file list, kept
// between runs in one file ("PiPLCache2.0", native byte order): per file
// its 70-byte specification, a record length L and a record of
// property lists (N lists of K properties), "no list" (0, 0, -1, cell) or
// "too large" (-1, 0, -1, 0). Two sums of the files' dates, kept by the
// core between runs, say whether the folders changed.
//
// The file is written to a temporary name in its folder and renamed, so an
// interrupted write leaves the old cache whole. A restore that fails after
// a valid check clears the remembered sums, so the next shut-down rewrites
// the cache.
//
// Beside the cache the host keeps a crash journal (the plug-in file being
// loaded or called right now) and a skip list (files that crashed or
// failed while loading or starting), see PluginJournal.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PLUGINHOST_RAVELOCACHE_H
#define FORMATS_PLUGINHOST_RAVELOCACHE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Velmira {

class RaveloCache {
public:
  static constexpr uint32_t kRecordBuffer = 40960;

  static bool CheckCacheValid(const std::string& path, int32_t createSum, int32_t modSum);
  static bool RestoreQZFileList(const std::string& path);
  /// The restore over the cache's bytes (the marker included).
  static bool RestoreQZFileList(std::string_view bytes);
  static void CacheQZFileList(const std::string& path, int32_t& createSum, int32_t& modSum);
  /// The two date sums of the runtime's file list.
  static void ComputeSums(int32_t& createSum, int32_t& modSum);

  static int32_t fCreateDateCheck;
  static int32_t fModDateCheck;
};

/// One plug-in file as the journal and the skip list name it.
struct PluginFileIdentity {
  std::string path;
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modSeconds = 0;
  int64_t modNanoseconds = 0;

  bool operator==(const PluginFileIdentity&) const = default;
  /// The file as it is now; false when it cannot be examined.
  static bool Of(const std::string& path, PluginFileIdentity& out);
};

/// The crash journal and the skip list, files beside the plug-in cache.
class PluginJournal {
public:
  /// Parses a journal or skip list; lines that do not parse are left out.
  static std::vector<PluginFileIdentity> Parse(std::string_view bytes);
  static std::string Format(const std::vector<PluginFileIdentity>& entries);

  /// Uses the files beside cachePath; moves a journal left by a crash into
  /// the skip list.
  void Open(const std::string& cachePath);
  void Close();
  bool IsOpen() const { return !fJournalPath.empty(); }

  /// A call of the plug-in file begins (notification 6) or ends (7).
  void Enter(const std::string& path);
  void Leave(const std::string& path, bool failed);
  /// Whether the file is in the skip list and unchanged since.
  bool ShouldSkip(const std::string& path) const;

  const std::vector<PluginFileIdentity>& SkipList() const { return fSkip; }
  std::string JournalPath() const { return fJournalPath; }
  std::string SkipListPath() const { return fSkipPath; }

private:
  void WriteJournal();
  void WriteSkipList();
  void AddToSkipList(const PluginFileIdentity& id);

  std::string fJournalPath, fSkipPath;
  std::vector<PluginFileIdentity> fInside;
  std::vector<PluginFileIdentity> fSkip;
};

/// Writes data to a temporary file in the folder of path and renames it
/// over path; false on failure (path unchanged).
bool ReplaceFileAtomically(const std::string& path, std::string_view data);

} // namespace Velmira

#endif
