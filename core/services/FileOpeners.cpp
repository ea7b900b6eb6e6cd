//===- core/services/FileOpeners.cpp - Applications that open files -------===//

#include "core/services/FileOpeners.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "platform/app/PlatDesktop.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {

namespace {

// Finds the applications that can open a file and keeps their records in process-wide caches,
// handing out borrowed pointers. For one extension, GetOpenersForExtension takes the built-in
// table first and the desktop's associations second, with AddUniqueOpener dropping repeats.
// GetDefaultOpenerForFile asks the user's associations, then the type of the existing file, then
// the extension alone. Both reach their records through GetOpenerForPath or the suite array, which
// is built on first use. The caches hold pointers to records owned by other caches, so
// DisposeOpeners empties them together.
constexpr uint32_t FileOpenersFourCC(const char (&s)[5]) {
  // The first character goes into the top byte: "TKlv" gives 0x544B6C76. ReadTypeAndCreator builds
  // its words in the same order, so the two can be compared. The casts through uint8_t keep a
  // negative char from spreading its sign bits.
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

// The suite's applications. Position 1 is this program; the extension
// table relies on 2 (web-site editor), 3 (vector drawing), 4 (image
// editor), 5 and 6 (page layout), 7 (PDF application), 14 (web graphics)
// and 22 (the image editor's home edition). Each is found by its desktop
// ids, tried in order.
struct SuiteEntry {
  // Must be lower case, because FindKnownOpener and SuiteApplicationDisplayName compare it with
  // text that has been through Lower.
  const char* id;
  uint32_t creator;
  const char* displayName;
  std::vector<const char*> desktopIds;
};

// A row's index is its position minus 1, so moving a row changes what the extension table refers
// to. The number of rows must equal kSuiteApplicationCount: a missing row would leave a null id,
// which the id comparisons cannot take.
const SuiteEntry kSuite[kSuiteApplicationCount] = {
    {"kelvra", FileOpenersFourCC("TKlv"), "Tovik Kelvra", {"com.tovik.Kelvra.desktop"}},
    {"siteeditor", FileOpenersFourCC("TSed"), "Tovik Site Editor", {"com.tovik.SiteEditor.desktop"}},
    {"vector", FileOpenersFourCC("TVec"), "Tovik Vector", {"com.tovik.Vector.desktop"}},
    {"imageeditor", FileOpenersFourCC("TImg"), "Tovik Image Editor", {"com.tovik.ImageEditor.desktop"}},
    {"layout", FileOpenersFourCC("TLay"), "Tovik Page Layout", {"com.tovik.PageLayout.desktop"}},
    {"layoutclassic",
     FileOpenersFourCC("TLa2"),
     "Tovik Page Layout Classic",
     {"com.tovik.PageLayoutClassic.desktop"}},
    {"ombrel",
     FileOpenersFourCC("TOmb"),
     "Tovik Ombrel",
     {"com.tovik.Ombrel.Pro.desktop", "com.tovik.Ombrel.desktop", "com.tovik.Pallix.desktop"}},
    {"motion", FileOpenersFourCC("TMot"), "Tovik Motion", {"com.tovik.Motion.desktop"}},
    {"sound", FileOpenersFourCC("TSnd"), "Tovik Sound", {"com.tovik.Sound.desktop"}},
    {"videoeditor", FileOpenersFourCC("TVid"), "Tovik Video Editor", {"com.tovik.VideoEditor.desktop"}},
    {"encoder", FileOpenersFourCC("TEnc"), "Tovik Encoder", {"com.tovik.Encoder.desktop"}},
    {"fonts", FileOpenersFourCC("TFnt"), "Tovik Fonts", {"com.tovik.Fonts.desktop"}},
    {"publisher", FileOpenersFourCC("TPub"), "Tovik Publisher", {"com.tovik.Publisher.desktop"}},
    {"webgraphics", FileOpenersFourCC("TWeb"), "Tovik Web Graphics", {"com.tovik.WebGraphics.desktop"}},
    {"presenter", FileOpenersFourCC("TPre"), "Tovik Presenter", {"com.tovik.Presenter.desktop"}},
    {"flowcharts", FileOpenersFourCC("TFlo"), "Tovik Flowcharts", {"com.tovik.Flowcharts.desktop"}},
    {"composer", FileOpenersFourCC("TCmp"), "Tovik Composer", {"com.tovik.Composer.desktop"}},
    {"forms", FileOpenersFourCC("TFrm"), "Tovik Forms", {"com.tovik.Forms.desktop"}},
    {"catalogue", FileOpenersFourCC("TCat"), "Tovik Catalogue", {"com.tovik.Catalogue.desktop"}},
    {"animator", FileOpenersFourCC("TAni"), "Tovik Animator", {"com.tovik.Animator.desktop"}},
    {"devices", FileOpenersFourCC("TDev"), "Tovik Devices", {"com.tovik.Devices.desktop"}},
    {"imageeditorhome",
     FileOpenersFourCC("TImh"),
     "Tovik Image Editor Home",
     {"com.tovik.ImageEditorHome.desktop"}},
};

// One more creator code of the suite, and the image editor's droplets.
constexpr uint32_t kExtraSuiteCreator = FileOpenersFourCC("TSui");
// GetOpenerForPath makes no record for an item with one of these creators, and AddUniqueOpener
// keeps such a record out of a list.
constexpr uint32_t kExcludedCreators[] = {FileOpenersFourCC("TDr1"), FileOpenersFourCC("TDr2")};
// Tested only for items whose creator is zero.
constexpr uint32_t kControlPanelType = FileOpenersFourCC("APPC");

struct ExtensionRow {
  const char* extension;
  // Positions count from 1, and their order is the order in which the applications enter the list:
  // for "png", position 14 comes before 4, 22 and 3.
  std::vector<int> positions;
};

// These vectors are copied into the table's rows during static initialisation, so they must stay
// defined above it.
const std::vector<int> kRaw = {4, 22}, kBitmap = {4, 22, 3}, kVectorFirst = {3, 4, 22},
                       kEps = {3, 22, 4, 2, 7}, kVector = {3}, kPdfForms = {7},
                       kPdf = {7, 4, 22, 3}, kPng = {14, 4, 22, 3}, kWeb = {2}, kHdr = {4},
                       kLayout = {6, 5};

// Extensions are written in lower case without the dot, as RowOf compares them exactly with text
// already lowered. If an extension stood here twice, the first row would win.
const ExtensionRow kExtensionTable[] = {
    {"3fr", kRaw},      {"fn", kVectorFirst}, {"bmp", kBitmap},      {"bpdx", kPdfForms},
    {"crw", kRaw},      {"cr2", kRaw},        {"dib", kBitmap},      {"dcr", kRaw},
    {"dng", kRaw},      {"eps", kEps},        {"epsf", kVector},     {"erf", kRaw},
    {"fdf", kPdfForms}, {"flm", kRaw},        {"gif", kBitmap},      {"html", kWeb},
    {"htm", kWeb},      {"hdr", kHdr},        {"icb", kBitmap},      {"srvd", kLayout},
    {"srvt", kLayout},  {"j2c", kBitmap},     {"j2k", kBitmap},      {"jp2", kBitmap},
    {"jpc", kBitmap},   {"jpf", kBitmap},     {"jpe", kBitmap},      {"jpeg", kBitmap},
    {"jpg", kBitmap},   {"jpx", kBitmap},     {"kdc", kRaw},         {"mos", kRaw},
    {"mrw", kRaw},      {"nef", kRaw},        {"nrw", kRaw},         {"orf", kRaw},
    {"pcd", kRaw},      {"pct", kBitmap},     {"pcx", kBitmap},      {"pdf", kPdf},
    {"pdp", kRaw},      {"pdx", kPdfForms},   {"pef", kRaw},         {"pict", kBitmap},
    {"zk", kLayout},    {"zk7", kLayout},     {"png", kPng},         {"ps", kVector},
    {"vqd", kBitmap},   {"pxr", kBitmap},     {"qxt", kLayout},      {"raf", kRaw},
    {"raw", kRaw},      {"rmf", kPdfForms},   {"rwl", kRaw},         {"rw2", kRaw},
    {"site", kWeb},     {"sct", kRaw},        {"sr2", kRaw},         {"srf", kRaw},
    {"svg", kVector},   {"svgz", kVector},    {"rle", kVectorFirst}, {"tga", kBitmap},
    {"tif", kBitmap},   {"vda", kBitmap},     {"vst", kBitmap},      {"wbm", kRaw},
    {"wbmp", kRaw},     {"x3f", kRaw},        {"xdp", kPdfForms},    {"xfdf", kPdfForms},
};

std::string Lower(std::string s) {
  // Only the bytes A to Z change, so multi-byte UTF-8 sequences stay intact and the locale has no
  // influence.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Keys that differ only in ASCII case count as equal, so an association stored for "JPG" is found
// for "jpg".
struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return Lower(a) < Lower(b); }
};

template <typename T> using CaseMap = std::map<std::string, T, CaseLess>;

// The process-wide caches.
struct Caches {
  bool suiteBuilt = false;
  std::unique_ptr<Opener> suite[kSuiteApplicationCount]; // null: not installed
  CaseMap<Opener*> associations;
  // A list stays as first built until DisposeOpeners. Changing the user's associations does not
  // make it stale, because they play no part in building it.
  CaseMap<std::unique_ptr<OpenerList>> extensionLists;
  CaseMap<std::unique_ptr<Opener>> paths;
  // Holds only defaults that came from the desktop, never a user's association. Failed lookups are
  // not stored and are asked again.
  CaseMap<Opener*> extensionDefaults;
};

Caches& TheCaches() {
  // The object is never deleted, so no destructor empties the caches while the program's other
  // static objects are torn down; DisposeOpeners releases the contents instead.
  static Caches* caches = new Caches;
  return *caches;
}

bool IsExcluded(uint32_t creator) {
  return std::find(std::begin(kExcludedCreators), std::end(kExcludedCreators), creator) !=
         std::end(kExcludedCreators);
}

bool IsSuiteCreator(uint32_t creator) {
  if (creator == 0)
    return false;
  if (creator == kExtraSuiteCreator)
    return true;
  for (const SuiteEntry& e : kSuite)
    if (e.creator == creator)
      return true;
  return false;
}

void BuildSuiteApplications() {
  Caches& c = TheCaches();
  if (c.suiteBuilt)
    return;
  // The search runs once. An application installed afterwards is not noticed until DisposeOpeners
  // resets the flag.
  c.suiteBuilt = true;
  for (int i = 0; i < kSuiteApplicationCount; ++i) {
    const Tarvo::CString path = FindApplicationPath(kSuite[i].creator);
    // A missing application leaves its slot null and does not move the later ones, so positions
    // stay fixed.
    if (path.Bytes() == 0)
      continue;
    c.suite[i] = std::make_unique<Opener>();
    c.suite[i]->Set(Tarvo::CString::FromUTF8(kSuite[i].id), path, kSuite[i].creator);
  }
}

std::string ExtensionOf(const std::string& path) {
  // The directories are cut off first so that a dot in one of them does not count. "/a.b/readme"
  // gives "", "/x/Photo.JPG" gives "jpg", and a leaf such as ".profile" gives "profile".
  std::string_view leaf = path;
  if (std::size_t slash = leaf.rfind('/'); slash != std::string_view::npos)
    leaf.remove_prefix(slash + 1);
  const std::size_t dot = leaf.rfind('.');
  return dot == std::string_view::npos ? std::string() : Lower(std::string(leaf.substr(dot + 1)));
}

// The Finder type and creator of an item (zero when there are none).
void ReadTypeAndCreator(const std::string& path, uint32_t& type, uint32_t& creator) {
  // Cleared first, so an item that cannot be read reports zero for both.
  type = creator = 0;
  plat::fs::Ref ref;
  plat::fs::CatalogInfo info;
  if (plat::fs::MakeRef(path.c_str(), ref, nullptr) != 0 ||
      plat::fs::GetCatalogInfo(ref, plat::fs::kCatInfoFinderInfo, &info, nullptr, nullptr) != 0)
    return;
  // Joins four bytes with the first one highest: bytes 0 to 3 are the type, 4 to 7 the creator.
  // The bytes "APPC" at 0 thus equal kControlPanelType.
  auto word = [&](int at) {
    return (uint32_t(info.finderInfo[at]) << 24) | (uint32_t(info.finderInfo[at + 1]) << 16) |
           (uint32_t(info.finderInfo[at + 2]) << 8) | uint32_t(info.finderInfo[at + 3]);
  };
  type = word(0);
  creator = word(4);
}

// The desktop's default application for an extension, or "".
std::string DefaultApplicationForExtension(const std::string& extension) {
  // The first MIME type that has a default application decides; later types are not asked.
  for (const std::string& type : plat::app::MimeTypesOfExtension(extension))
    if (std::string app = plat::app::DefaultApplicationForMimeType(type); !app.empty())
      return app;
  return std::string();
}

void AddSystemOpenersForExtension(const std::string& extension, OpenerList* list) {
  if (extension.empty() || extension.find(' ') != std::string::npos)
    return;
  // An application registered for several of the types is met more than once here, and
  // GetOpenerForPath may return null; AddUniqueOpener ignores both cases.
  for (const std::string& type : plat::app::MimeTypesOfExtension(extension))
    for (const std::string& app : plat::app::ApplicationsForMimeType(type))
      AddUniqueOpener(list, GetOpenerForPath(Tarvo::CString::FromUTF8(app)));
}

const ExtensionRow* RowOf(const std::string& extension) {
  for (const ExtensionRow& row : kExtensionTable)
    if (extension == row.extension)
      return &row;
  return nullptr;
}

// Extensions that share one cached list, in the order they are looked up,
// and the one a new list is first filled from.
std::vector<const char*> EquivalentsOf(const std::string& e) {
  // Each answer names the other members of the group but not the extension itself, which the
  // caller has already looked up.
  if (e == "jpe")
    return {"jpg", "jpeg"};
  if (e == "jpg")
    return {"jpeg", "jpe"};
  if (e == "jpeg")
    return {"jpg", "jpe"};
  if (e == "htm")
    return {"html"};
  if (e == "html")
    return {"htm"};
  if (e == "tif")
    return {"tiff"};
  if (e == "tiff")
    return {"tif"};
  return {};
}

// The pairs point at each other, "jpg" to "jpeg" and back. This does not loop because
// GetOpenersForExtension asks only when it was given no list, and it passes one to its nested
// call.
const char* FillFrom(const std::string& e) {
  if (e == "jpg" || e == "jpe")
    return "jpeg";
  if (e == "jpeg")
    return "jpg";
  if (e == "tif")
    return "tiff";
  if (e == "tiff")
    return "tif";
  if (e == "html")
    return "htm";
  if (e == "htm")
    return "html";
  return nullptr;
}

} // namespace

