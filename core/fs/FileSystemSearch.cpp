//===- core/fs/FileSystemSearch.cpp - Searches in folders ------===//
//
// A search in a folder becomes a "kelvra:special:querySession=" node URI
// naming a new query session, the folder and the search; the search
// definition lists what file-system searches can ask for; a folder's flat
// view is a search for every file below it.
//
//===----------------------------------------------------------------------===//
#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/fs/SearchDefinition.h"

#include "common/FileSystemUtilities.h"
#include "core/cache/KelvraNode.h"
#include "core/query/QuerySession.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

constexpr const char* kDivider = "*DIVIDER*";

/// One row of the criteria table; a null field is a divider.
struct CriterionRow {
  const char* field;
  const char* display;
  int32_t type;
  bool sort;
  std::initializer_list<int32_t> disabled;
};

const CriterionRow kCriteria[] = {
    {"filename", "$$$/Kelvra/Core/SearchCriteria/FileName=Filename", 0, false, {0, 1}},
    {"datecreated", "$$$/Kelvra/Metadata/File/DateCreated=Date Created", 5, false, {0, 1}},
    {"datemodified", "$$$/Kelvra/Metadata/File/DateModified=Date Modified", 5, false, {0, 1}},
    {"filesize", "$$$/Kelvra/Core/SearchCriteria/FileSize=File Size", 4, false, {0, 1}},
    {"mimetype", "$$$/Kelvra/Metadata/File/DocumentType=Document Type", 0, true, {8, 9, 10, 11}},
    {nullptr, nullptr, 0, false, {}},
    {"bitDepth", "$$$/Kelvra/Metadata/File/BitDepth=Bit Depth", 0, false, {}},
    {"colorMode", "$$$/Kelvra/Metadata/File/ColorMode=Color Mode", 1, true, {4, 5, 6, 7}},
    {"colorProfile", "$$$/Kelvra/Metadata/File/ColorProfile=Color Profile", 0, false, {}},
    {"height", "$$$/Kelvra/Core/SearchCriteria/Height=Height", 1, false, {}},
    {"width", "$$$/Kelvra/Core/SearchCriteria/Width=Width", 1, false, {}},
    {nullptr, nullptr, 0, false, {}},
    {"copyright", "$$$/Kelvra/Metadata/IPTCCore/CopyrightNotice=Copyright Notice", 0, false, {}},
    {"description", "$$$/Kelvra/Metadata/IPTC/Caption=Description", 0, false, {}},
    {"title", "$$$/Kelvra/Metadata/IPTC/OriginObjectName=Document Title", 0, false, {}},
    {"keyword", "$$$/Kelvra/Core/SearchCriteria/Keywords=Keywords", 0, false, {}},
    {"label", "$$$/Kelvra/Metadata/File/Label=Label", 0, false, {}},
    {"preservedFilename", "$$$/Kelvra/Metadata/File/PreservedFilename=Preserved Filename", 0,
     false, {}},
    {"rating", "$$$/Kelvra/Metadata/File/Rating=Rating", 3, false, {0, 1}},
    {"urgency", "$$$/Kelvra/Metadata/IPTC/Urgency=Urgency", 0, false, {8, 9, 10, 11}},
    {nullptr, nullptr, 0, false, {}},
    {"gpsAltitude", "$$$/Kelvra/Metadata/GPS/Altitude=Altitude", 0, false, {}},
    {"colorSpace", "$$$/Kelvra/Metadata/Exif/ColorSpace=Exif Color Space", 0, false, {}},
    {"exposure", "$$$/Kelvra/Metadata/Exposure=Exposure", 0, false, {}},
    {"exposureBias", "$$$/Kelvra/Metadata/Exif/ExposureBiasValue=Exposure Bias Value", 0, false,
     {}},
    {"exposureMode", "$$$/Kelvra/Metadata/Exif/ExposureMode=Exposure Mode", 0, true,
     {8, 9, 10, 11}},
    {"exposureProgram", "$$$/Kelvra/Metadata/Exif/ExposureProgram=Exposure Program", 0, true,
     {8, 9, 10, 11}},
    {"flash", "$$$/Kelvra/Metadata/Exif/Flash=Flash", 0, true, {8, 9, 10, 11}},
    {"focalLength", "$$$/Kelvra/Metadata/Exif/FocalLength=Focal Length", 2, false, {}},
    {"focalLength35", "$$$/Kelvra/Search/Exif/FocalLength--35mm=Focal Lgth in 35mm", 2, false, {}},
    {"ISO", "ISO", 1, false, {}},
    {"serialNumber", "$$$/Kelvra/Metadata/Exif/SerialNumber=Serial Number", 0, false, {}},
    {"cameraModel", "$$$/Kelvra/Metadata/Exif/Model=Model", 0, false, {}},
    {"whiteBalance", "$$$/Kelvra/Metadata/Exif/WhiteBalance=White Balance", 0, false, {}},
    {nullptr, nullptr, 0, false, {}},
    {"swatchGroup", "$$$/Kelvra/Core/SearchCriteria/SwatchGroup=Swatch Group", 0, false, {}},
    {"swatchName", "$$$/Kelvra/Core/SearchCriteria/SwatchName=Swatch Name", 0, false, {}},
    {nullptr, nullptr, 0, false, {}},
    {"xmp", "$$$/Kelvra/Core/SearchCriteria/AllMetadata=All Metadata", 0, false, {2, 3, 10, 11}},
};

