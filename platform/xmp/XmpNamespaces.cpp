//===- platform/xmp/XmpNamespaces.cpp -------------------------------------===//
//
// Namespace registry, aliases and internal properties.
//
//===----------------------------------------------------------------------===//
#include "platform/xmp/XmpNamespaces.h"

#include <map>
#include <mutex>

#include "platform/xmp/XmpTree.h"

namespace plat::xmp {

namespace {

// The standard namespaces, registered before any other, so that each keeps
// its prefix for the life of the process; read without the registry's lock.
constexpr std::string_view kStandard[][2] = {
    {kXMP_NS_XML, "xml"},
    {kXMP_NS_RDF, "rdf"},
    {kXMP_NS_XMPMeta, "x"},
    {kXMP_NS_DC, "dc"},
    {kXMP_NS_XMP, "xmp"},
    {kXMP_NS_XMP_Rights, "xmpRights"},
    {kXMP_NS_XMP_MM, "xmpMM"},
    {kXMP_NS_XMP_BJ, "xmpBJ"},
    {kXMP_NS_XMP_TPg, "xmpTPg"},
    {kXMP_NS_XMP_Graphics, "xmpG"},
    {kXMP_NS_XMP_Image, "xmpGImg"},
    {kXMP_NS_XMP_Font, "stFnt"},
    {kXMP_NS_XMP_Dimensions, "stDim"},
    {kXMP_NS_XMP_ResourceEvent, "stEvt"},
    {kXMP_NS_XMP_ResourceRef, "stRef"},
    {kXMP_NS_XMP_ST_Version, "stVer"},
    {kXMP_NS_XMP_ST_Job, "stJob"},
    {kXMP_NS_XMP_DM, "xmpDM"},
    {kXMP_NS_PDF, "pdf"},
    {kXMP_NS_Tessaline, "tessaline"},
    {kXMP_NS_TIFF, "tiff"},
    {kXMP_NS_EXIF, "exif"},
    {kXMP_NS_EXIF_Aux, "aux"},
    {kXMP_NS_CameraRaw, "crs"},
    {kXMP_NS_PNG, "png"},
    {kXMP_NS_IPTCCore, "Iptc4xmpCore"},
    {kXMP_NS_IPTCExt, "Iptc4xmpExt"},
    {kXMP_NS_PLUS, "plus"},
    {"http://cipa.jp/exif/1.0/", "exifEX"},
    {"http://ns.adobe.com/xmp/Identifier/qual/1.0/", "xmpidq"},
    {"http://ns.adobe.com/xmp/note/", "xmpNote"},
    {"http://ns.adobe.com/xmp/sType/Area#", "stArea"},
    {"http://ns.adobe.com/xap/1.0/sType/ManifestItem#", "stMfs"},
};

// The standard entry whose column `key` (0 the URI, 1 the prefix) is `text`.
const std::string_view* Standard(std::string_view text, int key) {
  // The result points to the other column: "dc" with key 1 gives the URI in column 0. It refers to
  // the constant table, so it stays valid for the life of the process.
  for (const auto& e : kStandard)
    if (text == e[key])
      return &e[1 - key];
  return nullptr;
}

// The two maps mirror each other, one prefix for each URI and one URI for each prefix, so an entry
// must go into both under the lock. Entries are added but not removed, so a prefix once handed out
// keeps its meaning. The std::less<> comparison lets find take a string_view without building a
// string.
struct Registry {
  std::mutex lock;
  std::map<std::string, std::string, std::less<>> uriToPrefix;
  std::map<std::string, std::string, std::less<>> prefixToUri;
  // The last number tried for a prefix that clashed, so the next clash goes on from there instead
  // of from 1.
  std::map<std::string, int, std::less<>> nextSuffix; // per suggested prefix

