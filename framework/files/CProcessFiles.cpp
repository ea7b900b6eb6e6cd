//===- framework/files/CProcessFiles.cpp ----------------------------------===//
//
// The process's files, preference data, language and services.
//
//===----------------------------------------------------------------------===//
#include "framework/runtime/CProcess.h"

#include <string>

#include "framework/files/CContainer.h"
#include "framework/files/CFilePort.h"
#include "framework/files/CVolEntry.h"
#include "framework/pixmaps/CPixBufPool.h"
#include "framework/runtime/CApplication.h"
#include "framework/runtime/CService.h"
#include "framework/runtime/CTask.h"
#include "framework/support/CException.h"
#include "framework/text/CString.h"
#include "framework/text/TextEncodings.h"
#include "platform/app/PlatBundle.h"
#include "platform/fs/PlatFS.h"

namespace Tarvo {

// Answers ---------------------------------------------------------------------------------

void CProcess::GetProcessName(CString& name) const { name = CString(); }

// Kinds without a case, 1 among them, take the general class. The names are string literals, so
// the returned pointer stays valid for the whole run.
const char* CProcess::GetWindowClassName(int kind) const {
  switch (kind) {
  case 2: return "Tarvo_ModalClass";
  case 3: return "Tarvo_FloatingClass";
  case 4: return "Tarvo_PopupClass";
  case 5: return "Tarvo_LayeredClass";
  case 6: return "Tarvo_MDIFrameClass";
  case 7: return "Tarvo_MDIChildClass";
  default: return "Tarvo_WindowClass";
  }
}

uint32_t CProcess::GetWindowSignature(int kind) const {
  // The kinds are not numbered as in GetWindowClassName: 4 gives the popup class there, but here 3
  // gives "Tpop" and 4 gives "Tcbx".
  switch (kind) {
  case 1: return plat::FourCharCode("Tmvw");
  case 2: return plat::FourCharCode("Tctl");
  case 3: return plat::FourCharCode("Tpop");
  case 4: return plat::FourCharCode("Tcbx");
  default: return plat::FourCharCode("Twin");
  }
}

bool CProcess::IsSelfLocalized() {
  // A negative value means the question has not been asked. The answer is then kept as 0 or 1, so
  // SelfLocalize is not called again after it has returned once.
  if (fSelfLocalized < 0)
    fSelfLocalized = SelfLocalize() ? 1 : 0;
  return fSelfLocalized == 1;
}

CString CProcess::GetLanguageCode() const { return GetDefaultLanguageCode(); }

// The language questions of TextEncodings.h that ask the running process.
CString GetProcessLanguageCode() {
  // With no process, the default code is used, which is also what CProcess::GetLanguageCode itself
  // returns.
  const CProcess* process = CProcess::Get();
  return process != nullptr ? process->GetLanguageCode() : GetDefaultLanguageCode();
}

// This calls the two-argument overload with the process's language, not itself.
long AdjustMinFontSize(long size) { return AdjustMinFontSize(size, GetProcessLanguageCode()); }

// Preference data --------------------------------------------------------------------------

void CProcess::GetPreferencesDirectory(CDirectory& dir) const {
  dir = CDirectory(kDirectoryPreferences);
}

bool CProcess::LoadPrefsData(const CString&, const CString&, const CString& name,
                             CMemoryContainer& data, bool) {
  // Set to true only after a read of at least one byte. A file that cannot be opened, a failed
  // read and an empty file therefore all end as false with data empty.
  bool loaded = false;
  try {
    CDirectory dir;
    GetPreferencesDirectory(dir);
    // The file takes the localised name itself, once, as a save does: a
    // name localised twice could be another file's.
    CFile file(dir, name, false);
    // The port is local to the try block, so its destructor closes the file on success and on
    // failure, before data is tidied below.
    CFilePort port(file, kFileRead, kDataFork, 0);
    const uint64_t length = port.GetLength();
    // A preference file is read whole into memory; anything larger than
    // the container can address is not preference data.
    if (length > 0xFFFFFFFFu)
      throw CSystemError(-108);
    // The length is set before the block's address is taken, so that the block has room for the
    // bytes read into it.
    data.SetLength(length);
    if (length != 0) {
      port.ReadAt(data.Block().Data(), static_cast<unsigned long>(length), 0);
      loaded = true;
    }
  } catch (...) {
    loaded = false;
  }
  // A read that failed midway leaves data at full length with partial content, so it is emptied.
  // The read position goes back to 0 in either case, ready for the caller to read from the start.
  if (!loaded)
    data.SetLength(0);
  data.SetReadPosition(0);
  return loaded;
}

bool CProcess::SavePrefsData(const CString&, const CString&, const CString& name,
                             CMemoryContainer& data, bool) {
  try {
    // Localising changes the string in place, so it is done on a copy. It is needed here because
    // the leaf name is worked out by hand, while LoadPrefsData leaves that step to CFile.
    CString key(name);
    key.ConvertZString();
    std::string leaf;
    if (!plat::fs::LeafFromName(key.UTF8String(), leaf))
      return false;
    CDirectory dir;
    GetPreferencesDirectory(dir);
    const std::string folder = dir.Path().UTF8String();
    // Without a folder path the save ends here, before anything is written.
    if (folder.empty())
      return false;
    const CMemoryBlock& bytes = data.Block();
    // Status 0 is success and becomes true; any other status becomes false. Exceptions also end as
    // false, so a caller learns of a failed save only from the result.
    return plat::fs::ReplaceFileContents(folder, leaf, bytes.Data(),
                                         static_cast<std::size_t>(data.GetLength())) == 0;
  } catch (...) {
    return false;
  }
}

// Objects made on first use ---------------------------------------------------------------

CTaskStack* CProcess::GetTaskStack() {
  // Made at the first request and kept in fTaskStack, so later calls answer the same object. If
  // MakeTaskStack throws, the field stays null and the next call tries again.
  if (fTaskStack == nullptr)
    fTaskStack = MakeTaskStack();
  return fTaskStack;
}

CPixBufPool* CProcess::GetPixBufPool() {
  if (fPixBufPool == nullptr)
    fPixBufPool = MakePixBufPool();
  return fPixBufPool;
}

// GetPixBufPool calls this only while fPixBufPool is null and stores the result there;
// DeletePixBufPool later disposes of it through that field.
CPixBufPool* CProcess::MakePixBufPool() { return new CPixBufPool(4, 4096); }

void CProcess::DeletePixBufPool() { deleteNULL(fPixBufPool); }

// Files and folders ------------------------------------------------------------------------

void CProcess::GetExecutableFile(CFile& file) const {
  const plat::app::BundleLayout& layout = plat::app::MainBundle();
  file = CFile(CString(layout.executableFile.c_str()));
}

// The executable doubles as the resources file, so a change to GetExecutableFile also changes this
// answer and the one from GetResourcesDirectory.
void CProcess::GetResourcesFile(CFile& file) const { GetExecutableFile(file); }

void CProcess::GetExecutableDirectory(CDirectory& dir) const {
  CFile file;
  GetExecutableFile(file);
  dir = CDirectory(file);
}

void CProcess::GetResourcesDirectory(CDirectory& dir) const {
  CFile file;
  GetResourcesFile(file);
  dir = CDirectory(file);
}

const plat::app::BundleLayout* CProcess::GetBundleRef() {
  // Only the address of the layout is kept. The process does not own it and must not delete it.
  if (fBundle == nullptr)
    fBundle = &plat::app::MainBundle();
  return fBundle;
}

// The application ----------------------------------------------------------------------------

void CApplication::GetExecutableDirectory(CDirectory& dir) const {
  const plat::app::BundleLayout& layout = plat::app::MainBundle();
  // The answer is built from the bundle's prefix rather than from the executable's path as in
  // CProcess, so it does not depend on GetExecutableFile.
  dir = CDirectory(CDirectory(CString(layout.prefix.c_str())), 1);
}

} // namespace Tarvo
