//===- application/shell/DisplayNameSet.h - Names that tell twins apart ---===//
//
// Menus and lists that show files or folders by name (Move To and Copy To,
// Open Recent, Reveal Recent, the favourites, the recent-folders pop-up)
// must tell apart items that share a name. A DisplayNameSet collects the
// items of one such menu or list and gives each its display name: the
// plain name when no other item shares it; otherwise its path, without the
// "/Volumes/" prefix of other volumes and, when longer than the set's
// maximum length, shortened to the first folder, the folders that tell it
// apart and the last segment, with "..." for the folders left out.
//
// A caller builds a fresh set for every build of its menu, adds all items,
// then asks for the display names: adding can lengthen the names of items
// added before. Names and paths compare byte by byte (case-sensitive).
//
// Main thread only; each set belongs to its one caller.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_DISPLAYNAMESET_H
#define APPLICATION_SHELL_DISPLAYNAMESET_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/text/CString.h"

namespace KelvraUI {

/// One item of a display-name set.
class DisplayNameEntry {
public:
  DisplayNameEntry() = default;
  DisplayNameEntry(const Tarvo::CString& name, const Tarvo::CString& path)
      : fName(name), fPath(path) {}

  const Tarvo::CString& GetName() const { return fName; }
  const Tarvo::CString& GetPath() const { return fPath; }
  /// Filled only in the copies FindEntryById answers.
  const Tarvo::CString& GetDisplayName() const { return fDisplayName; }
  const std::vector<int32_t>& GetIds() const { return fIds; }
  const std::vector<uint32_t>& GetShownSegments() const { return fShown; }

private:
  friend class DisplayNameSet;

  /// Splits the path and picks its first folder and last named segment;
  /// once only.
  void Complete();
  /// Adds index to the shown segments, kept ascending without duplicates.
  void Show(uint32_t index);
  void AddId(int32_t id);

  Tarvo::CString fName;
  Tarvo::CString fPath;
  Tarvo::CString fDisplayName;
  /// The path has at least three segments and its last one is not empty.
  bool fEndsNamed = false;
  bool fCompleted = false;
  std::vector<std::string> fSegments;
  std::vector<uint32_t> fShown;
  std::vector<int32_t> fIds;
};

/// The items of one menu or list with the names that tell them apart.
class DisplayNameSet {
public:
  /// maximumLength: the longest path, in characters, shown unshortened.
  explicit DisplayNameSet(int32_t maximumLength) : fMaximumLength(maximumLength) {}

  /// Adds an item: true when a new entry was stored, false when id joined
  /// an entry of the same name and path. Entries of the same name may
  /// gain shown segments.
  bool Add(DisplayNameEntry entry, int32_t id);
  /// The display name of the entry with that name and path; the path for
  /// one the set does not hold.
  Tarvo::CString GetDisplayName(const Tarvo::CString& name, const Tarvo::CString& path) const;
  /// The first entry (by name, then order of addition) holding id, with
  /// only its name, path and display name; an empty entry when none does.
  DisplayNameEntry FindEntryById(int32_t id) const;

  bool IsEmpty() const { return fEntries.empty(); }
  /// Every stored entry by name, then order of addition.
  std::vector<const DisplayNameEntry*> Entries() const;

private:
  static void TellApart(DisplayNameEntry& added, DisplayNameEntry& stored);

  int32_t fMaximumLength;
  std::multimap<std::string, DisplayNameEntry> fEntries;
};

/// The last piece of the path split at "/"; empty when there is none.
Tarvo::CString GetLastPathSegment(const Tarvo::CString& path);

} // namespace KelvraUI

#endif