  // The standard entries go into the maps as well, so that Register sees their prefixes as taken:
  // another URI that suggests "dc" gets "dc_1_".
  Registry() {
    for (const auto& e : kStandard) {
      uriToPrefix.emplace(std::string(e[0]), std::string(e[1]));
      prefixToUri.emplace(std::string(e[1]), std::string(e[0]));
    }
  }
};

// Built at the first call; the language makes threads that arrive meanwhile wait for that one
// construction.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// The standard entries count towards this limit, since the maps start with them.
constexpr std::size_t kMaxNamespaces = 100000;

constexpr std::uint32_t kSeq = kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered;
constexpr std::uint32_t kAltText = kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered |
                                   kXMP_PropArrayIsAlternate | kXMP_PropArrayIsAltText;

// Sorted by name for binary search.
const char* const kAliasNames[] = {
    "exif:DateTimeDigitized",
    "pdf:Author",
    "pdf:BaseURL",
    "pdf:CreationDate",
    "pdf:Creator",
    "pdf:ModDate",
    "pdf:Subject",
    "pdf:Title",
    "png:Author",
    "png:Copyright",
    "png:CreationTime",
    "png:Description",
    "png:ModificationTime",
    "png:Software",
    "png:Title",
    "tessaline:Author",
    "tessaline:Caption",
    "tessaline:Copyright",
    "tessaline:Keywords",
    "tessaline:Marked",
    "tessaline:Title",
    "tessaline:WebStatement",
    "tiff:Artist",
    "tiff:Copyright",
    "tiff:DateTime",
    "tiff:ImageDescription",
    "tiff:Software",
    "xmp:Author",
    "xmp:Authors",
    "xmp:Description",
    "xmp:Format",
    "xmp:Keywords",
    "xmp:Locale",
    "xmp:Title",
    "xmpRights:Copyright",
};

// Entry i is the target of name i in kAliasNames, so the two tables must change together:
// png:Author at index 8 leads to dc:creator in entry 8. The last field is the array form, and 0
// states none, so xmp:Author gives kSeq for dc:creator where xmp:Authors gives 0.
const Alias kAliases[] = {
    {kXMP_NS_XMP, "xmp:CreateDate", 0},
    {kXMP_NS_DC, "dc:creator", kSeq},
    {kXMP_NS_XMP, "xmp:BaseURL", 0},
    {kXMP_NS_XMP, "xmp:CreateDate", 0},
    {kXMP_NS_XMP, "xmp:CreatorTool", 0},
    {kXMP_NS_XMP, "xmp:ModifyDate", 0},
    {kXMP_NS_DC, "dc:description", kAltText},
    {kXMP_NS_DC, "dc:title", kAltText},
    {kXMP_NS_DC, "dc:creator", kSeq},
    {kXMP_NS_DC, "dc:rights", kAltText},
    {kXMP_NS_XMP, "xmp:CreateDate", 0},
    {kXMP_NS_DC, "dc:description", kAltText},
    {kXMP_NS_XMP, "xmp:ModifyDate", 0},
    {kXMP_NS_XMP, "xmp:CreatorTool", 0},
    {kXMP_NS_DC, "dc:title", kAltText},
    {kXMP_NS_DC, "dc:creator", kSeq},
    {kXMP_NS_DC, "dc:description", kAltText},
    {kXMP_NS_DC, "dc:rights", kAltText},
    {kXMP_NS_DC, "dc:subject", 0},
    {kXMP_NS_XMP_Rights, "xmpRights:Marked", 0},
    {kXMP_NS_DC, "dc:title", kAltText},
    {kXMP_NS_XMP_Rights, "xmpRights:WebStatement", 0},
    {kXMP_NS_DC, "dc:creator", kSeq},
    {kXMP_NS_DC, "dc:rights", kAltText},
    {kXMP_NS_XMP, "xmp:ModifyDate", 0},
    {kXMP_NS_DC, "dc:description", kAltText},
    {kXMP_NS_XMP, "xmp:CreatorTool", 0},
    {kXMP_NS_DC, "dc:creator", kSeq},
    {kXMP_NS_DC, "dc:creator", 0},
    {kXMP_NS_DC, "dc:description", 0},
    {kXMP_NS_DC, "dc:format", 0},
    {kXMP_NS_DC, "dc:subject", 0},
    {kXMP_NS_DC, "dc:language", 0},
    {kXMP_NS_DC, "dc:title", 0},
    {kXMP_NS_DC, "dc:rights", 0},
};

// Catches a name added without its target, but not two entries in the wrong order, which would
// send an alias to another property without an error.
static_assert(std::size(kAliasNames) == std::size(kAliases));

// Each byte from 0x80 up is accepted, so UTF-8 letters pass without being decoded. The parameter
// is unsigned because those bytes would be negative in a signed char and fail the test. A colon is
// refused, as it separates prefix and name.
bool IsNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

// Digits, hyphen and full stop may follow the first character but not be it, so "a1" is a name and
// "1a" is not.
bool IsNameChar(unsigned char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

} // namespace

// Standard URIs are answered before the lock is taken. An unknown URI gives an empty string and
// not an error, so callers have to test for it.
std::string Namespaces::PrefixOf(std::string_view uri) {
  if (const std::string_view* standard = Standard(uri, 0))
    return std::string(*standard);
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.uriToPrefix.find(uri);
  return it == r.uriToPrefix.end() ? std::string() : it->second;
}

// The prefix is given without its colon: Register strips one before storing, so "dc:" is not found
// and gives an empty string.
std::string Namespaces::UriOf(std::string_view prefix) {
  if (const std::string_view* standard = Standard(prefix, 1))
    return std::string(*standard);
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.prefixToUri.find(prefix);
  return it == r.prefixToUri.end() ? std::string() : it->second;
}

// Callers must go on with the prefix returned, which may differ from the one suggested when the
// URI is already known or the prefix belongs to another URI.
std::string Namespaces::Register(std::string_view uri, std::string_view suggested) {
  if (uri.empty())
    Fail(kXMPErr_BadSchema, "Empty namespace URI");
  if (!suggested.empty() && suggested.back() == ':')
    suggested.remove_suffix(1);
  // Checked before the URI is looked up, so a bad suggestion throws even for a URI that already
  // has its prefix.
  if (!IsValidNCName(suggested))
    Fail(kXMPErr_BadSchema, "Namespace prefix is not a valid XML name");
  if (!IsValidUtf8(uri))
    Fail(kXMPErr_BadUnicode, "Namespace URI is not valid UTF-8");
  if (const std::string_view* standard = Standard(uri, 0))
    return std::string(*standard);
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto known = r.uriToPrefix.find(uri);
  if (known != r.uriToPrefix.end())
    return known->second;
  // Packets from outside can declare any number of namespaces; the registry
  // lives for the whole process, so it is bounded.
  if (r.uriToPrefix.size() >= kMaxNamespaces)
    Fail(kXMPErr_BadSchema, "Too many namespaces");
  std::string prefix(suggested);
  // A second URI suggesting "my" gets "my_1_" and a third "my_2_"; the loop steps over a numbered
  // name that was registered as such. The reference n is bound before prefix is rewritten, so the
  // count stays with the suggested name.
  if (r.prefixToUri.count(prefix) != 0) {
    int& n = r.nextSuffix[prefix];
    do
      prefix = std::string(suggested) + "_" + std::to_string(++n) + "_";
    while (r.prefixToUri.count(prefix) != 0);
  }
  // Both maps are filled under the same hold of the lock as the tests above, so no other thread
  // can take the prefix in between.
  r.uriToPrefix.emplace(std::string(uri), prefix);
  r.prefixToUri.emplace(prefix, std::string(uri));
  return prefix;
}

// The two arrays run in parallel, names[i] belonging to the i-th Alias. Both are constant tables,
// so the caller frees nothing.
const Alias* Namespaces::AliasTable(std::size_t* count, const char* const** names) {
  *count = std::size(kAliases);
  *names = kAliasNames;
  return kAliases;
}

// Binary search over lo up to but not including hi. It compares bytes, so kAliasNames must stay in
// byte order, capitals before small letters. For tiff:Artist among the 35 names, mid is 17, then
// 26, then 22, where it matches.
const Alias* Namespaces::FindAlias(std::string_view qualifiedName) {
  size_t lo = 0, hi = std::size(kAliasNames);
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    int c = qualifiedName.compare(kAliasNames[mid]);
    if (c == 0)
      return &kAliases[mid];
    if (c < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return nullptr;
}

bool Namespaces::IsInternal(std::string_view uri, std::string_view qualifiedName) {
  // Without a colon find gives npos, and npos + 1 wraps to 0, so the whole name is used;
  // "dc:format" gives "format".
  auto local = qualifiedName.substr(qualifiedName.find(':') + 1);
  auto among = [local](std::initializer_list<std::string_view> names) {
    for (auto n : names)
      if (n == local)
        return true;
    return false;
  };
  if (uri == kXMP_NS_DC)
    return among({"format", "language"});
  if (uri == kXMP_NS_XMP)
    return among({"BaseURL", "CreatorTool", "Format", "Locale", "MetadataDate", "ModifyDate"});
  if (uri == kXMP_NS_PDF)
    return among({"BaseURL", "Creator", "ModDate", "PDFVersion", "Producer"});
  if (uri == kXMP_NS_TIFF)
    return among({"ImageWidth", "ImageLength", "BitsPerSample", "Compression",
                  // clang-format off
                  "PhotometricInterpretation", "Orientation", "SamplesPerPixel",
                  "PlanarConfiguration", "YCbCrSubSampling", "YCbCrPositioning", "XResolution",
                  "YResolution", "ResolutionUnit", "TransferFunction", "WhitePoint",
                  "PrimaryChromaticities", "YCbCrCoefficients", "ReferenceBlackWhite",
                  // clang-format on
                  "DateTime", "NativeDigest"});
  // The test is reversed here: each name in this namespace is internal except UserComment.
  if (uri == kXMP_NS_EXIF)
    return local != "UserComment";
  if (uri == kXMP_NS_Tessaline)
    return local == "ICCProfile";
  if (uri == kXMP_NS_XMP_MM)
    return true;
  // A namespace without a rule above, such as one registered from a packet, has no internal
  // properties.
  return false;
}

// The empty name is refused first, so that name[0] is read only when it exists.
bool Namespaces::IsValidNCName(std::string_view name) {
  if (name.empty() || !IsNameStart(static_cast<unsigned char>(name[0])))
    return false;
  for (char c : name)
    if (!IsNameChar(static_cast<unsigned char>(c)))
      return false;
  return true;
}

} // namespace plat::xmp
