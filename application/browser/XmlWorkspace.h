//===- application/browser/XmlWorkspace.h - Workspaces kept in files ------===//
//
// XmlWorkspace is a workspace that lives in a ".workspace" file: UTF-8 XML
// with single-quoted attributes, one "workspace" element per window record
// (wrapped in "windowgroup" when there are several). It reads its records
// from the file, writes them back after every capture and can move its file
// to the Trash or delete it.
//
//   folders     0 the user's: "Workspaces" in the program's data folder
//               ($XDG_DATA_HOME/Tovik/Kelvra ZS5), made when missing; 1 the
//               extensions': "Tovik/Kelvra ZS5 Extensions/Workspaces" under
//               the first $XDG_DATA_DIRS entry that has it, read only.
//   file name   the name plus ".workspace", with ":" and "/" turned into
//               "-"; a name that still cannot be a file name of the folder
//               ("", ".", "..") gives an invalid file.
//   reading     at most 1 MiB of a file is read. Until a file is read the
//               workspace is Essentials under its own name, without a key;
//               attributes and columns that a file lacks keep Essentials'.
//               A "tab" before any "hub" of its column is skipped. Only a
//               file whose first record has a version above 200 loads.
//   writing     to a temporary file in the same folder, renamed over the
//               old one, so a failed write leaves the old file as it was.
//               Names, tab names, sort keys and header fields are written
//               with the five XML entities.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_XMLWORKSPACE_H
#define APPLICATION_BROWSER_XMLWORKSPACE_H

#include <cstdint>
#include <string>

#include "application/browser/BrowserWorkspace.h"

namespace KelvraUI {

class XmlWorkspace : public BrowserWorkspace {
public:
  /// The most of a file that Load reads.
  static constexpr size_t kMaxFileBytes = 1 << 20;

  /// A name ending ".workspace" (letter case aside) is the file name, the
  /// name less those 10 characters the workspace's name.
  explicit XmlWorkspace(const Tarvo::CString& name);
  ~XmlWorkspace() override;

  /// Both load the file from the user folder first when not loaded yet.
  bool ApplyToWindowGroup(SynchronizedWindowGroup* group, bool applyFilters,
                          bool usePreferenceBounds) override;
  bool Apply(BrowserDocument* document, bool applyFilters, bool usePreferenceBounds) override;
  /// Captures, then saves: the result of saving.
  bool Capture(BrowserDocument* document) override;
  /// The name, or the file name when the name is empty.
  Tarvo::CString GetDisplayName() const override;

  virtual bool IsLoaded() const;
  /// folder 0 the user's, 1 the extensions'.
  virtual bool Load(int32_t folder);
  virtual bool Save();
  /// Moves the file to the Trash.
  virtual bool Remove();
  virtual bool RemoveFile(bool toTrash);
  /// The file's path in the folder, made empty when create is set; empty
  /// when the folder is invalid or the file is missing and not made.
  virtual std::string GetFile(bool create, int32_t folder);
  virtual Tarvo::CString WriteXml();
  /// Replaces the records with those of the text; always true.
  virtual bool ParseXml(const Tarvo::CString& text);

  const Tarvo::CString& GetFileName() const { return fFileName; }
  bool IsMigrated() const { return fMigrated; }

private:
  struct Parser;

  WorkspaceSettings fParseRecord;
  bool fLoaded = false;
  Tarvo::CString fFileName;
  bool fMigrated = false;
};

/// The folder of that kind (0 user, 1 extensions); empty when it is
/// invalid. The user folder is made when missing.
std::string GetWorkspaceFolderPath(int32_t folder);
/// The file name of a workspace name: ".workspace" appended, ":" and "/"
/// turned into "-".
Tarvo::CString MakeWorkspaceFileName(const Tarvo::CString& name);
/// A file of that name (as a workspace name) is in the user folder.
bool WorkspaceFileExists(const Tarvo::CString& name);

} // namespace KelvraUI

#endif