// Opener ------------------------------------------------------------------------

void Opener::Set(const Tarvo::CString& name, const Tarvo::CString& path, uint32_t creator) {
  fName = name;
  fPath = path;
  fCreator = creator;
  fSuite = IsSuiteCreator(creator);
}

const Tarvo::CString& Opener::GetDisplayName() {
  // An empty name counts as not yet computed, so an application that yields none is asked again on
  // every call.
  if (fDisplayName.Bytes() == 0)
    fDisplayName = GetApplicationDisplayName(fPath);
  return fDisplayName;
}

void Opener::ComputeVersion() {
  // Version and Classic flag come from one call, so one flag covers both, whichever getter is used
  // first.
  if (!fVersionKnown) {
    GetApplicationVersion(fPath, fVersion, fClassic);
    fVersionKnown = true;
  }
}

const Tarvo::CString& Opener::GetVersion() {
  ComputeVersion();
  return fVersion;
}

bool Opener::IsClassic() {
  ComputeVersion();
  return fClassic;
}

bool Opener::IsSameApplication(const Opener& a, const Opener& b) {
  // A record without a path equals nothing, not even itself.
  return a.HasPath() && b.HasPath() && a.fCreator == b.fCreator &&
         a.fPath.CompareASCII(b.fPath, false) == 0;
}