const char* const kMimeTypes[] = {
    "image/jpeg", "image/gloam", "image/dng", "application/tessaline", "image/tiff", "image/bmp",
    "image/epsf", "image/gif", "image/png", "image/pcd", "application/vnd.tovik.fennic",
    "application/pdf", "application/vnd.tovik.sarvo", "application/binary", "application/dicom",
    "application/exe", "application/fdf", "application/mac-binhex40", "application/mp4",
    "application/pcx", "application/pkcs7-signature", "application/postscript",
    "application/smil", "application/vnd.tovik.quolm", "application/vnd.tovik.pdx",
    "application/vnd.tovik.xfdf", "application/vnd.ms-excel", "application/vnd.ms-excel.template",
    "application/vnd.ms-powerpoint", "application/vnd.ms-word", "application/vnd.ms-project",
    "application/x-data", "application/x-gzip", "application/vimble",
    "application/x-brellow-vimble", "application/x-stuffit", "application/x-stuffitx",
    "application/x-tar", "application/x-temporary", "application/x-zip-compressed", "audio/3gpp",
    "audio/3gpp2", "audio/aac", "audio/aiff", "audio/basic", "audio/midi", "audio/mp3",
    "audio/cel", "audio/wav", "audio/x-drsc", "audio/x-drst", "text/calendar", "text/c",
    "text/cpp", "text/css", "text/cvs", "text/h", "text/html", "text/javascript", "text/log",
    "text/plain", "text/rtf", "text/xml", "text/xml+svg", "text/x-vcard", "video/mpeg",
    "video/quicktime", "video/x-vmv"};

using Operands = std::initializer_list<std::pair<const char*, const char*>>;

const Operands kColorModes = {
    {"0", "$$$/Kelvra/Metadata/ColorMode/Bitmap=Bitmap"},
    {"1", "$$$/Kelvra/Metadata/ColorMode/Grayscale=B&W"},
    {"2", "$$$/Kelvra/Metadata/ColorMode/Indexed=Indexed"},
    {"3", "$$$/Kelvra/Metadata/ColorMode/RGB=RGB"},
    {"4", "$$$/Kelvra/Metadata/ColorMode/CMYK=CMYK"},
    {"5", "$$$/Kelvra/Metadata/ColorMode/HSL=HSL"},
    {"6", "$$$/Kelvra/Metadata/ColorMode/HSB=HSB"},
    {"7", "$$$/Kelvra/Metadata/ColorMode/Multichannel=Multichannel"},
    {"8", "$$$/Kelvra/Metadata/ColorMode/Duotone=Duotone"},
    {"9", "$$$/Kelvra/Metadata/ColorMode/Lab=Lab"},
    {"10", "$$$/Kelvra/Metadata/ColorMode/XYZ=XYZ"}};
const Operands kRatings = {{"-1", "$$$/Kelvra/Metadata/Rating/Rejected=Reject"},
                           {"0", "$$$/Kelvra/Metadata/Rating/NoStar=No Rating"},
                           {"1", "$$$/Kelvra/Metadata/Rating/1Star=^*"},
                           {"2", "$$$/Kelvra/Metadata/Rating/2Star=^*^*"},
                           {"3", "$$$/Kelvra/Metadata/Rating/3Star=^*^*^*"},
                           {"4", "$$$/Kelvra/Metadata/Rating/4Star=^*^*^*^*"},
                           {"5", "$$$/Kelvra/Metadata/Rating/5Star=^*^*^*^*^*"}};
