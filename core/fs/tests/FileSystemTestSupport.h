//===- core/fs/tests/FileSystemTestSupport.h -------------------===//
//
// A private folder for each test, HOME and the XDG folders pointed into
// one private folder for the whole run before anything fills the
// well-known location table, and the children a folder element lists.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_FS_TESTS_FILESYSTEMTESTSUPPORT_H
#define CORE_EXTENSIONS_FS_TESTS_FILESYSTEMTESTSUPPORT_H

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/extensions/ExtensionTypes.h"
#include "framework/text/CString.h"

namespace KelvraCore::testing {

inline Tarvo::CString C(const std::string& text) { return Tarvo::CString::FromUTF8(text); }
inline std::string S(const Tarvo::CString& text) { return text.UTF8String(); }

/// The run's home folder, made once.
const std::string& TestHome();

/// A fresh folder under base (the build tree when empty), removed again.
class TempFolder {
public:
  explicit TempFolder(const std::string& base = "");
  ~TempFolder() { std::filesystem::remove_all(fPath); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return fPath; }
  std::string Make(const std::string& name) const {
    std::filesystem::create_directories(fPath + "/" + name);
    return fPath + "/" + name;
  }
  std::string Touch(const std::string& name) const {
    std::ofstream(fPath + "/" + name) << "x";
    return fPath + "/" + name;
  }

private:
  std::string fPath;
};

/// The children of the folder element's Children infoset, by URI, with
/// their elements: what the element lists, its nodes made as a started
/// core makes them.
std::vector<std::pair<Tarvo::CString, CacheElementRef>> ListedChildren(const CacheElementRef& folder);
/// A good child list made obsolete, as the cache does when the folder
/// changes: the next listing lists the folder again (a good list takes no
/// more children).
void MarkChildrenObsolete(const CacheElementRef& folder);

} // namespace KelvraCore::testing

#endif