bool Opener::LessByDisplayName(Opener* a, Opener* b) {
  // Comparing may compute and store the display names, which is why the records are not const. In
  // byte order "Zoom" sorts before "apple".
  return a->GetDisplayName().UTF8String() < b->GetDisplayName().UTF8String();
}

bool Opener::OpenDocuments(const std::vector<Tarvo::CString>& paths) const {
  if (!HasPath())
    return false;
  try {
    return OpenWithApplication(fPath, paths);
  } catch (...) {
    // Any exception becomes false, so callers have a single way of failure to handle.
    return false;
  }
}

bool Opener::OpenDocument(const Tarvo::CString& path) const {
  return OpenDocuments(std::vector<Tarvo::CString>{path});
}

// Finding records -----------------------------------------------------------------

Opener* GetOpenerForPath(const Tarvo::CString& path) {
  // The suite comes first so that an installed suite application is represented by its suite
  // record and does not get a second one in the path cache. IntersectOpenerLists compares pointers
  // and relies on this.
  BuildSuiteApplications();
  Caches& c = TheCaches();
  const std::string p = path.UTF8String();
  if (p.empty())
    return nullptr;
  for (auto& s : c.suite)
    if (s && s->GetPath().UTF8String() == p)
      return s.get();
  if (auto it = c.paths.find(p); it != c.paths.end())
    return it->second.get();

  // Desktop entries carry no creator code; other items may keep one in
  // their Finder information.
  uint32_t type = 0, creator = 0;
  ReadTypeAndCreator(p, type, creator);
  // Refusals return before anything is cached, so a refused path is examined again at the next
  // call.
  if (IsExcluded(creator) || (creator == 0 && type == kControlPanelType))
    return nullptr;
  // An application inside another application's bundle is never offered.
  int apps = 0;
  // Counts the path segments ending in ".app": "/Apps/Tool.app/Contents/Helper.app" has two and is
  // refused, "/Apps/Tool.app" has one and passes. After the last segment, start becomes p.size() +
  // 1, which ends the loop.
  for (std::size_t start = 0; start <= p.size();) {
    std::size_t slash = p.find('/', start);
    if (slash == std::string::npos)
      slash = p.size();
    const std::string segment = Lower(p.substr(start, slash - start));
    if (segment.size() >= 4 && segment.compare(segment.size() - 4, 4, ".app") == 0)
      ++apps;
    start = slash + 1;
  }
  if (apps > 1)
    return nullptr;
  auto record = std::make_unique<Opener>();
  record->Set(Tarvo::CString(), path, creator);
  // The plain pointer is taken before the move empties record; it stays valid because the map then
  // owns the same object.
  Opener* out = record.get();
  c.paths[p] = std::move(record);
  return out;
}

