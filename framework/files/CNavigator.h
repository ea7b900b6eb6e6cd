//===- framework/files/CNavigator.h - Open, save and choose-folder dialogs ===//
//
// CNavigator holds what the three file dialogs share: texts, a default
// folder, the document kinds (CFileType copies) that decide which files
// show, flags (2 shows invisible items; 8 leaves out making a new folder in
// the choose-folder dialog; 0x10, packages as files, has no meaning on
// Linux) and the preference key. COpenFile, CSaveFile and CChooseFolder each
// run one application-modal dialog (plat::nav) and return the choice. Made
// on the stack by a command handler, run once, destroyed.
//
// The virtual callbacks (NavFilter, ShowFile, ShowFolder and the show
// routines) run inside an error boundary: a failure is reported and the
// item shows.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_FILES_CNAVIGATOR_H
#define FRAMEWORK_FILES_CNAVIGATOR_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/files/CFileType.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/CFlags.h"
#include "framework/text/CString.h"

namespace plat::nav {
struct Item;
struct Options;
} // namespace plat::nav

namespace Tarvo {

class CExecutable;

class CNavigator {
public:
  CNavigator(CExecutable* owner, CFlags<unsigned long> flags, unsigned long preferenceKey);
  virtual ~CNavigator();
  CNavigator(const CNavigator&) = delete;
  CNavigator& operator=(const CNavigator&) = delete;

  virtual void ClearTypes() { fTypes.clear(); }
  virtual void AddType(const CFileType& type) { fTypes.push_back(type); }
  virtual void ClearTitle() { fTitle.reset(); }
  virtual void ClearActionLabel() { fAction.reset(); }
  virtual void ClearCancelLabel() { fCancel.reset(); }
  virtual void ClearMessageString() { fMessage.reset(); }
  virtual void ClearClientName() { fClient.reset(); }
  /// Localised; an empty result clears the setting.
  virtual void SetTitle(const CString& text) { Store(fTitle, text); }
  virtual void SetActionLabel(const CString& text) { Store(fAction, text); }
  virtual void SetCancelLabel(const CString& text) { Store(fCancel, text); }
  virtual void SetMessageString(const CString& text) { Store(fMessage, text); }
  virtual void SetClientName(const CString& text) { Store(fClient, text); }
  virtual void ClearDefaultDirectory() { fDefaultDirectory.reset(); }
  virtual void SetDefaultDirectory(const CDirectory& dir) { fDefaultDirectory = dir; }
  /// The system's type-list layout: '****', 16-bit 0, 16-bit count, codes.
  virtual std::vector<uint8_t> MakeTypeList() const;
  virtual void NavEvent(long, void*) {}
  virtual bool NavPreview(void*) { return false; }
  /// Answers whether the item shows; the base shows everything.
  virtual bool NavFilter(const plat::nav::Item& item) { (void)item; return true; }
  /// Whether NavFilter may hide an item: without, the dialog lists the
  /// folder as the file system gives it, through no filter of ours.
  virtual bool Filters() const { return true; }

  const std::optional<CString>& Title() const { return fTitle; }
  const std::optional<CString>& ClientName() const { return fClient; }
  const std::vector<CFileType>& Types() const { return fTypes; }
  CFlags<unsigned long> Flags() const { return fFlags; }

  /// Tries a file's extension codes, type and creator against the types.
  bool MatchesTypes(const plat::nav::Item& item) const;

protected:
  /// Runs one dialog (the frame shared by the three): modal state on the
  /// desktop, the dialog, and the clean-up in the same order on every path.
  /// Answers the chosen path and, for the save dialog, replacing.
  bool RunDialog(int kind, const CString& saveName, uint32_t expectedAction, std::string& path,
                 bool* replacing);

private:
  static void Store(std::optional<CString>& slot, const CString& text);
  static bool FilterProc(const plat::nav::Item& item, void* self);

  CExecutable* fOwner;
  CFlags<unsigned long> fFlags;
  std::vector<CFileType> fTypes;
  unsigned long fPreferenceKey;
  std::optional<CString> fTitle, fAction, fCancel, fMessage, fClient;
  std::optional<CDirectory> fDefaultDirectory;
};

class COpenFile : public CNavigator {
public:
  using ShowFileProc = bool (*)(const CFile& file, void* userData);
  using CNavigator::CNavigator;

  bool NavFilter(const plat::nav::Item& item) override;
  virtual void SetShowFileProc(ShowFileProc proc, void* userData) {
    fShowFile = proc;
    fShowData = userData;
  }
  /// Runs the dialog: true and file set when the user opened one.
  virtual bool SelectFile(CFile& file);
  virtual bool ShowFile(const CFile&) { return true; }

private:
  ShowFileProc fShowFile = nullptr;
  void* fShowData = nullptr;
};

class CSaveFile : public CNavigator {
public:
  using CNavigator::CNavigator;
  /// The folder and name to save under; replacing is true only when the
  /// user confirmed replacing an existing file. The file is not made.
  virtual bool SaveFile(const CFileType& type, CDirectory& folder, CString& name, bool& replacing);
};

class CChooseFolder : public CNavigator {
public:
  using ShowFolderProc = bool (*)(const CDirectory& folder, void* userData);
  using CNavigator::CNavigator;

  bool NavFilter(const plat::nav::Item& item) override;
  virtual void SetShowFolderProc(ShowFolderProc proc, void* userData) {
    fShowFolder = proc;
    fShowData = userData;
  }
  virtual bool ChooseFolder(CDirectory& folder);
  /// A subclass that overrides it says so in Filters too.
  virtual bool ShowFolder(const CDirectory&) { return true; }
  bool Filters() const override { return fShowFolder != nullptr; }

private:
  ShowFolderProc fShowFolder = nullptr;
  void* fShowData = nullptr;
};

} // namespace Tarvo

#endif