const Operands kUrgencies = {{"1", "$$$/Kelvra/Metadata/Urgency/High=High"},
                             {"2", "2"},
                             {"3", "3"},
                             {"4", "4"},
                             {"5", "$$$/Kelvra/Metadata/Urgency/Normal=Normal"},
                             {"6", "6"},
                             {"7", "7"},
                             {"8", "$$$/Kelvra/Metadata/Urgency/Low=Low"}};
const Operands kExposureModes = {{"0", "$$$/Kelvra/Metadata/ExposureMode/Auto=Auto"},
                                 {"1", "$$$/Kelvra/Metadata/ExposureMode/Manual=Manual"},
                                 {"2", "$$$/Kelvra/Metadata/ExposureMode/Bracket=Auto bracket"}};
const Operands kExposurePrograms = {
    {"1", "$$$/Kelvra/Metadata/ExposureProgram/Manual=Manual"},
    {"2", "$$$/Kelvra/Metadata/ExposureProgram/Normal=Normal"},
    {"3", "$$$/Kelvra/Metadata/ExposureProgram/AperturePrioriry=Aperture priority"},
    {"4", "$$$/Kelvra/Metadata/ExposureProgram/ShutterPriority=Shutter priority"},
    {"5", "$$$/Kelvra/Metadata/ExposureProgram/Creative=Creative"},
    {"6", "$$$/Kelvra/Metadata/ExposureProgram/Action=Action"},
    {"7", "$$$/Kelvra/Metadata/ExposureProgram/Portrait=Portrait"},
    {"8", "$$$/Kelvra/Metadata/ExposureProgram/Landscape=Landscape"}};
const Operands kFlashes = {
    {"0", "$$$/Kelvra/Metadata/Flash/FlashYes=Fired"},
    {"1", "$$$/Kelvra/Metadata/Flash/No=Did not fire"},
    {"-1", "$$$/Kelvra/Metadata/Flash/noFunction=no function"},
    {"2", "$$$/Kelvra/Metadata/Flash/FlashNoReturn=Return light not detected"},
    {"3", "$$$/Kelvra/Metadata/Flash/FlashYesReturn=Return light detected"},
    {"4", "$$$/Kelvra/Metadata/Flash/FlashReserved=undefined value"}};

void SetOperands(SearchCriteria& criteria, const Operands& operands) {
  for (const auto& [value, display] : operands) {
    criteria.operandValues.emplace_back(value);
    criteria.operandDisplayTexts.emplace_back(display);
  }
}

std::unique_ptr<SearchDefinition> BuildSearchDefinition() {
  auto definition = std::make_unique<SearchDefinition>();
  for (const CriterionRow& row : kCriteria) {
    SearchCriteria criteria;
    if (row.field == nullptr) {
      criteria.searchFieldDisplay = CString(kDivider);
      definition->criteriaList.push_back(std::move(criteria));
      continue;
    }
    criteria.searchField = CString(row.field);
    criteria.searchFieldDisplay = CString(row.display);
    criteria.operandType = row.type;
    criteria.searchFieldSort = row.sort;
    criteria.operatorTypesToDisable.assign(row.disabled.begin(), row.disabled.end());
    const std::string field = row.field;
    if (field == "mimetype") {
      for (const char* type : kMimeTypes) {
        criteria.operandValues.emplace_back(type);
        criteria.operandDisplayTexts.push_back(
            KelvraCommon::FileSystemUtilities::ConvertMIMETypeToString(CString(type)));
      }
    } else if (field == "colorMode") {
      SetOperands(criteria, kColorModes);
    } else if (field == "rating") {
      SetOperands(criteria, kRatings);
    } else if (field == "urgency") {
      SetOperands(criteria, kUrgencies);
    } else if (field == "exposureMode") {
      SetOperands(criteria, kExposureModes);
    } else if (field == "exposureProgram") {
      SetOperands(criteria, kExposurePrograms);
    } else if (field == "flash") {
      SetOperands(criteria, kFlashes);
    }
    definition->criteriaList.push_back(std::move(criteria));
  }
  definition->defaultResultsLimit = 0;
  definition->scopeNames = {CString("recursive"), CString("includeNonIndexed")};
  definition->scopeDisplayTexts = {
      CString("$$$/Kelvra/Core/SearchScope/IncludeAllSubfolders=Include All Subfolders"),
      CString("$$$/Kelvra/Core/SearchScope/IncludeNonIndexed=Include Non-indexed Files (may be "
              "slow)")};
  definition->quickSearchItemNames = {CString("kelvra"), CString("os_folder"),
                                      CString("os_computer")};
  definition->quickSearchItemDisplayTexts = {
      CString("$$$/Kelvra/Core/SearchSearchLookupMenuItem/Kelvra=Kelvra Search: Current Folder"),
      CString("$$$/Kelvra/Core/SearchSearchLookupMenuItem/SpotlightCurrentFolder=Desktop "
              "Search: Current Folder"),
      CString("$$$/Kelvra/Core/SearchSearchLookupMenuItem/SpotlightComputer=Desktop Search: "
              "Computer")};
  return definition;
}

