//===- application/metadatapanel/MetadataFields.cpp -----------------------===//
#include "application/metadatapanel/MetadataFields.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "application/metadatapanel/FileInfoLibrary.h"
#include "application/metadatapanel/MetadataPreferences.h"
#include "application/shell/ShellLibraries.h"
#include "application/shell/UILanguage.h"
#include "core/metadata/MetadataNamespaces.h"
#include "platform/xmp/XMPClient.h"

namespace KelvraUI {

namespace MetadataNS {
// Holds the table of metadata field groups and builds it on demand. BuildMetadataGroups registers
// the namespaces, turns the static rows of kGroups into groups, appends the groups read from the
// File Info library's custom panels, stores the result in gGroups and then loads the preferences.
// Both sources make their fields through AddMetadataField. Fields point at their namespace and
// property texts without owning them, so those texts are constants or strings held by KeepText. An
// empty gGroups counts as not built, so after ClearMetadataGroups the next GetMetadataGroups(true)
// builds the table again.
const char* const kAlbum = "http://ns.adobe.com/album/1.0/";
// Names the same URI that the Lens and SerialNumber rows below use through kXMP_NS_EXIF_Aux.
const char* const kAux = kXMP_NS_EXIF_Aux;
} // namespace MetadataNS

namespace {

using Tarvo::CString;

// Lets the Notes row use the very constant that is offered outside, so the URI is written down
// once.
const char* const kAlbumNS = MetadataNS::kAlbum;

/// One row of a fixed group: flags E editable, X extensionKind, M
/// multiLine, C choice, S structured, D shown by default.
struct FieldRow {
  // Localised-string key; "" for the rows of groups that hold bare content, such as fonts or the
  // edit history.
  const char* label;
  // An XMP namespace URI, "" or null. The last two mark values that are not looked up under a URI,
  // and they differ in matching: IsNamespace("") is true for "" and false for null, while Key()
  // gives both the same text.
  const char* ns;
  // Usually a plain property name; the video rows also use paths into a structure, such as
  // "videoFrameSize/stDim:w".
  const char* property;
  // Letters in any order, read by HasFlag. Use "" for no flags, since a null would reach strchr.
  const char* flags;
};

// No row here is editable. The position in the array becomes the field's row number, so inserting
// a row renumbers those after it.
const FieldRow kFileFields[] = {
    {"$$$/Kelvra/Metadata/File/DisplayName=Filename", nullptr, "DisplayName", "MD"},
    {"$$$/Kelvra/Metadata/File/PreservedFilename=Preserved Filename", kXMP_NS_XMP_MM, "PreservedFileName", "MD"},
    {"$$$/Kelvra/Metadata/File/DocumentType=Document Type", nullptr, "DocumentKind", "D"},
    {"$$$/Kelvra/Metadata/File/CreatorTool=Application", kXMP_NS_XMP, "CreatorTool", "D"},
    {"$$$/Kelvra/Metadata/File/DateCreated=Date Created", nullptr, "BestDateCreated", "D"},
    {"$$$/Kelvra/Metadata/File/DateFileCreated=Date File Created", nullptr, "FileCreateDate", ""},
    {"$$$/Kelvra/Metadata/File/DateFileModified=Date File Modified", nullptr, "FileModifyDate", "D"},
    {"$$$/Kelvra/Metadata/File/FileSize=File Size", nullptr, "FileSize", "D"},
    {"$$$/Kelvra/Metadata/File/Dimensions=Dimensions", nullptr, "FileDimensions", "D"},
    {"$$$/Kelvra/Metadata/File/DimensionsInInches=Dimensions (in inches)", nullptr, "FileDimensionsInInches", "D"},
    {"$$$/Kelvra/Metadata/File/DimensionsInCm=Dimensions (in cm)", nullptr, "FileDimensionsInCentimers", ""},
    {"$$$/Kelvra/Metadata/File/Resolution=Resolution", nullptr, "FileResolution", "D"},
    {"$$$/Kelvra/Metadata/File/BitDepth=Bit Depth", "", "FileBitDepth", "D"},
    {"$$$/Kelvra/Metadata/File/ColorMode=Color Mode", "", "FileColorMode", "D"},
    {"$$$/Kelvra/Metadata/File/ColorProfile=Color Profile", "", "FileColorProfile", "D"},
    {"$$$/Kelvra/Metadata/File/Label=Label", kXMP_NS_XMP, "Label", ""},
    {"$$$/Kelvra/Metadata/File/Rating=Rating", kXMP_NS_XMP, "Rating", ""},
    {"$$$/Kelvra/Metadata/File/UserComment=Notes", kAlbumNS, "Notes", "MD"},
    {"$$$/Kelvra/Metadata/File/SupportsXMP=Supports XMP", nullptr, "SupportsXMP", ""},
};

// The older IPTC group: no row carries D, so none of its fields is shown by default, and the group
// itself starts with shownState 0. Category, SupplementalCategories and Urgency are the rows that
// cannot be edited.
const FieldRow kIptcFields[] = {
    {"$$$/Kelvra/Metadata/IPTC/OriginObjectName=Document Title", kXMP_NS_Tessaline, "Title", "EM"},
    {"$$$/Kelvra/Metadata/IPTC/CaptionHeadline=Headline", kXMP_NS_Tessaline, "Headline", "EM"},
    {"$$$/Kelvra/Metadata/IPTC/Keyword=Keywords", kXMP_NS_Tessaline, "Keywords", "EM"},
    {"$$$/Kelvra/Metadata/IPTC/Caption=Description", kXMP_NS_Tessaline, "Caption", "EM"},
    {"$$$/Kelvra/Metadata/IPTC/CaptionWriter=Description Writer", kXMP_NS_Tessaline, "CaptionWriter", "E"},
    {"$$$/Kelvra/Metadata/IPTC/CaptionInstructions=Instructions", kXMP_NS_Tessaline, "Instructions", "EM"},
    {"$$$/Kelvra/Metadata/IPTC/CreditByline=Author", kXMP_NS_XMP, "Authors", "E"},
    {"$$$/Kelvra/Metadata/IPTC/CreditBylineTitle=Author Title", kXMP_NS_Tessaline, "AuthorsPosition", "E"},
    {"$$$/Kelvra/Metadata/IPTC/CreditCredit=Credit", kXMP_NS_Tessaline, "Credit", "E"},
    {"$$$/Kelvra/Metadata/IPTC/CreditSource=Source", kXMP_NS_Tessaline, "Source", "E"},
    {"$$$/Kelvra/Metadata/IPTC/CategorieSet=Categories", kXMP_NS_Tessaline, "Category", ""},
    {"$$$/Kelvra/Metadata/IPTC/SupplementalCategoriesSet=Supplemental Categories", kXMP_NS_Tessaline, "SupplementalCategories", ""},
    {"$$$/Kelvra/Metadata/IPTC/OriginDateCreated=Date Subject Created", kXMP_NS_Tessaline, "DateCreated", "E"},
    {"$$$/Kelvra/Metadata/IPTC/OriginCity=City", kXMP_NS_Tessaline, "City", "E"},
    {"$$$/Kelvra/Metadata/IPTC/OriginProvince=State/Province", kXMP_NS_Tessaline, "State", "E"},
    {"$$$/Kelvra/Metadata/IPTC/OriginCountry=Country", kXMP_NS_Tessaline, "Country", "E"},
    {"$$$/Kelvra/Metadata/IPTC/OriginalTransmissionReferenceText=Transmission Reference", kXMP_NS_Tessaline, "TransmissionReference", "EM"},
    {"$$$/Kelvra/Metadata/IPTC/CopyrightCopyright=Copyright", kXMP_NS_DC, "rights", "EM"},
    {"$$$/Kelvra/Metadata/IPTC/CopyrightImageURL=Copyright Info URL", kXMP_NS_Tessaline, "WebStatement", "EM"},
    {"$$$/Kelvra/Metadata/IPTC/Urgency=Urgency", kXMP_NS_Tessaline, "Urgency", ""},
};

// Every row is editable and shown by default. Many name the same property as a row of kIptcFields
// (Headline, City, Keywords and others), so their Key() is equal as well: a key identifies a
// property, not one field in one group. Marked carries C, and its vocabulary comes from
// GetChoiceList.
const FieldRow kIptcCoreFields[] = {
    {"$$$/Kelvra/Metadata/IPTCCore/Creator=Creator", kXMP_NS_XMP, "Authors", "ED"},
    {"$$$/Kelvra/Metadata/IPTCCore/CreatorJobTitle=Creator: Job Title", kXMP_NS_Tessaline, "AuthorsPosition", "ED"},
    {"$$$/Kelvra/Metadata/IPTCCore/CreatorAddress=Creator: Address", kXMP_NS_IPTCCore, "CiAdrExtadr", "EMD"},
    {"$$$/Kelvra/Metadata/IPTCCore/CreatorCity=Creator: City", kXMP_NS_IPTCCore, "CiAdrCity", "ED"},
    {"$$$/Kelvra/Metadata/IPTCCore/CreatorStateProvince=Creator: State/Province", kXMP_NS_IPTCCore, "CiAdrRegion", "ED"},
    {"$$$/Kelvra/Metadata/IPTCCore/CreatorPostalCode=Creator: Postal Code", kXMP_NS_IPTCCore, "CiAdrPcode", "ED"},
    {"$$$/Kelvra/Metadata/IPTCCore/CreatorCountry=Creator: Country", kXMP_NS_IPTCCore, "CiAdrCtry", "ED"},
    {"$$$/Kelvra/Metadata/IPTCCore/CreatorPhone=Creator: Phone(s)", kXMP_NS_IPTCCore, "CiTelWork", "EMD"},
    {"$$$/Kelvra/Metadata/IPTCCore/CreatorEmail=Creator: Email(s)", kXMP_NS_IPTCCore, "CiEmailWork", "EMD"},
    {"$$$/Kelvra/Metadata/IPTCCore/CreatorURL=Creator: Website(s)", kXMP_NS_IPTCCore, "CiUrlWork", "EMD"},
    {"$$$/Kelvra/Metadata/IPTCCore/Headline=Headline", kXMP_NS_Tessaline, "Headline", "EMD"},
    {"$$$/Kelvra/Metadata/IPTCCore/CaptionDescription=Description", kXMP_NS_Tessaline, "Caption", "EMD"},
    {"$$$/Kelvra/Metadata/IPTC/Keyword=Keywords", kXMP_NS_Tessaline, "Keywords", "EMD"},
    {"$$$/Kelvra/Metadata/IPTCCore/SubjectCode=IPTC Subject Code", kXMP_NS_IPTCCore, "SubjectCode", "EMD"},
    {"$$$/Kelvra/Metadata/IPTCCore/DescriptionWriter=Description Writer", kXMP_NS_Tessaline, "CaptionWriter", "ED"},
    {"$$$/Kelvra/Metadata/IPTCCore/DateCreated=Date Created", kXMP_NS_Tessaline, "DateCreated", "ED"},
    {"$$$/Kelvra/Metadata/IPTCCore/IntellectualGenre=Intellectual Genre", kXMP_NS_IPTCCore, "IntellectualGenre", "ED"},
    {"$$$/Kelvra/Metadata/IPTCCore/IPTCSceneCode=IPTC Scene Code", kXMP_NS_IPTCCore, "Scene", "EMD"},
    {"$$$/Kelvra/Metadata/IPTCCore/Sublocation=Sublocation", kXMP_NS_IPTCCore, "Location", "ED"},
    {"$$$/Kelvra/Metadata/IPTC/OriginCity=City", kXMP_NS_Tessaline, "City", "ED"},
    {"$$$/Kelvra/Metadata/IPTC/OriginProvince=State/Province", kXMP_NS_Tessaline, "State", "ED"},
    {"$$$/Kelvra/Metadata/IPTC/OriginCountry=Country", kXMP_NS_Tessaline, "Country", "ED"},
    {"$$$/Kelvra/Metadata/IPTCCore/CountryCode=ISO Country Code", kXMP_NS_IPTCCore, "CountryCode", "ED"},
    {"$$$/Kelvra/Metadata/IPTCCore/Title=Title", kXMP_NS_Tessaline, "Title", "ED"},
    {"$$$/Kelvra/Metadata/IPTCCore/JobID=Job Identifier", kXMP_NS_Tessaline, "TransmissionReference", "ED"},
    {"$$$/Kelvra/Metadata/IPTCCore/Instructions=Instructions", kXMP_NS_Tessaline, "Instructions", "EMD"},
    {"$$$/Kelvra/Metadata/IPTCCore/CreditLine=Credit Line", kXMP_NS_Tessaline, "Credit", "ED"},
    {"$$$/Kelvra/Metadata/IPTCCore/Source=Source", kXMP_NS_Tessaline, "Source", "ED"},
    {"$$$/Kelvra/Metadata/IPTCCore/CopyrightNotice=Copyright Notice", kXMP_NS_DC, "rights", "EMD"},
    {"$$$/Kelvra/Metadata/IPTCCore/CopyrightStatus=Copyright Status", kXMP_NS_XMP_Rights, "Marked", "ECD"},
    {"$$$/Kelvra/Metadata/IPTCCore/RightsUsageTerm=Rights Usage Terms", kXMP_NS_XMP_Rights, "UsageTerms", "EMD"},
};

// The only table that uses X and S; all its rows carry X, and all but the image identifier are
// editable. Each row with C (age disclosure, the two release statuses, source type) needs a list
// in GetChoiceList under the same namespace and property, otherwise its pick-list would be empty.
const FieldRow kIptcExtFields[] = {
    {"$$$/Kelvra/Metadata/IPTCExt/DigImageGUID=Digital Image Identifier", kXMP_NS_IPTCExt, "DigImageGUID", "XD"},
    {"$$$/Kelvra/Metadata/IPTCExt/PersonInImage=Person Shown", kXMP_NS_IPTCExt, "PersonInImage", "EXMD"},
    {"$$$/Kelvra/Metadata/IPTCExt/LocationCreated=Location in which the image was created", kXMP_NS_IPTCExt, "LocationCreated", "EXSD"},
    {"$$$/Kelvra/Metadata/IPTCExt/LocationShown=Location Shown", kXMP_NS_IPTCExt, "LocationShown", "EXSD"},
    {"$$$/Kelvra/Metadata/IPTCExt/OrganisationInImageName=Name of Featured Organisation", kXMP_NS_IPTCExt, "OrganisationInImageName", "EXD"},
    {"$$$/Kelvra/Metadata/IPTCExt/OrganisationInImageCode=Code of Featured Organisation", kXMP_NS_IPTCExt, "OrganisationInImageCode", "EXD"},
    {"$$$/Kelvra/Metadata/IPTCExt/Event=Event", kXMP_NS_IPTCExt, "Event", "EXD"},
    {"$$$/Kelvra/Metadata/IPTCExt/ArtworkOrObject=Artwork or Object in the Image", kXMP_NS_IPTCExt, "ArtworkOrObject", "EXSD"},
    {"$$$/Kelvra/Metadata/IPTCExt/AddlModelInfo=Additional Model Info", kXMP_NS_IPTCExt, "AddlModelInfo", "EXMD"},
    {"$$$/Kelvra/Metadata/IPTCExt/ModelAge=Model Age", kXMP_NS_IPTCExt, "ModelAge", "EXD"},
    {"$$$/Kelvra/Metadata/PLUS/MinorModelAgeDisclosure=Minor Model Age Disclosure", kXMP_NS_PLUS, "MinorModelAgeDisclosure", "EXCD"},
    {"$$$/Kelvra/Metadata/PLUS/ModelReleaseStatus=Model Release Status", kXMP_NS_PLUS, "ModelReleaseStatus", "EXCD"},
    {"$$$/Kelvra/Metadata/PLUS/ModelReleaseID=Model Release Identifier", kXMP_NS_PLUS, "ModelReleaseID", "EXD"},
    {"$$$/Kelvra/Metadata/PLUS/ImageSupplier=Image Supplier", kXMP_NS_PLUS, "ImageSupplier", "EXSD"},
    {"$$$/Kelvra/Metadata/PLUS/ImageSupplierImageID=Supplier's Image ID", kXMP_NS_PLUS, "ImageSupplierImageID", "EXD"},
    {"$$$/Kelvra/Metadata/PLUS/RegistryId=Registry Entry", kXMP_NS_IPTCExt, "RegistryId", "EXSD"},
    {"$$$/Kelvra/Metadata/IPTCExt/MaxAvailHeight=Max. Available Height", kXMP_NS_IPTCExt, "MaxAvailHeight", "EXD"},
    {"$$$/Kelvra/Metadata/IPTCExt/MaxAvailWidth=Max. Available Width", kXMP_NS_IPTCExt, "MaxAvailWidth", "EXD"},
    {"$$$/Kelvra/Metadata/IPTCExt/DigitalSourceType=Type of Source", kXMP_NS_IPTCExt, "DigitalSourceType", "EXCD"},
    {"$$$/Kelvra/Metadata/PLUS/ImageCreator=Image Creator", kXMP_NS_PLUS, "ImageCreator", "EXSD"},
    {"$$$/Kelvra/Metadata/PLUS/CopyrightOwner=Copyright Owner", kXMP_NS_PLUS, "CopyrightOwner", "EXSD"},
    {"$$$/Kelvra/Metadata/PLUS/Licensor=Licensor", kXMP_NS_PLUS, "Licensor", "EXSD"},
    {"$$$/Kelvra/Metadata/PLUS/PropertyReleaseStatus=Property Release Status", kXMP_NS_PLUS, "PropertyReleaseStatus", "EXCD"},
    {"$$$/Kelvra/Metadata/PLUS/PropertyReleaseID=Property Release Id", kXMP_NS_PLUS, "PropertyReleaseID", "EXD"},
};

// Nothing here is editable. Exposure, ExposureBias and ExposureProgram have the namespace "",
// unlike the rows read straight from an EXIF or TIFF property. Image Description names the same
// Caption property as the IPTC Description rows, so all of them stand for one value.
const FieldRow kExifFields[] = {
    {"$$$/Kelvra/Metadata/Exposure=Exposure", "", "Exposure", ""},
    {"$$$/Kelvra/Metadata/Exif/ExposureBiasValue=Exposure Bias Value", "", "ExposureBias", ""},
    {"$$$/Kelvra/Metadata/Exif/ExposureMode=Exposure Mode", kXMP_NS_EXIF, "ExposureMode", "D"},
    {"$$$/Kelvra/Metadata/Exif/ExposureIndex=Exposure Index", kXMP_NS_EXIF, "ExposureIndex", "D"},
    {"$$$/Kelvra/Metadata/Exif/ExposureProgram=Exposure Program", "", "ExposureProgram", ""},
    {"$$$/Kelvra/Metadata/Exif/BrightnessValue=Brightness Value", kXMP_NS_EXIF, "BrightnessValue", "D"},
    {"$$$/Kelvra/Metadata/Exif/ISOSpeedRatings=ISO Speed Ratings", kXMP_NS_EXIF, "ISOSpeedRatings", ""},
    {"$$$/Kelvra/Metadata/Exif/FocalLength=Focal Length", kXMP_NS_EXIF, "FocalLength", "D"},
    {"$$$/Kelvra/Metadata/Exif/FocalLengthIn35mmFilm=Focal Length in 35mm Film", kXMP_NS_EXIF, "FocalLengthIn35mmFilm", "D"},
    {"$$$/Kelvra/Metadata/Exif/Lens=Lens", kXMP_NS_EXIF_Aux, "Lens", "D"},
    {"$$$/Kelvra/Metadata/Exif/MaxApertureValue=Max Aperture Value", kXMP_NS_EXIF, "MaxApertureValue", "D"},
    {"$$$/Kelvra/Metadata/Exif/Artist=Artist", kXMP_NS_TIFF, "Artist", ""},
    {"$$$/Kelvra/Metadata/Exif/DateTime=Date Time", kXMP_NS_TIFF, "DateTime", ""},
    {"$$$/Kelvra/Metadata/Exif/DateTimeOriginal=Date Time Original", kXMP_NS_EXIF, "DateTimeOriginal", ""},
    {"$$$/Kelvra/Metadata/Exif/ExifDateTimeDigitized=Date Time Digitized", kXMP_NS_EXIF, "DateTimeDigitized", ""},
    {"$$$/Kelvra/Metadata/Exif/Flash=Flash", kXMP_NS_EXIF, "Flash", "MD"},
    {"$$$/Kelvra/Metadata/Exif/FlashEnergy=Flash Energy", kXMP_NS_EXIF, "FlashEnergy", "D"},
    {"$$$/Kelvra/Metadata/Exif/MeteringMode=Metering Mode", kXMP_NS_EXIF, "MeteringMode", "D"},
    {"$$$/Kelvra/Metadata/Exif/Orientation=Orientation", kXMP_NS_TIFF, "Orientation", ""},
    {"$$$/Kelvra/Metadata/Exif/ColorSpace=Exif Color Space", kXMP_NS_EXIF, "ColorSpace", ""},
    {"$$$/Kelvra/Metadata/Exif/LightSource=Light Source", kXMP_NS_EXIF, "LightSource", "D"},
    {"$$$/Kelvra/Metadata/Exif/SubjectDistance=Subject Distance", kXMP_NS_EXIF, "SubjectDistance", "D"},
    {"$$$/Kelvra/Metadata/Exif/UserComment=User Comment", kXMP_NS_EXIF, "UserComment", "M"},
    {"$$$/Kelvra/Metadata/Exif/SubjectArea=Subject Area", kXMP_NS_EXIF, "SubjectArea", "D"},
    {"$$$/Kelvra/Metadata/Exif/CustomRendered=Custom Rendered", kXMP_NS_EXIF, "CustomRendered", "D"},
    {"$$$/Kelvra/Metadata/Exif/WhiteBalance=White Balance", kXMP_NS_EXIF, "WhiteBalance", "D"},
    {"$$$/Kelvra/Metadata/Exif/DigitalZoomRatio=Digital Zoom Ratio", kXMP_NS_EXIF, "DigitalZoomRatio", "D"},
    {"$$$/Kelvra/Metadata/Exif/SceneCaptureType=Scene Capture Type", kXMP_NS_EXIF, "SceneCaptureType", "D"},
    {"$$$/Kelvra/Metadata/Exif/GainControl=Gain Control", kXMP_NS_EXIF, "GainControl", "D"},
    {"$$$/Kelvra/Metadata/Exif/Contrast=Contrast", kXMP_NS_EXIF, "Contrast", "D"},
    {"$$$/Kelvra/Metadata/Exif/Saturation=Saturation", kXMP_NS_EXIF, "Saturation", "D"},
    {"$$$/Kelvra/Metadata/Exif/Sharpness=Sharpness", kXMP_NS_EXIF, "Sharpness", "D"},
    {"$$$/Kelvra/Metadata/Exif/SubjectDistanceRange=Subject Distance Range", kXMP_NS_EXIF, "SubjectDistanceRange", "D"},
    {"$$$/Kelvra/Metadata/Exif/ImageUniqueID=Image Unique ID", kXMP_NS_EXIF, "ImageUniqueID", "D"},
    {"$$$/Kelvra/Metadata/Exif/SensingMethod=Sensing Method", kXMP_NS_EXIF, "SensingMethod", "D"},
    {"$$$/Kelvra/Metadata/Exif/ImageDescription=Image Description", kXMP_NS_Tessaline, "Caption", "M"},
    {"$$$/Kelvra/Metadata/Exif/SubjectLocation=Subject Location", kXMP_NS_EXIF, "SubjectLocation", "D"},
    {"$$$/Kelvra/Metadata/Exif/FileSourceNI=File Source", kXMP_NS_EXIF, "FileSource", "D"},
    {"$$$/Kelvra/Metadata/Exif/Make=Make", kXMP_NS_TIFF, "Make", "D"},
    {"$$$/Kelvra/Metadata/Exif/Model=Model", kXMP_NS_TIFF, "Model", "MD"},
    {"$$$/Kelvra/Metadata/Exif/SerialNumber=Serial Number", kXMP_NS_EXIF_Aux, "SerialNumber", "D"},
};

// All rows are read-only and shown by default. Altitude alone has the namespace "", so a lookup by
// the EXIF namespace finds the other rows but not this one.
const FieldRow kGpsFields[] = {
    {"$$$/Kelvra/Metadata/GPS/Latitude=Latitude", kXMP_NS_EXIF, "GPSLatitude", "D"},
    {"$$$/Kelvra/Metadata/GPS/Longitude=Longitude", kXMP_NS_EXIF, "GPSLongitude", "D"},
    {"$$$/Kelvra/Metadata/GPS/Altitude=Altitude", "", "GPSAltitude", "D"},
    {"$$$/Kelvra/Metadata/GPS/TimeStamp=Time Stamp", kXMP_NS_EXIF, "GPSTimeStamp", "D"},
    {"$$$/Kelvra/Metadata/GPS/SpeedRef=Speed Ref", kXMP_NS_EXIF, "GPSSpeedRef", "D"},
    {"$$$/Kelvra/Metadata/GPS/Speed=Speed", kXMP_NS_EXIF, "GPSSpeed", "D"},
    {"$$$/Kelvra/Metadata/GPS/StackRef=Track Ref", kXMP_NS_EXIF, "GPSTrackRef", "D"},
    {"$$$/Kelvra/Metadata/GPS/Stack=Track", kXMP_NS_EXIF, "GPSTrack", "D"},
    {"$$$/Kelvra/Metadata/GPS/ImgDirRef=Image Direction Ref", kXMP_NS_EXIF, "GPSImgDirectionRef", "D"},
    {"$$$/Kelvra/Metadata/GPS/ImgDir=Image Direction", kXMP_NS_EXIF, "GPSImgDirection", "D"},
    {"$$$/Kelvra/Metadata/GPS/MapDatum=Map Datum", kXMP_NS_EXIF, "GPSMapDatum", "D"},
    {"$$$/Kelvra/Metadata/GPS/DestLatRef=Destination Lat. Ref", kXMP_NS_EXIF, "GPSDestLatitudeRef", "D"},
    {"$$$/Kelvra/Metadata/GPS/DestLat=Destination Lat.", kXMP_NS_EXIF, "GPSDestLatitude", "D"},
    {"$$$/Kelvra/Metadata/GPS/DestLongRef=Destination Long. Ref", kXMP_NS_EXIF, "GPSDestLongitudeRef", "D"},
    {"$$$/Kelvra/Metadata/GPS/DestLong=Destination Long.", kXMP_NS_EXIF, "GPSDestLongitude", "D"},
    {"$$$/Kelvra/Metadata/GPS/DestBearingRef=Destination Bearing Ref", kXMP_NS_EXIF, "GPSDestBearingRef", "D"},
    {"$$$/Kelvra/Metadata/GPS/DestBearing=Destination Bearing", kXMP_NS_EXIF, "GPSDestBearing", "D"},
    {"$$$/Kelvra/Metadata/GPS/DistanceRef=Destination Distance Ref", kXMP_NS_EXIF, "GPSDestDistanceRef", "D"},
    {"$$$/Kelvra/Metadata/GPS/Distance=Destination Distance", kXMP_NS_EXIF, "GPSDestDistance", "D"},
    {"$$$/Kelvra/Metadata/GPS/AreaInformation=Area Information", kXMP_NS_EXIF, "GPSAreaInformation", "D"},
    {"$$$/Kelvra/Metadata/GPS/Differential=GPS Differential", kXMP_NS_EXIF, "GPSDifferential", "D"},
};

// Read-only throughout; the first twelve rows, up to Vibrance, are shown by default and the rest
// are not. Label and property can differ, for example Blacks names "Shadows" and Recovery names
// "HighlightRecovery", so match on the property. The four rows with a null namespace have names of
// their own beginning with "Gloam".
const FieldRow kGloamFields[] = {
    {"$$$/Kelvra/Metadata/Gloam/Filename=Raw Filename", kXMP_NS_CameraRaw, "RawFileName", "D"},
    {"$$$/Kelvra/Metadata/Gloam/WhiteBalance=White Balance", nullptr, "GloamLWB", "D"},
    {"$$$/Kelvra/Metadata/Gloam/Temperature=Temperature", kXMP_NS_CameraRaw, "Temperature", "D"},
    {"$$$/Kelvra/Metadata/Gloam/Tint=Tint", kXMP_NS_CameraRaw, "Tint", "D"},
    {"$$$/Kelvra/Metadata/Gloam/Exposure=Exposure", kXMP_NS_CameraRaw, "Exposure", "D"},
    {"$$$/Kelvra/Metadata/Gloam/Recovery=Recovery", kXMP_NS_CameraRaw, "HighlightRecovery", "D"},
    {"$$$/Kelvra/Metadata/Gloam/FillLight=Fill Light", kXMP_NS_CameraRaw, "FillLight", "D"},
    {"$$$/Kelvra/Metadata/Gloam/Blacks=Blacks", kXMP_NS_CameraRaw, "Shadows", "D"},
    {"$$$/Kelvra/Metadata/Gloam/Brightness=Brightness", kXMP_NS_CameraRaw, "Brightness", "D"},
    {"$$$/Kelvra/Metadata/Gloam/Contrast=Contrast", kXMP_NS_CameraRaw, "Contrast", "D"},
    {"$$$/Kelvra/Metadata/Gloam/Clarity=Clarity", kXMP_NS_CameraRaw, "Clarity", "D"},
    {"$$$/Kelvra/Metadata/Gloam/Vibrance=Vibrance", kXMP_NS_CameraRaw, "Vibrance", "D"},
    {"$$$/Kelvra/Metadata/Gloam/Saturation=Saturation", kXMP_NS_CameraRaw, "Saturation", ""},
    {"$$$/Kelvra/Metadata/Gloam/ParametricHighlights=Parametric Highlights", kXMP_NS_CameraRaw, "ParametricHighlights", ""},
    {"$$$/Kelvra/Metadata/Gloam/ParametricLights=Parametric Lights", kXMP_NS_CameraRaw, "ParametricLights", ""},
    {"$$$/Kelvra/Metadata/Gloam/ParametricDarks=Parametric Darks", kXMP_NS_CameraRaw, "ParametricDarks", ""},
    {"$$$/Kelvra/Metadata/Gloam/ParametricShadows=Parametric Shadows", kXMP_NS_CameraRaw, "ParametricShadows", ""},
    {"$$$/Kelvra/Metadata/Gloam/Sharpness=Sharpness", kXMP_NS_CameraRaw, "Sharpness", ""},
    {"$$$/Kelvra/Metadata/Gloam/SharpnessRadius=Sharpness Radius", kXMP_NS_CameraRaw, "SharpenRadius", ""},
    {"$$$/Kelvra/Metadata/Gloam/SharpnessDetail=Sharpness Detail", kXMP_NS_CameraRaw, "SharpenDetail", ""},
    {"$$$/Kelvra/Metadata/Gloam/SharpnessEdgeMasking=Sharpness Edge Masking", kXMP_NS_CameraRaw, "SharpenEdgeMasking", ""},
    {"$$$/Kelvra/Metadata/Gloam/LuminanceSmoothing=Luminance Smoothing", kXMP_NS_CameraRaw, "LuminanceSmoothing", ""},
    {"$$$/Kelvra/Metadata/Gloam/ColorNoiseReduction=Color Noise Reduction", kXMP_NS_CameraRaw, "ColorNoiseReduction", ""},
    {"$$$/Kelvra/Metadata/Gloam/ChromAberrRC=Chromatic Aberration R/C", kXMP_NS_CameraRaw, "ChromaticAberrationR", ""},
    {"$$$/Kelvra/Metadata/Gloam/ChromAberrBY=Chromatic Aberration B/Y", kXMP_NS_CameraRaw, "ChromaticAberrationB", ""},
    {"$$$/Kelvra/Metadata/Gloam/Defringe=Defringe", nullptr, "GloamDefringe", ""},
    {"$$$/Kelvra/Metadata/Gloam/VignetteAmount=Vignette Amount", kXMP_NS_CameraRaw, "VignetteAmount", ""},
    {"$$$/Kelvra/Metadata/Gloam/VignetteMidpoint=Vignette Midpoint", kXMP_NS_CameraRaw, "VignetteMidpoint", ""},
    {"$$$/Kelvra/Metadata/Gloam/PostCropVingetteAmount=Post-Crop Vignette Amount", kXMP_NS_CameraRaw, "PostCropVignetteAmount", ""},
    {"$$$/Kelvra/Metadata/Gloam/PostCropVingetteMidpoint=Post-Crop Vignette Midpoint", kXMP_NS_CameraRaw, "PostCropVignetteMidpoint", ""},
    {"$$$/Kelvra/Metadata/Gloam/PostCropVingetteFeather=Post-Crop Vignette Feather", kXMP_NS_CameraRaw, "PostCropVignetteFeather", ""},
    {"$$$/Kelvra/Metadata/Gloam/PostCropVingetteRoundness=Post-Crop Vignette Roundness", kXMP_NS_CameraRaw, "PostCropVignetteRoundness", ""},
    {"$$$/Kelvra/Metadata/Gloam/ShadowTint=Shadow Tint", kXMP_NS_CameraRaw, "ShadowTint", ""},
    {"$$$/Kelvra/Metadata/Gloam/RedHue=Red Hue", kXMP_NS_CameraRaw, "RedHue", ""},
    {"$$$/Kelvra/Metadata/Gloam/RedSat=Red Saturation", kXMP_NS_CameraRaw, "RedSaturation", ""},
    {"$$$/Kelvra/Metadata/Gloam/GreenHue=Green Hue", kXMP_NS_CameraRaw, "GreenHue", ""},
    {"$$$/Kelvra/Metadata/Gloam/GreenSat=Green Saturation", kXMP_NS_CameraRaw, "GreenSaturation", ""},
    {"$$$/Kelvra/Metadata/Gloam/BlueHue=Blue Hue", kXMP_NS_CameraRaw, "BlueHue", ""},
    {"$$$/Kelvra/Metadata/Gloam/BlueSat=Blue Saturation", kXMP_NS_CameraRaw, "BlueSaturation", ""},
    {"$$$/Kelvra/Metadata/Gloam/Cropped=Cropped", nullptr, "GloamCrop", ""},
    {"$$$/Kelvra/Metadata/Gloam/Curve=Tone Curve", nullptr, "GloamCurve", ""},
    {"$$$/Kelvra/Metadata/Gloam/CameraProfile=Camera Profile", kXMP_NS_CameraRaw, "CameraProfile", ""},
};

// Every row is shown by default. The descriptive rows, artist to release date and instrument, can
// be edited; the technical ones, such as sample rate and channels, cannot. Duration sits in the
// basic XMP namespace, the others in the dynamic media one.
const FieldRow kAudioFields[] = {
    {"$$$/Kelvra/Metadata/Audio/Artist=Artist", kXMP_NS_XMP_DM, "artist", "ED"},
    {"$$$/Kelvra/Metadata/Audio/Album=Album", kXMP_NS_XMP_DM, "album", "EMD"},
    {"$$$/Kelvra/Metadata/Audio/TrackNumber=Track Number", kXMP_NS_XMP_DM, "trackNumber", "ED"},
    {"$$$/Kelvra/Metadata/Audio/Genre=Genre", kXMP_NS_XMP_DM, "genre", "ED"},
    {"$$$/Kelvra/Metadata/Audio/Composer=Composer", kXMP_NS_XMP_DM, "composer", "ED"},
    {"$$$/Kelvra/Metadata/Audio/Engineer=Engineer", kXMP_NS_XMP_DM, "engineer", "ED"},
    {"$$$/Kelvra/Metadata/Audio/ReleaseDate=Release Date", kXMP_NS_XMP_DM, "releaseDate", "ED"},
    {"$$$/Kelvra/Metadata/Audio/SampleRate=Sample Rate", kXMP_NS_XMP_DM, "audioSampleRate", "D"},
    {"$$$/Kelvra/Metadata/Audio/AudioSampleType=Audio Sample Type", kXMP_NS_XMP_DM, "audioSampleType", "D"},
    {"$$$/Kelvra/Metadata/Audio/Channels=Channels", kXMP_NS_XMP_DM, "audioChannelType", "D"},
    {"$$$/Kelvra/Metadata/Audio/Duration=Duration", kXMP_NS_XMP, "duration", "D"},
    {"$$$/Kelvra/Metadata/Audio/RelativeTimeReference=BWF Time Reference", kXMP_NS_XMP_DM, "relativeTimeReference", "D"},
    {"$$$/Kelvra/Metadata/Audio/Format=Format", kXMP_NS_XMP_DM, "audioCompressor", "MD"},
    {"$$$/Kelvra/Metadata/Audio/Loop=Loop", kXMP_NS_XMP_DM, "loop", "D"},
    {"$$$/Kelvra/Metadata/Audio/NumberOfBeats=Number of Beats", kXMP_NS_XMP_DM, "numberOfBeats", "D"},
    {"$$$/Kelvra/Metadata/Audio/Tempo=Tempo", kXMP_NS_XMP_DM, "tempo", "D"},
    {"$$$/Kelvra/Metadata/Audio/Key=Key", kXMP_NS_XMP_DM, "key", "D"},
    {"$$$/Kelvra/Metadata/Audio/StrechMethod=Stretch Method", kXMP_NS_XMP_DM, "stretchMode", "D"},
    {"$$$/Kelvra/Metadata/Audio/Instrument=Instrument", kXMP_NS_XMP_DM, "instrument", "ED"},
};

// The properties with a slash are paths to a field inside a structure; the "xmpDM" prefix in the
// timecode paths is one that RegisterExtraXMPNamespaces registers. Rows about tape, scene, shot
// and log can be edited, the technical ones cannot.
const FieldRow kVideoFields[] = {
    {"$$$/Kelvra/Metadata/Video/FrameRate=Frame Rate", kXMP_NS_XMP_DM, "videoFrameRate", "D"},
    {"$$$/Kelvra/Metadata/Video/FrameWidth=Frame Width", kXMP_NS_XMP_DM, "videoFrameSize/stDim:w", "D"},
    {"$$$/Kelvra/Metadata/Video/FrameHeight=Frame Height", kXMP_NS_XMP_DM, "videoFrameSize/stDim:h", "D"},
    {"$$$/Kelvra/Metadata/Video/PixelAspectRatio=Pixel Aspect Ratio", kXMP_NS_XMP_DM, "videoPixelAspectRatio", "D"},
    {"$$$/Kelvra/Metadata/Video/Compressor=Compressor", kXMP_NS_XMP_DM, "videoCompressor", "MD"},
    {"$$$/Kelvra/Metadata/Video/FieldOrder=Field Order", kXMP_NS_XMP_DM, "videoFieldOrder", "D"},
    {"$$$/Kelvra/Metadata/Video/AlphaMode=Alpha Mode", kXMP_NS_XMP_DM, "videoAlphaMode", "D"},
    {"$$$/Kelvra/Metadata/Video/TapeName=Tape Name", kXMP_NS_XMP_DM, "tapeName", "EMD"},
    {"$$$/Kelvra/Metadata/Video/AlternateTapeName=Alternate Tape name", kXMP_NS_XMP_DM, "altTapeName", "EMD"},
    {"$$$/Kelvra/Metadata/Video/Scene=Scene", kXMP_NS_XMP_DM, "scene", "ED"},
    {"$$$/Kelvra/Metadata/Video/ShotTake=Shot/Take", kXMP_NS_XMP_DM, "shotName", "EMD"},
    {"$$$/Kelvra/Metadata/Video/DateShot=DateShot", kXMP_NS_XMP_DM, "shotDate", "ED"},
    {"$$$/Kelvra/Metadata/Video/logComment=Log Comment", kXMP_NS_XMP_DM, "logComment", "EMD"},
    {"$$$/Kelvra/Metadata/Video/StartTimecode=Start Timecode", kXMP_NS_XMP_DM, "startTimecode/xmpDM:timeValue", "D"},
    {"$$$/Kelvra/Metadata/Video/AlternateTimecode=Alternate Timecode", kXMP_NS_XMP_DM, "altTimecode/xmpDM:timeValue", "D"},
};

// Both rows have an empty label. The log comment also appears in kVideoFields, where it can be
// edited; here it cannot.
const FieldRow kHistoryFields[] = {
    {"", kXMP_NS_Tessaline, "History", "MD"},
    {"", kXMP_NS_XMP_DM, "logComment", "MD"},
};

// The namespace is "", so this field's key is ".PlimsyComment".
const FieldRow kPlimsyFields[] = {
    {"$$$/Kelvra/Metadata/Plimsy/Comment=Comment", "", "PlimsyComment", "MD"},
};


// This table and the next three hold a single unlabelled row each, so the group heading is the
// only caption given here.
const FieldRow kFontsFields[] = {{"", kXMP_NS_XMP_TPg, "Fonts", "D"}};
const FieldRow kLinkedFilesFields[] = {{"", kXMP_NS_XMP_MM, "Ingredients", "D"}};
const FieldRow kPlatesFields[] = {{"", kXMP_NS_XMP_TPg, "PlateNames", "D"}};
const FieldRow kColorantsFields[] = {{"", kXMP_NS_XMP_TPg, "Colorants", "D"}};

// One fixed group: its heading and id, its starting state, and the rows it is filled from.
struct GroupRow {
  const char* label;
  // Differs for each fixed group; custom panels all share "fileinfoRoot" instead.
  const char* id;
  // Starting state only: LoadMetadataPreferences runs after the table has been built from these
  // values.
  bool expanded;
  // Copied unchanged into the group's shownState; the legacy IPTC group has 0, all the others have
  // 2.
  int32_t shownState;
  // A bare pointer does not know how long its array is, hence the count beside it.
  const FieldRow* fields;
  size_t count;
};

// Works out the row count from the array itself, so adding a row to a table needs no change here.
// The rows argument must be the array's own name: with a pointer, sizeof would measure the pointer
// and give a wrong count.
#define GROUP(label, id, expanded, shown, rows)                                                    \
  { label, id, expanded, shown, rows, sizeof(rows) / sizeof(rows[0]) }

// The order here is the order of the groups in the built table, with custom panels following. The
// three IPTC groups start collapsed, all others expanded. A new field table takes effect only once
// it has an entry here.
const GroupRow kGroups[] = {
    GROUP("$$$/Kelvra/Metadata/Head/File=File Properties", "fileRoot", true, 2, kFileFields),
    GROUP("$$$/Kelvra/Metadata/Head/IPTC=IPTC (IIM, legacy)", "iptcRoot", false, 0, kIptcFields),
    GROUP("$$$/Kelvra/Metadata/Head/IPTCCore=IPTC Core", "iptcCoreRoot", false, 2,
          kIptcCoreFields),
    GROUP("$$$/Kelvra/Metadata/Head/IPTCExt=IPTC Extension", "iptcExtRoot", false, 2,
          kIptcExtFields),
    GROUP("$$$/Kelvra/Metadata/Head/Fonts=Fonts", "fontsRoot", true, 2, kFontsFields),
    GROUP("$$$/Kelvra/Metadata/Head/LinkedFiles=Linked Files", "linkedFilesRoot", true, 2,
          kLinkedFilesFields),
    GROUP("$$$/Kelvra/Metadata/Head/Plates=Plates", "platesRoot", true, 2, kPlatesFields),
    GROUP("$$$/Kelvra/Metadata/Head/DocumentSwatches=Document Swatches", "colorantsRoot", true, 2,
          kColorantsFields),
    GROUP("$$$/Kelvra/Metadata/Head/Exif=Camera Data (Exif)", "exifRoot", true, 2, kExifFields),
    GROUP("$$$/Kelvra/Metadata/Head/GPS=GPS", "gpsRoot", true, 2, kGpsFields),
    GROUP("$$$/Kelvra/Metadata/Head/Gloam=Gloam", "rawRoot", true, 2, kGloamFields),
    GROUP("$$$/Kelvra/Metadata/Head/Audio=Audio", "audioRoot", true, 2, kAudioFields),
    GROUP("$$$/Kelvra/Metadata/Head/Video=Video", "videoRoot", true, 2, kVideoFields),
    GROUP("$$$/Kelvra/Metadata/Head/History=Edit History", "historyRoot", true, 2,
          kHistoryFields),
    GROUP("$$$/Kelvra/Metadata/Head/Plimsy=Plimsy", "plimsyRoot", true, 2, kPlimsyFields),
};

#undef GROUP

// Case-sensitive, and the order of letters does not matter: HasFlag("EXCD", 'C') is true and
// HasFlag("", 'D') is false.
bool HasFlag(const char* flags, char flag) { return std::strchr(flags, flag) != nullptr; }

// The one table shared by all the functions below. Empty means not built yet, and
// SetMetadataGroups and ClearMetadataGroups replace its contents, so pointers or references to
// single groups or fields must not be kept across them.
MetadataGroupList gGroups;

/// The custom panels' namespace and property texts, kept for the run so
/// that fields can point at them (a set never moves its elements).
const char* KeepText(const CString& text) {
  // Lives as long as the program and is never emptied, because copies of the groups may outlive
  // gGroups and still point into it.
  static std::set<std::string> kept;
  // For a text already in the set, insert answers the existing element. Twenty items of one
  // namespace therefore share one string, and building the table again adds nothing for panels
  // that are unchanged.
  return kept.insert(text.UTF8String()).first->c_str();
}

/// White space trimmed at both ends, then one trailing ":" removed.
CString CustomLabel(const CString& label) {
  std::string text = label.UTF8String();
  const char* space = " \t\r\n\f\v";
  // For " Title: " the first kept character is at 1 and the last at 6, so six characters,
  // "Title:", remain and the colon is then dropped to give "Title".
  const size_t first = text.find_first_not_of(space);
  // A label of nothing but white space has no first character; leaving here keeps npos out of
  // substr, which would throw.
  if (first == std::string::npos)
    return CString();
  text = text.substr(first, text.find_last_not_of(space) - first + 1);
  // Just one colon goes: "Size::" becomes "Size:", and a lone ":" becomes an empty label.
  if (!text.empty() && text.back() == ':')
    text.pop_back();
  return CString::FromUTF8(text);
}

// Starts an empty group for one panel. All custom groups get the same id, so only the label, which
// is the panel's name taken as it is, tells them apart.
MetadataGroup NewCustomGroup(const CString& panelName) {
  MetadataGroup group;
  group.label = panelName;
  group.id = CString("fileinfoRoot");
  group.expanded = true;
  group.shownState = 2;
  return group;
}

} // namespace

// Fields --------------------------------------------------------------------------------------

CString MetadataField::Key() const {
  // Namespace, a dot, then the property, with null read as "". A file size field with a null
  // namespace gives ".FileSize". The same property listed in two groups gives the same key twice.
  std::string key = namespaceURI != nullptr ? namespaceURI : "";
  key += '.';
  if (property != nullptr)
    key += property;
  return CString::FromUTF8(key);
}

// Compares texts, not pointers, since custom panel fields point at KeepText's copies and not at
// the constants. The null checks come first because strcmp must not get a null; a field without a
// namespace therefore matches nothing, not even a null uri.
bool MetadataField::IsNamespace(const char* uri) const {
  return namespaceURI != nullptr && uri != nullptr && std::strcmp(namespaceURI, uri) == 0;
}

// Both parts must match. IsNamespace has already refused a null ns or namespace, but name itself
// must not be null.
bool MetadataField::IsProperty(const char* ns, const char* name) const {
  return IsNamespace(ns) && property != nullptr && std::strcmp(property, name) == 0;
}

// The table -----------------------------------------------------------------------------------

void RegisterExtraXMPNamespaces() {
  // However often this is called, the registration runs once, and calls made meanwhile from
  // another thread wait until it is done.
  static std::once_flag once;
  std::call_once(once, [] {
    // Each pair is a namespace URI and the prefix suggested for it. Property paths and packets
    // refer to namespaces by prefix, so a URI has to be registered before they can be used with
    // it.
    const char* const pairs[][2] = {
        {kXMP_NS_CameraRaw, "glw"},      {kXMP_NS_EXIF_Aux, "exif-aux"},
        {kXMP_NS_XMP_TPg, "xmpTPg"},     {kXMP_NS_XMP_Graphics, "xapG"},
        {kXMP_NS_XMP_DM, "xmpDM"},       {KelvraCore::kNS_HierarchicalKeywords, "ar"},
        {kXMP_NS_IPTCExt, "Iptc4xmpExt"}, {kXMP_NS_PLUS, "plus_1_"},
    };
    for (const auto& pair : pairs) {
      // The try stands inside the loop so that one refused pair does not stop those after it. It
      // also keeps exceptions from leaving the call_once, which would otherwise count as not done
      // and run again at the next call.
      try {
        SXMPMeta::RegisterNamespace(pair[0], pair[1], nullptr);
      } catch (...) {
        // A URI the library already knows keeps its prefix.
      }
    }
  });
}

// With build false this only looks, and may answer an empty list. The answer is the shared table
// itself, so changes made through it are seen by every later caller.
MetadataGroupList& GetMetadataGroups(bool build) {
  if (build && gGroups.empty())
    BuildMetadataGroups();
  return gGroups;
}

// Replaces the whole table with a copy. Handing in an empty list has the same effect as clearing
// it: the next request with build set makes the table anew.
void SetMetadataGroups(const MetadataGroupList& groups) { gGroups = groups; }

// Afterwards the table counts as not built, so a later build reads the custom panels and the
// preferences again.
void ClearMetadataGroups() { gGroups.clear(); }

// Appends one field at the end of the group. The ns and property pointers are kept, not the texts
// behind them, so both must stay valid for as long as any copy of the field; literals and KeepText
// results do. The position is stored as given and is not checked against the number of fields
// already there.
void AddMetadataField(uint32_t position, MetadataGroup& group, const char* ns, const char* property,
                      const CString& label, bool editable, bool extensionKind, bool multiLine,
                      bool choice, bool structured, int32_t shown, int32_t containerKind) {
  MetadataField field;
  field.namespaceURI = ns;
  field.property = property;
  field.label = label;
  field.row = position;
  field.editable = editable;
  field.extensionKind = extensionKind;
  field.multiLine = multiLine;
  field.choice = choice;
  field.structured = structured;
  // Only exactly 1 means shown; any other number leaves the field hidden.
  field.shown = shown == 1;
  field.containerKind = containerKind;
  group.fields.push_back(std::move(field));
}

// Makes a fresh list from the static tables and leaves gGroups alone, so it can also supply the
// defaults while a changed table is in use.
MetadataGroupList MakeFixedMetadataGroups() {
  MetadataGroupList groups;
  for (const GroupRow& row : kGroups) {
    MetadataGroup group;
    group.label = CString(row.label);
    group.id = CString(row.id);
    group.expanded = row.expanded;
    group.shownState = row.shownState;
    for (size_t i = 0; i < row.count; ++i) {
      // The row number restarts in each group, so it means something only together with its group:
      // Keywords is row 2 in the legacy IPTC group and row 12 in IPTC Core.
      const FieldRow& f = row.fields[i];
      AddMetadataField(static_cast<uint32_t>(i), group, f.ns, f.property, CString(f.label),
                       HasFlag(f.flags, 'E'), HasFlag(f.flags, 'X'), HasFlag(f.flags, 'M'),
                       HasFlag(f.flags, 'C'), HasFlag(f.flags, 'S'), HasFlag(f.flags, 'D') ? 1 : 0,
                       0);
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

// Reads the library's custom items through one session and gathers them into groups. Answers an
// empty list when the library cannot be started, has no dynamic panels, gives no session or
// refuses the simulated dialog, so the fixed groups are still usable without it.
MetadataGroupList MakeCustomPanelGroups() {
  MetadataGroupList groups;
  bool exist = false;
  // The order counts: the library may be called only after InitializeFileInfoLibrary answered
  // true, and exist is worth reading only after its call answered 0.
  if (!InitializeFileInfoLibrary() || FileInfoDoDynamicPanesExist(exist) != 0 || !exist)
    return groups;
  FileInfoSettings settings;
  settings.locale = GetUILocale();
  FileInfoSession session = FileInfoMake_Internal(settings);
  // With no session there is nothing to dispose, so this return may skip the clean-up at the end.
  if (session == nullptr)
    return groups;
  // Term is called only when this start succeeded, but the session is disposed either way.
  if (FileInfoDoSimulateDialogForCustomPanelDataRecInit(session) == 0) {
    MetadataGroup current;
    // Tells the first item apart from a change of panel; comparing names alone would miss a first
    // panel whose name is empty, since lastPanel starts out empty too.
    bool started = false;
    CString lastPanel;
    uint32_t position = 0;
    for (;;) {
      FileInfoPanelItem item;
      bool more = false;
      // An error ends the reading just as the regular end does, and the items read up to then are
      // kept. The item that comes with more set to false is not used.
      if (FileInfoGetNextPanelItemRecord(session, item, more) != 0 || !more)
        break;
      // Groups are made from runs of equal panel names, not from all items of a name: panels in
      // the order A, A, B, A give three groups, A with two fields, B with one and A again with
      // one.
      if (!started || item.panelName != lastPanel) {
        // The finished group is moved out just before current gets a new one, so the moved-from
        // object is not read.
        if (started && !current.fields.empty())
          groups.push_back(std::move(current));
        current = NewCustomGroup(item.panelName);
        // Numbers the fields from 0 within each panel, as the fixed groups do.
        position = 0;
        started = true;
      }
      lastPanel = item.panelName;
      // This item type marks a container, which gets containerKind 1 and is never editable, even
      // when the library does not call it read-only.
      const bool container = item.itemType == CString("cat_container_edit_text");
      // KeepText is needed because item is gone at the end of this pass while the field keeps only
      // pointers. Custom fields are all multi-line and shown, and never choice, structured or of
      // the extension kind.
      AddMetadataField(position++, current, KeepText(item.namespaceURI), KeepText(item.property),
                       CustomLabel(item.label), !item.readOnly && !container, false, true, false,
                       false, 1, container ? 1 : 0);
    }
    // The loop stores a group only when the next one begins, so the last panel has to be stored
    // here.
    if (started && !current.fields.empty())
      groups.push_back(std::move(current));
    // Closes the simulated dialog while the session still exists; it has to come before the
    // disposal.
    FileInfoDoSimulateDialogForCustomPanelDataRecTerm(session);
  }
  FileInfoDispose(session);
  return groups;
}

// Does nothing when a table is already there, so preferences or groups set earlier are not
// overwritten; call ClearMetadataGroups first to force a new build.
void BuildMetadataGroups() {
  if (!gGroups.empty())
    return;
  // Comes first, so that the prefixes are known before any of the new fields can be used to look
  // up a property.
  RegisterExtraXMPNamespaces();
  // Builds into a local list. If something throws on the way, gGroups is still empty and the next
  // request tries again, instead of finding half a table.
  MetadataGroupList groups = MakeFixedMetadataGroups();
  // The loop keeps the temporary list alive until it ends, so its groups can be moved out one by
  // one; they land behind all the fixed groups.
  for (MetadataGroup& group : MakeCustomPanelGroups())
    groups.push_back(std::move(group));
  // Must come before the preferences are loaded: with the table already in place, a request for it
  // made during the loading finds it filled and does not start a second build.
  gGroups = std::move(groups);
  LoadMetadataPreferences();
}

} // namespace KelvraUI