Opener* GetDefaultOpenerForFile(const Tarvo::CString& path) {
  Caches& c = TheCaches();
  const std::string p = path.UTF8String();
  const std::string extension = ExtensionOf(p);
  // A file without an extension finds nothing here, as SetOpenerAssociation never stores an empty
  // key.
  if (Opener* chosen = FindAssociatedOpener(Tarvo::CString::FromUTF8(extension)))
    return chosen;
  struct stat st;
  if (!p.empty() && ::stat(p.c_str(), &st) == 0) {
    const std::string app = plat::app::DefaultApplicationForMimeType(plat::app::MimeTypeOfFile(p));
    // Once the file's type has a default application the search ends, even if GetOpenerForPath
    // refuses it and null is returned. The extension is used only when the file does not exist or
    // its type has no default.
    if (!app.empty())
      return GetOpenerForPath(Tarvo::CString::FromUTF8(app));
  }
  if (!extension.empty())
    if (auto it = c.extensionDefaults.find(extension); it != c.extensionDefaults.end())
      return it->second;
  const std::string app = DefaultApplicationForExtension(extension);
  if (app.empty())
    return nullptr;
  Opener* record = GetOpenerForPath(Tarvo::CString::FromUTF8(app));
  if (record != nullptr && !extension.empty())
    c.extensionDefaults[extension] = record;
  return record;
}