std::string SessionPrefix(uint64_t session, const CString& nodeUri) {
  return "kelvra:special:querySession=" + std::to_string(session) + "&target=" +
         EscapeQueryValue(nodeUri).UTF8String() + "&";
}

/// A condition whose operator needs an operand and has none.
bool LacksAnOperand(const SearchSpecification& search) {
  for (const SearchCondition& condition : search.conditionList)
    if (condition.operatorType != SearchCondition::kExists &&
        condition.operatorType != SearchCondition::kDoesNotExist && condition.operand.IsEmpty())
      return true;
  return false;
}

} // namespace

const SearchDefinition& FileSystemExtension::GetSearchDefinition() {
  std::call_once(fSearchDefinitionOnce, [this] { fSearchDefinition = BuildSearchDefinition(); });
  return *fSearchDefinition;
}

CString FileSystemExtension::GetKelvraUriForSearch(const KelvraNodeRef& container,
                                                   const SearchSpecification& given) {
  if (!container || container->GetExtensionHandler().get() != this ||
      !boost::dynamic_pointer_cast<FileSystemModel>(container->GetModel()))
    return CString();
  const CString nodeUri = container->GetURI();
  SearchSpecification search;
  if (given.quickSearchItem.NotEmpty() && given.quickSearchValue.NotEmpty()) {
    if (!given.quickSearchItem.EqualsASCII("kelvra")) {
      // A search of the operating system's index, by its engine.
      const uint64_t session = QuerySession::Create(container, given);
      if (session == 0)
        return CString();
      return CString::FromUTF8(
          SessionPrefix(session, nodeUri) + "version=2&quickSearchItem=" +
          EscapeQueryValue(given.quickSearchItem).UTF8String() +
          "&quickSearchValue=" + EscapeQueryValue(given.quickSearchValue).UTF8String());
    }
    search.conditionList.push_back({CString("filename"), SearchCondition::kContains,
                                    given.quickSearchValue, CString()});
    search.conditionList.push_back({CString("keyword"), SearchCondition::kContains,
                                    given.quickSearchValue, CString()});
    search.conjunction = 1;
    search.scopeSpecifiers.push_back(CString("recursive"));
    search.maximumResults = 0;
    search.quickSearchItem = given.quickSearchItem;
    search.quickSearchValue = given.quickSearchValue;
  } else {
    search = given;
  }
  // Checked before a session exists: a refused search leaves none behind.
  if (LacksAnOperand(search))
    return CString();
  const uint64_t session = QuerySession::Create(container, search);
  if (session == 0)
    return CString();
  return CString::FromUTF8(SessionPrefix(session, nodeUri) +
                           search.MakeQueryString().UTF8String());
}

bool FileSystemModel::GetSearchDefinition(SearchDefinition& definition) {
  auto extension = FileSystemExtension::Instance();
  if (!extension)
    return false;
  definition = extension->GetSearchDefinition();
  return true;
}

void FileSystemModel::GetFlatViewCriteria(SearchSpecification& search) {
  search.conditionList.push_back(
      {CString("filesize"), SearchCondition::kGreaterThanOrEqual, CString("0"), CString()});
  search.maximumResults = 0;
  search.conjunction = 0;
  search.scopeSpecifiers.push_back(CString("recursive"));
  search.scopeSpecifiers.push_back(CString("includeNonIndexed"));
}

} // namespace KelvraCore
