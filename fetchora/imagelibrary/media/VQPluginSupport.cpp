// Plug-in support library: loading the adapter module and finding its entries.
#include "fetchora/imagelibrary/media/VQPluginSupport.h"

#include <mutex>

#include "fetchora/ptplatform/public/includes/PtBundle.h"
#include "fetchora/shellbase/PtModuleFiles.h"

namespace {

// The module file, from the shell's bundle-name table.
QString ModuleFile() {
  return PtModuleFileForBundle(QString::fromLatin1(VQPluginSupport::kBundleName));
}

// Guards the three variables below; entry() and setModulePath() both take it, so concurrent first
// callers load the module once.
std::mutex gLock;
// Set by the first attempt even when it fails, so a missing module is not looked for again until
// setModulePath() clears it.
bool gTried = false;
PtBundle* gBundle = nullptr;
QString gModulePath;

const unsigned short* Utf16(const QString& text) {
  // The pointer borrows the string's own buffer, so the string must outlive its use and stay
  // unmodified.
  return reinterpret_cast<const unsigned short*>(text.utf16());
}

} // namespace

const char VQPluginSupport::kBundleName[] = "../Frameworks/VQPluginSupport.framework";

void* VQPluginSupport::entry(const char* name) {
  std::lock_guard<std::mutex> lock(gLock);
  if (!gTried) {
    gTried = true;
    const QString path = gModulePath.isEmpty() ? ModuleFile() : gModulePath;
    gBundle = path.isEmpty() ? nullptr : PtLoadLibrary(Utf16(path));
  }
  if (gBundle == nullptr || name == nullptr)
    return nullptr;
  const QString entryName = QString::fromLatin1(name);
  return PtGetProcAddress(gBundle, Utf16(entryName));
}

VQADReader* VQPluginSupport::findReader(const QString& extension) {
  auto find = proc<VQADFindReaderProc>("VQPlugin_VQADFindReader");
  if (find == nullptr || extension.isEmpty())
    return nullptr;
  // Starts null so that an entry that leaves it untouched reads as no reader found.
  VQADReader* reader = nullptr;
  // The UTF-8 temporary lives only until this call returns. The lock is already released here,
  // since entry() holds it just for the lookup.
  find(extension.toUtf8().constData(), &reader);
  return reader;
}

void VQPluginSupport::setModulePath(const QString& path) {
  std::lock_guard<std::mutex> lock(gLock);
  // A loaded module stays loaded; only the bundle record goes.
  if (gBundle != nullptr)
    PtReleaseModuleRef(gBundle);
  gBundle = nullptr;
  // Makes the next entry() load again, from the new path.
  gTried = false;
  gModulePath = path;
}

bool VQASupportsExtension(const char* extension) {
  if (extension == nullptr || *extension == '\0')
    return false;
  return VQPluginSupport::findReader(QString::fromUtf8(extension)) != nullptr;
}