Opener* GetSystemOpenerForExtension(const Tarvo::CString& extension) {
  Caches& c = TheCaches();
  const std::string e = Lower(extension.UTF8String());
  // Uses defaults that GetDefaultOpenerForFile has stored but adds none itself. The user's
  // associations are not consulted.
  if (auto it = c.extensionDefaults.find(e); it != c.extensionDefaults.end())
    return it->second;
  const std::string app = DefaultApplicationForExtension(e);
  return app.empty() ? nullptr : GetOpenerForPath(Tarvo::CString::FromUTF8(app));
}

OpenerList* GetOpenersForExtension(const Tarvo::CString& extension, OpenerList* list) {
  Caches& c = TheCaches();
  const std::string e = Lower(extension.UTF8String());
  // A cached list answers even when the caller passed its own, which then stays unchanged; the
  // caller has to use the returned pointer.
  if (auto it = c.extensionLists.find(e); it != c.extensionLists.end())
    return it->second.get();
  for (const char* other : EquivalentsOf(e))
    if (auto it = c.extensionLists.find(other); it != c.extensionLists.end())
      return it->second.get();
  std::unique_ptr<OpenerList> made;
  OpenerList* out = list;
  if (out == nullptr) {
    made = std::make_unique<OpenerList>();
    out = made.get();
    // The result can be ignored: the lookups above found no cached list in the group, so the
    // nested call must add to out. For "tif" this brings the desktop's applications for "tiff"
    // first, then positions 4, 22 and 3 from the "tif" row, then the desktop's for "tif".
    if (const char* from = FillFrom(e))
      GetOpenersForExtension(Tarvo::CString::FromUTF8(from), out);
  }
  if (const ExtensionRow* row = RowOf(e)) {
    BuildSuiteApplications();
    // An application that is not installed comes back null and is skipped by AddUniqueOpener.
    for (int position : row->positions)
      AddUniqueOpener(out, GetSuiteApplication(position));
  }
  AddSystemOpenersForExtension(e, out);
  // Only a list made here is cached; a caller's list remains the caller's. Moving the owner does
  // not move the list, so out stays valid.
  if (made)
    c.extensionLists[e] = std::move(made);
  return out;
}

