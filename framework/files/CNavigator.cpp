//===- framework/files/CNavigator.cpp - File dialogs ----------------------===//
#include "framework/files/CNavigator.h"

#include "framework/runtime/CProcess.h"
#include "framework/runtime/CReporter.h"
#include "framework/support/CException.h"
#include "platform/nav/PlatNav.h"

namespace Tarvo {

namespace {

/// The entry-side code of an extension text (case kept, zero-padded; 0 when
/// empty or longer than four characters), as CVolEntry::GetExtension makes.
uint32_t EntryExtension(const std::string& extension) {
  const CString text = CString::FromUTF8(extension);
  // One byte is kept per character, so the limit of four also keeps the shift below from going
  // under 0.
  if (text.Count() == 0 || text.Count() > 4)
    return 0;
  uint32_t code = 0;
  for (unsigned long i = 0; i < text.Count(); ++i) {
    const unsigned long c = text.CharacterAt(i);
    // The first character lands in the high byte: "txt" gives 0x74787400. A character outside 0x20
    // to 0x7E leaves its byte at 0 but still takes up its place.
    code |= (c >= 0x20 && c <= 0x7E ? uint32_t(c) : 0u) << (24 - 8 * i);
  }
  return code;
}

} // namespace

CNavigator::CNavigator(CExecutable* owner, CFlags<unsigned long> flags, unsigned long preferenceKey)
    : fOwner(owner), fFlags(flags), fPreferenceKey(preferenceKey) {
  fTypes.reserve(16);
  // There may be no process yet, and the base CProcess answers an empty name; in both cases
  // fClient stays unset.
  if (CProcess* process = CProcess::Get()) {
    CString name;
    process->GetProcessName(name);
    name.ConvertZString();
    if (!name.IsEmpty())
      fClient = name;
  }
}

CNavigator::~CNavigator() = default;

void CNavigator::Store(std::optional<CString>& slot, const CString& text) {
  CString localised(text);
  localised.ConvertZString();
  if (localised.IsEmpty())
    slot.reset();
  else
    slot = localised;
}

std::vector<uint8_t> CNavigator::MakeTypeList() const {
  std::vector<uint32_t> codes;
  for (const CFileType& t : fTypes)
    codes.insert(codes.end(), t.Types().begin(), t.Types().end());
  std::vector<uint8_t> list;
  auto put32 = [&list](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
      list.push_back(uint8_t(v >> s));
  };
  // Numbers are written high byte first. Two codes give an 8-byte header ending in 00 02 and then
  // 8 bytes of codes, 16 in all.
  put32(CFileType::kAnyType);
  list.push_back(0);
  list.push_back(0);
  list.push_back(uint8_t(codes.size() >> 8));
  list.push_back(uint8_t(codes.size()));
  for (uint32_t c : codes)
    put32(c);
  return list;
}

bool CNavigator::MatchesTypes(const plat::nav::Item& item) const {
  std::vector<uint32_t> codes;
  for (const std::string& e : item.extensions)
    codes.push_back(EntryExtension(e));
  // The inner loop below needs at least one code, or an item without extensions would never have
  // its type and creator tried. Code 0 matches no extension, so it adds no false match.
  if (codes.empty())
    codes.push_back(0);
  for (const CFileType& t : fTypes)
    for (uint32_t code : codes)
      if (t.Matches(item.type, item.creator, code))
        return true;
  return false;
}

bool CNavigator::FilterProc(const plat::nav::Item& item, void* self) {
  // A static function has no object of its own, so the navigator arrives as self. Without one,
  // nothing can decide and the item shows.
  if (self == nullptr)
    return true;
  bool show = true;
  if (!ErrorBoundary([&] { show = static_cast<CNavigator*>(self)->NavFilter(item); }))
    show = true;
  return show;
}

bool COpenFile::NavFilter(const plat::nav::Item& item) {
  // Folders pass before the type test, since hiding them would cut the user off from the files
  // inside. For files, the type test, ShowFile and the show routine follow in that order, and the
  // first refusal ends the chain.
  if (item.folder)
    return true;
  if (!MatchesTypes(item))
    return false;
  const CFile file(CString::FromUTF8(item.path));
  if (!ShowFile(file))
    return false;
  return fShowFile == nullptr || fShowFile(file, fShowData);
}

bool COpenFile::SelectFile(CFile& file) {
  std::string path;
  if (!RunDialog(plat::nav::kGetFile, CString(), plat::nav::kNavUserActionOpen, path, nullptr))
    return false;
  // A path that cannot be made into a CFile is answered with false, just like a cancelled dialog.
  try {
    file = CFile(CString::FromUTF8(path));
  } catch (...) {
    return false;
  }
  return true;
}

bool CSaveFile::SaveFile(const CFileType&, CDirectory& folder, CString& name, bool& replacing) {
  replacing = false;
  std::string path;
  bool replace = false;
  if (!RunDialog(plat::nav::kPutFile, name, plat::nav::kNavUserActionSaveAs, path, &replace))
    return false;
  // The path is split at its last slash: "/docs/a.txt" gives "/docs" and "a.txt". For "/a.txt" the
  // slash is at 0 and the part before it is empty, so the root is named outright.
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos)
    return false;
  folder = CDirectory(CString::FromUTF8(slash == 0 ? "/" : path.substr(0, slash)));
  name = CString::FromUTF8(path.substr(slash + 1));
  replacing = replace;
  return true;
}

bool CChooseFolder::NavFilter(const plat::nav::Item& item) {
  // Files pass untested, because the callbacks here judge folders only.
  if (!item.folder)
    return true;
  const CDirectory dir(CString::FromUTF8(item.path));
  if (!ShowFolder(dir))
    return false;
  return fShowFolder == nullptr || fShowFolder(dir, fShowData);
}

bool CChooseFolder::ChooseFolder(CDirectory& folder) {
  std::string path;
  if (!RunDialog(plat::nav::kChooseFolder, CString(), plat::nav::kNavUserActionChoose, path,
                 nullptr))
    return false;
  // Unlike COpenFile::SelectFile, nothing is caught here, so a failure to build the directory
  // reaches the caller.
  folder = CDirectory(CString::FromUTF8(path));
  return true;
}

} // namespace Tarvo
