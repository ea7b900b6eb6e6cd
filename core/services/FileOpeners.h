//===- core/services/FileOpeners.h - Applications that open files ---------===//
//
// Which application opens a file, and which applications can open files of
// an extension. An Opener describes one application: on this system the
// desktop entry that starts it (plat::app), whose path stands for the
// application. The answers combine the user's own associations (set by
// the preferences dialog), the suite's applications with a built-in table
// of the extensions they open, and the desktop's associations.
//
// Records are owned by process-wide caches (the suite application list
// and the path cache) and live until DisposeOpeners; lists hand out
// borrowed pointers. Lists from GetOpenersForExtension belong to the
// extension-list cache, lists from MergeOpenerLists and
// IntersectOpenerLists to the caller.
//
// Everything here runs on the main thread; the caches take no lock.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_FILEOPENERS_H
#define CORE_SERVICES_FILEOPENERS_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/text/CString.h"

namespace KelvraCore {

/// One application that can open documents. Copyable; a copy shares the
/// icon.
class Opener {
public:
  Opener() = default;

  /// Sets name, path and creator; the suite flag follows from the creator.
  void Set(const Tarvo::CString& name, const Tarvo::CString& path, uint32_t creator);

  uint32_t GetCreator() const { return fCreator; }
  const Tarvo::CString& GetName() const { return fName; }
  const Tarvo::CString& GetPath() const { return fPath; }
  bool HasPath() const { return fPath.Bytes() != 0; }
  bool IsSuiteApplication() const { return fSuite; }

  /// Computed once from the path, then kept.
  const Tarvo::CString& GetDisplayName();
  /// The version text (" " when the application has none); computed once
  /// together with the classic flag.
  const Tarvo::CString& GetVersion();
  bool IsClassic();

  /// The icon the user interface keeps with the record.
  const std::shared_ptr<void>& GetIcon() const { return fIcon; }
  void SetIcon(std::shared_ptr<void> icon) { fIcon = std::move(icon); }

  /// Both have paths, equal creators and paths equal but for ASCII case.
  static bool IsSameApplication(const Opener& a, const Opener& b);
  /// a's display name sorts before b's (byte order).
  static bool LessByDisplayName(Opener* a, Opener* b);

  /// Starts the application with the documents; false when the record has
  /// no path or the application did not start. An empty list starts the
  /// application alone.
  bool OpenDocuments(const std::vector<Tarvo::CString>& paths) const;
  bool OpenDocument(const Tarvo::CString& path) const;

private:
  void ComputeVersion();

  uint32_t fCreator = 0;
  Tarvo::CString fName;
  Tarvo::CString fPath;
  std::shared_ptr<void> fIcon;
  bool fClassic = false;
  Tarvo::CString fDisplayName;
  Tarvo::CString fVersion;
  bool fSuite = false;
  bool fVersionKnown = false;
};

using OpenerList = std::vector<Opener*>;

/// Number of entries of the suite application list (positions 1 to 22).
constexpr int kSuiteApplicationCount = 22;

// Finding records -----------------------------------------------------------

/// The record of the application at path (cached), or null.
Opener* GetOpenerForPath(const Tarvo::CString& path);
/// The application that opens the file at path, or null.
Opener* GetDefaultOpenerForFile(const Tarvo::CString& path);
/// The desktop's default application for files of the extension, or null.
Opener* GetSystemOpenerForExtension(const Tarvo::CString& extension);
/// The applications for the extension. Without a list: the cached list
/// (built on first use). With a list: adds to it (unless a cached list of
/// the extension exists, which is returned instead).
OpenerList* GetOpenersForExtension(const Tarvo::CString& extension, OpenerList* list = nullptr);
/// The suite application (positions 2 to 22) of the id, ASCII case
/// ignored, or null.
Opener* FindKnownOpener(const Tarvo::CString& id);
/// The suite application at position 1 to 22, or null when it is not
/// installed or the position is outside.
Opener* GetSuiteApplication(int position);
/// The display name of the first suite application whose id begins text.
Tarvo::CString SuiteApplicationDisplayName(const Tarvo::CString& text);

// The user's associations ---------------------------------------------------

Opener* FindAssociatedOpener(const Tarvo::CString& extension);
/// Associates each blank-separated extension with the record; null
/// removes their associations.
void SetOpenerAssociation(const Tarvo::CString& extensions, Opener* opener);
/// Forgets every association and the cached defaults of extensions.
void ClearOpenerAssociations();

// Lists ---------------------------------------------------------------------

/// Appends the record unless it is missing, has no path, is excluded or
/// the same application is listed already.
void AddUniqueOpener(OpenerList* list, Opener* opener);
std::unique_ptr<OpenerList> MergeOpenerLists(const OpenerList* a, const OpenerList* b);
/// The records of a that are also in b; null when either is missing.
std::unique_ptr<OpenerList> IntersectOpenerLists(const OpenerList* a, const OpenerList* b);

/// Frees every cache and record (at exit).
void DisposeOpeners();

// Applications ----------------------------------------------------------------

/// The path of the suite application of a creator code, or "".
Tarvo::CString FindApplicationPath(uint32_t creator);
Tarvo::CString GetApplicationDisplayName(const Tarvo::CString& path);
/// The version text (" " when none) and whether it is a Classic program.
void GetApplicationVersion(const Tarvo::CString& path, Tarvo::CString& version, bool& classic);

/// Opens the item in its default application (an application is started);
/// true when the program started.
bool LaunchItem(const Tarvo::CString& path);
/// Starts the application with the documents; true when it started.
bool OpenWithApplication(const Tarvo::CString& applicationPath,
                         const std::vector<Tarvo::CString>& documents);

// For the node object ---------------------------------------------------------

/// The list a node offers for its item: the extension's applications of
/// the item's file name, then its default application.
void CollectOpenersForItem(const Tarvo::CString& fileName, const Tarvo::CString& itemPath,
                           OpenerList& list);

} // namespace KelvraCore

#endif // CORE_SERVICES_FILEOPENERS_H