Opener* FindKnownOpener(const Tarvo::CString& id) {
  BuildSuiteApplications();
  const std::string wanted = Lower(id.UTF8String());
  // Starts at index 1 to leave out this program itself. A known id whose application is not
  // installed also gives null.
  for (int i = 1; i < kSuiteApplicationCount; ++i)
    if (wanted == kSuite[i].id)
      return TheCaches().suite[i].get();
  return nullptr;
}

Opener* GetSuiteApplication(int position) {
  if (position < 1 || position > kSuiteApplicationCount)
    return nullptr;
  BuildSuiteApplications();
  // Position 1 is slot 0, so position 4 reads suite[3].
  return TheCaches().suite[position - 1].get();
}

Tarvo::CString SuiteApplicationDisplayName(const Tarvo::CString& text) {
  const std::string t = Lower(text.UTF8String());
  for (const SuiteEntry& e : kSuite)
    if (t.compare(0, std::strlen(e.id), e.id) == 0)
      return Tarvo::CString::FromUTF8(e.displayName);
  return Tarvo::CString();
}

// Associations ---------------------------------------------------------------------

Opener* FindAssociatedOpener(const Tarvo::CString& extension) {
  Caches& c = TheCaches();
  // Uses find because the index operator would insert a null entry for every extension asked
  // about.
  auto it = c.associations.find(extension.UTF8String());
  return it == c.associations.end() ? nullptr : it->second;
}

void SetOpenerAssociation(const Tarvo::CString& extensions, Opener* opener) {
  Caches& c = TheCaches();
  const std::string text = extensions.UTF8String();
  // With "jpg  png" the doubled blank yields an empty piece, which is skipped, and two
  // associations are set. The record is only borrowed, so it must outlive its entries here.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t blank = text.find(' ', start);
    if (blank == std::string::npos)
      blank = text.size();
    const std::string e = text.substr(start, blank - start);
    if (!e.empty()) {
      if (opener != nullptr)
        c.associations[e] = opener;
      else
        c.associations.erase(e);
    }
    start = blank + 1;
  }
}

void ClearOpenerAssociations() {
  TheCaches().associations.clear();
  // The defaults are dropped too, so the next lookup asks the desktop afresh; the extension lists
  // are kept.
  TheCaches().extensionDefaults.clear();
}

// Lists -------------------------------------------------------------------------------

void AddUniqueOpener(OpenerList* list, Opener* opener) {
  // Null is accepted so that callers can pass on the result of a lookup without testing it.
  if (list == nullptr || opener == nullptr || !opener->HasPath() ||
      IsExcluded(opener->GetCreator()))
    return;
  for (Opener* listed : *list)
    if (Opener::IsSameApplication(*listed, *opener))
      return;
  list->push_back(opener);
}

std::unique_ptr<OpenerList> MergeOpenerLists(const OpenerList* a, const OpenerList* b) {
  auto out = std::make_unique<OpenerList>();
  // The records of a are copied unfiltered and keep their order; only those of b pass the checks.
  // With both lists null the result is an empty list, not null.
  if (a != nullptr)
    *out = *a;
  if (b != nullptr)
    for (Opener* o : *b)
      AddUniqueOpener(out.get(), o);
  return out;
}

std::unique_ptr<OpenerList> IntersectOpenerLists(const OpenerList* a, const OpenerList* b) {
  if (a == nullptr || b == nullptr)
    return nullptr;
  auto out = std::make_unique<OpenerList>();
  // Records are matched by address, so both lists should hold records from the caches. The order
  // is that of a.
  for (Opener* o : *a)
    if (std::find(b->begin(), b->end(), o) != b->end())
      out->push_back(o);
  return out;
}

void DisposeOpeners() {
  Caches& c = TheCaches();
  // From here on every borrowed record or list is invalid. The order of the steps is free, since
  // clearing a map of borrowed pointers reads none of the records.
  c.extensionLists.clear();
  for (auto& s : c.suite)
    s.reset();
  // Lets a later lookup build the suite again.
  c.suiteBuilt = false;
  c.paths.clear();
  c.extensionDefaults.clear();
  c.associations.clear();
}

// Applications ------------------------------------------------------------------------

Tarvo::CString FindApplicationPath(uint32_t creator) {
  for (const SuiteEntry& e : kSuite) {
    if (e.creator != creator)
      continue;
    // The first id with a desktop entry wins: for "TOmb" the Pro entry is preferred to the two
    // after it.
    for (const char* id : e.desktopIds)
      if (std::string path = plat::app::FindDesktopEntry(id); !path.empty())
        return Tarvo::CString::FromUTF8(path);
    // Creator codes are unique in kSuite, so no later row can match.
    break;
  }
  return Tarvo::CString();
}

Tarvo::CString GetApplicationDisplayName(const Tarvo::CString& path) {
  std::string name = plat::app::ApplicationDisplayName(path.UTF8String());
  // Turns "Tool.app" into "Tool"; the test respects case.
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".app") == 0)
    name.resize(name.size() - 4);
  return Tarvo::CString::FromUTF8(name);
}

void GetApplicationVersion(const Tarvo::CString& path, Tarvo::CString& version, bool& classic) {
  // Desktop applications carry no version the program can read, and none
  // is a Classic program; an item that cannot be found keeps the flag.
  struct stat st;
  const std::string p = path.UTF8String();
  classic = p.empty() || ::stat(p.c_str(), &st) != 0;
  version = Tarvo::CString::FromUTF8(" ");
}

bool LaunchItem(const Tarvo::CString& path) { return plat::app::OpenItem(path.UTF8String()); }

bool OpenWithApplication(const Tarvo::CString& applicationPath,
                         const std::vector<Tarvo::CString>& documents) {
  std::vector<std::string> docs;
  // Empty paths are left out. If none remain, the application is started without documents.
  for (const Tarvo::CString& d : documents)
    if (d.Bytes() != 0)
      docs.push_back(d.UTF8String());
  return plat::app::LaunchApplication(applicationPath.UTF8String(), docs);
}

void CollectOpenersForItem(const Tarvo::CString& fileName, const Tarvo::CString& itemPath,
                           OpenerList& list) {
  list.clear();
  const std::string extension = ExtensionOf(fileName.UTF8String());
  if (!extension.empty())
    if (OpenerList* forExtension = GetOpenersForExtension(Tarvo::CString::FromUTF8(extension)))
      list = *forExtension;
  if (itemPath.Bytes() != 0)
    if (Opener* standard = GetDefaultOpenerForFile(itemPath))
      AddUniqueOpener(&list, GetOpenerForPath(standard->GetPath()));
}

} // namespace KelvraCore
