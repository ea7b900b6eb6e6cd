//===- common/FileKinds.cpp - Kind texts and MIME types of files ----------===//
//
// Four fixed tables, searched in order (first match wins) on the
// lower-cased input: extension to kind, extension to MIME type, file type
// to MIME type, MIME type to kind. Kinds are localised-string keys.
//
//===----------------------------------------------------------------------===//
#include "common/FileSystemUtilities.h"

#include <cstring>
#include <iterator>
#include <vector>

using Tarvo::CString;

namespace KelvraCommon {
namespace {

// One row of a lookup table. Both pointers refer to string literals, so a value found by Find
// stays valid for the whole run. The key must be in lower case, because it is compared exactly
// with input that Lower has already changed.
struct Entry {
  const char* key;
  const char* value;
};

// Extensions are written without a dot, and several may share one kind. This table is much shorter
// than the extension lists below: "gif", for example, has no row here, but its MIME type image/gif
// has a kind in kMimeKinds. A caller can therefore still reach a kind text by converting the
// extension to a MIME type first.
constexpr Entry kExtensionKinds[] = {
    {"fn", "$$$/Kelvra/FileKind/FN=Fennic document"},
    {"dcst", "$$$/Kelvra/FileKind/SRV=Sarvo document"},
    {"flst", "$$$/Kelvra/FileKind/SRV=Sarvo document"},
    {"svdb", "$$$/Kelvra/FileKind/SRV=Sarvo document"},
    {"svdl", "$$$/Kelvra/FileKind/SRV=Sarvo document"},
    {"lnst", "$$$/Kelvra/FileKind/SRV=Sarvo document"},
    {"svdt", "$$$/Kelvra/FileKind/SRV=Sarvo document"},
    {"pdfs", "$$$/Kelvra/FileKind/SRV=Sarvo document"},
    {"prst", "$$$/Kelvra/FileKind/SRV=Sarvo document"},
    {"exe", "$$$/Kelvra/FileKind/EXE=Executable"},
    {"zip", "$$$/Kelvra/FileKind/ZIP=ZIP archive"},
    {"tar", "$$$/Kelvra/FileKind/TAR=TAR archive"},
    {"sit", "$$$/Kelvra/FileKind/SIT=StuffIt archive"},
    {"db", "$$$/Kelvra/FileKind/System=System file"},
    {"jpg", "$$$/Kelvra/FileKind/JPEG=JPEG file"},
    {"jpeg", "$$$/Kelvra/FileKind/JPEG=JPEG file"},
    {"jpe", "$$$/Kelvra/FileKind/JPEG=JPEG file"},
    {"vqd", "$$$/Kelvra/FileKind/VQD=Tessaline document"},
    {"vqb", "$$$/Kelvra/FileKind/VQD=Tessaline document"},
    {"crw", "$$$/Kelvra/FileKind/CRW=Gloam image"},
    {"nef", "$$$/Kelvra/FileKind/CRW=Gloam image"},
    {"tif", "$$$/Kelvra/FileKind/TIFF=TIFF image"},
    {"tiff", "$$$/Kelvra/FileKind/TIFF=TIFF image"},
    {"svg", "$$$/Kelvra/FileKind/SVG=SVG file"},
    {"svgz", "$$$/Kelvra/FileKind/SVG=SVG file"},
    {"cp", "$$$/Kelvra/FileKind/CPP=C++ source file"},
    {"cpp", "$$$/Kelvra/FileKind/CPP=C++ source file"},
    {"hp", "$$$/Kelvra/FileKind/HPP=C++ header file"},
    {"hpp", "$$$/Kelvra/FileKind/HPP=C++ header file"},
    {"c", "$$$/Kelvra/FileKind/C=C source file"},
    {"php", "$$$/Kelvra/FileKind/PHP=PHP source file"},
    {"h", "$$$/Kelvra/FileKind/H=C header file"},
    {"collection", "$$$/Kelvra/FileKind/COLLECTION=Kelvra Collection file"},
};

// MIME type first, then its extensions, ending with null.
constexpr const char* kMimeExtensions[][23] = {
    {"image/jpeg", "jpg", "jpeg", "jpe", nullptr},
    {"application/tessaline", "vqd", "vqb", nullptr},
    {"application/vnd.tovik.fennic", "fn", "fnt", "tse", nullptr},
    {"image/gif", "gif", nullptr},
    {"image/png", "png", nullptr},
    {"text/rtf", "rtf", nullptr},
    {"image/bmp", "bmp", nullptr},
    {"application/pdf", "pdf", nullptr},
    {"application/vnd.tovik.sarvo", "srvd", "srv", "dcst", "flst", "svdb", "svdl", "lnst", "svdt",
     nullptr},
    {"application/vnd.tovik.quolm", "qlm", nullptr},
    {"text/html", "html", "htm", nullptr},
    {"text/plain", "txt", nullptr},
    {"application/postscript", "ps", nullptr},
    {"image/tiff", "tiff", "tif", nullptr},
    {"image/epsf", "eps", nullptr},
    {"text/css", "css", nullptr},
    {"text/xml+svg", "svg", "svgz", nullptr},
    {"application/exe", "exe", nullptr},
    {"application/x-zip-compressed", "zip", nullptr},
    {"application/x-tar", "tar", nullptr},
    {"application/x-stuffit", "sit", nullptr},
    {"application/x-gzip", "gz", nullptr},
    {"application/mac-binhex40", "hqx", nullptr},
    {"application/mp4", "mp4", nullptr},
    {"application/vnd.ms-word", "doc", "docx", nullptr},
    {"application/smil", "smi", nullptr},
    {"application/vnd.tovik.pdx", "pdx", nullptr},
    {"application/vnd.tovik.xfdf", "xfdf", nullptr},
    {"application/fdf", "fdf", nullptr},
    {"application/vnd.ms-excel", "xls", "xlsx", nullptr},
    {"application/vnd.ms-powerpoint", "ppt", "pptx", nullptr},
    {"text/xml", "xml", nullptr},
    {"audio/3gpp", "3gp", nullptr},
    {"audio/3gpp2", "3g2", nullptr},
    {"audio/aiff", "aiff", nullptr},
    {"audio/basic", "au", nullptr},
    {"audio/mp3", "mp3", nullptr},
    {"audio/wav", "wav", nullptr},
    {"audio/x-drsc", "drsc", nullptr},
    {"audio/x-drst", "drst", nullptr},
    {"audio/midi", "mid", nullptr},
    {"audio/cel", "cel", nullptr},
    {"audio/aac", "aac", nullptr},
    {"image/pcd", "pcd", nullptr},
    {"video/quicktime", "mov", nullptr},
    {"video/mpeg", "mpeg", "mpg", nullptr},
    {"text/javascript", "js", "jsx", nullptr},
    {"application/x-brellow-vimble", "vmf", nullptr},
    {"application/vimble", "vma", nullptr},
    {"video/x-vmv", "vmv", "vm4", nullptr},
    {"image/gloam", "arw", "crw", "cr2", "dcr", "erf", "kdc", "mef", "mfw", "mos", "mrw",  "nef",
     "nrw",         "orf", "pef", "raf", "raw", "rwl", "rw2", "srf", "sr2", "x3f", nullptr},
    {"image/dng", "dng", nullptr},
    {"application/dicom", "dcm", nullptr},
    {"text/calendar", "ics", nullptr},
    {"text/x-vcard", "vcf", nullptr},
    {"text/cpp", "cpp", nullptr},
    {"text/c", "c", nullptr},
    {"text/h", "h", nullptr},
    {"text/csv", "csv", nullptr},
    {"text/log", "log", nullptr},
    {"application/rdf+xml", "xmp", nullptr},
    {"application/vnd.ms-project", "mpp", nullptr},
    {"application/x-stuffitx", "sitx", nullptr},
    {"application/x-temporary", "tmp", nullptr},
    {"application/vnd.ms-excel.template", "xlt", nullptr},
    {"application/pcx", "pcx", nullptr},
    {"application/pkcs7-signature", "p7s", nullptr},
    {"application/x-data", "dat", nullptr},
    {"video/x-ms-wmv", "wmv", nullptr},
    {"application/tga", "tga", nullptr},
    {"application/iff", "iff", nullptr},
    {"application/quarkxpress", "qxd", nullptr},
    {"application/x-scitec-bitmap", "sct", nullptr},
};

// A four-character file type and its MIME type. The fifth char holds the literal's terminating 0
// and takes no part in the comparison.
struct TypeEntry {
  char type[5];
  const char* mime;
};

// Types are matched by their exact four bytes, so case counts and short names are padded with a
// space. The answer may differ from the one for an extension of the same format: the type "ZIP "
// gives application/zip, while the extension "zip" gives application/x-zip-compressed.
constexpr TypeEntry kTypeMimes[] = {
    {"PDF ", "application/pdf"},
    {"SVd3", "application/vnd.tovik.sarvo"},
    {"8BVQ", "application/tessaline"},
    {"8BVB", "application/tessaline"},
    {"TIFF", "image/tiff"},
    {"JPEG", "image/jpeg"},
    {"GIFf", "image/gif"},
    {"PNG ", "image/png"},
    {"TEXT", "text/plain"},
    {"WDBN", "application/vnd.ms-word"},
    {"XLS ", "application/vnd.ms-excel"},
    {"VMFL", "application/x-brellow-vimble"},
    {"ZIP ", "application/zip"},
    {"MPG3", "audio/mp3"},
    {"WAVE", "audio/wav"},
};

// Different spellings of one type each have a row with the same kind, as the seven Targa names do.
// A row for an "application/x-" type also takes precedence over the fallback in
// ConvertMIMETypeToString: without its row, application/x-tar would be described by the bare text
// after the prefix. The row for application/binary gives a kind to the last-resort answer of
// ConvertFileExtensionToMIMEType.
constexpr Entry kMimeKinds[] = {
    {"inode/symlink", "$$$/Kelvra/FileKind/Alias=Alias"},
    {"application/x-executable", "$$$/Kelvra/FileKind/UnixExecutable=Unix Executable File"},
    {"application/x-desktop", "$$$/Kelvra/FileKind/Launcher=Application Launcher"},
    {"image/jpeg", "$$$/Kelvra/FileKind/JPEG=JPEG file"},
    {"application/tessaline", "$$$/Kelvra/FileKind/VQD=Tessaline document"},
    {"application/x-tessaline", "$$$/Kelvra/FileKind/VQD=Tessaline document"},
    {"application/vnd.tovik.tessaline", "$$$/Kelvra/FileKind/VQD=Tessaline document"},
    {"application/vnd.tovik.fennic", "$$$/Kelvra/FileKind/FN=Fennic document"},
    {"image/gif", "$$$/Kelvra/FileKind/GIF=GIF image"},
    {"application/pdf", "$$$/Kelvra/FileKind/PDF=PDF document"},
    {"application/vnd.tovik.sarvo", "$$$/Kelvra/FileKind/SRV=Sarvo document"},
    {"application/vnd.tovik.quolm", "$$$/Kelvra/FileKind/QLM=Quolm story"},
    {"text/html", "$$$/Kelvra/FileKind/HTML=HTML web page"},
    {"text/javascript", "$$$/Kelvra/FileKind/JS=Javascript document"},
    {"text/plain", "$$$/Kelvra/FileKind/TXT=Plain text document"},
    {"text/rtf", "$$$/Kelvra/FileKind/RTF=RTF document"},
    {"text/xml", "$$$/Kelvra/FileKind/XML=XML document"},
    {"application/postscript", "$$$/Kelvra/FileKind/PS=PostScript document"},
    {"image/tiff", "$$$/Kelvra/FileKind/TIFF=TIFF image"},
    {"image/epsf", "$$$/Kelvra/FileKind/EPSF=EPSF document"},
    {"text/css", "$$$/Kelvra/FileKind/CSS=CSS style sheet"},
    {"text/xml+svg", "$$$/Kelvra/FileKind/SVG=SVG file"},
    {"application/binary", "$$$/Kelvra/FileKind/AppBinary=Binary document"},
    {"application/exe", "$$$/Kelvra/FileKind/Executable=Executable"},
    {"application/dicom", "$$$/Kelvra/FileKind/Dicom=Dicom document"},
    {"application/fdf", "$$$/Kelvra/FileKind/FDF=FDF document"},
    {"application/mac-binhex40", "$$$/Kelvra/FileKind/MacBinHex=BinHex4.0 file"},
    {"application/mp4", "$$$/Kelvra/FileKind/MP4=MP4 file"},
    {"application/smil", "$$$/Kelvra/FileKind/SMIL=SMIL document"},
    {"application/vnd.tovik.pdx", "$$$/Kelvra/FileKind/PDX=PDX document"},
    {"application/vnd.tovik.xfdf", "$$$/Kelvra/FileKind/XFDF=XFDF document"},
    {"application/vnd.ms-excel", "$$$/Kelvra/FileKind/EXCEL=Excel document"},
    {"application/vnd.ms-powerpoint", "$$$/Kelvra/FileKind/POWERPOINT=PowerPoint document"},
    {"application/vnd.ms-word", "$$$/Kelvra/FileKind/WORD=Word document"},
    {"application/x-gzip", "$$$/Kelvra/FileKind/GZIP=GZIP archive"},
    {"application/x-brellow-vimble", "$$$/Kelvra/FileKind/VimbleMovie=Movie for Vimble Player"},
    {"application/vimble", "$$$/Kelvra/FileKind/VimbleDocument=Vimble Document"},
    {"application/x-stuffit", "$$$/Kelvra/FileKind/SIT=StuffIt archive"},
    {"application/x-tar", "$$$/Kelvra/FileKind/TAR=TAR archive"},
    {"application/x-zip-compressed", "$$$/Kelvra/FileKind/ZIP=ZIP archive"},
    {"audio/3gpp", "$$$/Kelvra/FileKind/3GPP=3GPP file"},
    {"audio/3gpp2", "$$$/Kelvra/FileKind/3GPP2=3GPP2 file"},
    {"audio/aiff", "$$$/Kelvra/FileKind/AIFF=AIFF file"},
    {"audio/basic", "$$$/Kelvra/FileKind/BASIC=Basic audio file"},
    {"audio/mp3", "$$$/Kelvra/FileKind/MP3=MP3 file"},
    {"audio/wav", "$$$/Kelvra/FileKind/WAV=Wave file"},
    {"audio/cel", "$$$/Kelvra/FileKind/CEL=Loop File"},
    {"audio/x-drsc", "$$$/Kelvra/FileKind/DRSC=Druvet score document"},
    {"audio/x-drst", "$$$/Kelvra/FileKind/DRST=Druvet score template"},
    {"audio/aac", "$$$/Kelvra/FileKind/AAC=MPEG-2 audio file"},
    {"audio/midi", "$$$/Kelvra/FileKind/midi=MIDI audio file"},
    {"image/bmp", "$$$/Kelvra/FileKind/BMP=BMP image"},
    {"image/gloam", "$$$/Kelvra/FileKind/CRW=Gloam image"},
    {"image/dng", "$$$/Kelvra/FileKind/DNG=DNG image"},
    {"image/pcd", "$$$/Kelvra/FileKind/PCD=Photo CD image"},
    {"image/png", "$$$/Kelvra/FileKind/PNG=PNG image"},
    {"video/mpeg", "$$$/Kelvra/FileKind/MPEG=MPEG video"},
    {"video/quicktime", "$$$/Kelvra/FileKind/Quicktime=Quicktime video"},
    {"video/x-vmv", "$$$/Kelvra/FileKind/VMV=Video for Vimble Player"},
    {"text/calendar", "$$$/Kelvra/FileKind/ICS=Calendar data"},
    {"text/x-vcard", "$$$/Kelvra/FileKind/VCF=vCard file"},
    {"text/cpp", "$$$/Kelvra/FileKind/CPP=C++ source file"},
    {"text/c", "$$$/Kelvra/FileKind/C=C source file"},
    {"text/h", "$$$/Kelvra/FileKind/H=C header file"},
    {"text/csv", "$$$/Kelvra/FileKind/CSV=CSV data file"},
    {"text/log", "$$$/Kelvra/FileKind/log=Log file"},
    {"application/rdf+xml", "$$$/Kelvra/FileKind/XMP=XMP file"},
    {"application/vnd.ms-project", "$$$/Kelvra/FileKind/mpp=Microsoft Project file"},
    {"application/x-stuffitx", "$$$/Kelvra/FileKind/SITX=StuffIt X archive"},
    {"application/x-temporary", "$$$/Kelvra/FileKind/tmp=Temporary file"},
    {"application/vnd.ms-excel.template", "$$$/Kelvra/FileKind/xlt=Excel template"},
    {"application/pcx", "$$$/Kelvra/FileKind/pcx=Paintbrush graphic"},
    {"application/pkcs7-signature", "$$$/Kelvra/FileKind/p7s=Signature file"},
    {"application/x-data", "$$$/Kelvra/FileKind/dat=Data file"},
    {"video/x-ms-wmv", "$$$/Kelvra/FileKind/wmv=Windows media"},
    {"application/tga", "$$$/Kelvra/FileKind/tga=Truevision Targa graphic"},
    {"application/x-tga", "$$$/Kelvra/FileKind/tga=Truevision Targa graphic"},
    {"application/x-targa", "$$$/Kelvra/FileKind/tga=Truevision Targa graphic"},
    {"image/tga", "$$$/Kelvra/FileKind/tga=Truevision Targa graphic"},
    {"image/x-tga", "$$$/Kelvra/FileKind/tga=Truevision Targa graphic"},
    {"image/targa", "$$$/Kelvra/FileKind/tga=Truevision Targa graphic"},
    {"image/x-targa", "$$$/Kelvra/FileKind/tga=Truevision Targa graphic"},
    {"application/iff", "$$$/Kelvra/FileKind/iff=Amiga bitmap graphic"},
    {"application/x-iff", "$$$/Kelvra/FileKind/iff=Amiga bitmap graphic"},
    {"image/iff", "$$$/Kelvra/FileKind/iff=Amiga bitmap graphic"},
    {"image/x-iff", "$$$/Kelvra/FileKind/iff=Amiga bitmap graphic"},
    {"application/quarkxpress", "$$$/Kelvra/FileKind/qxd=QuarkXpress document"},
    {"application/x-quark-express", "$$$/Kelvra/FileKind/qxd=QuarkXpress document"},
    {"application/x-scitec-bitmap", "$$$/Kelvra/FileKind/Scitex=Scitex CT image"},
};

// Lower-cases only the ASCII letters A to Z, working on the UTF-8 bytes. The bytes of a multi-byte
// character all lie outside that range, so accented and other non-ASCII letters pass through
// unchanged, and the result does not depend on the locale.
std::string Lower(const CString& text) {
  // The length is passed explicitly, so the copy does not rely on a terminating 0. An empty text
  // takes the other branch, where its byte pointer is not used at all.
  std::string bytes =
      text.Bytes() ? std::string(reinterpret_cast<const char*>(text.UTF8Bytes()), text.Bytes())
                   : std::string();
  for (char& c : bytes)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return bytes;
}

// The array is taken by reference so that N comes from the table itself; a row added to a table is
// searched without a count to update. The whole key must match: "jp" does not find "jpg". Null
// means no row matched, and callers must test for it before using the result.
template <std::size_t N> const char* Find(const Entry (&table)[N], const std::string& key) {
  for (const Entry& e : table)
    if (key == e.key)
      return e.value;
  return nullptr;
}

// The conversion runs on each call and nothing is cached here, unlike the MIME types below, which
// are fixed texts that need no conversion.
CString Localized(const char* key) {
  CString s(key);
  s.ConvertZString();
  return s;
}

} // namespace

// Answers an empty string for an empty or unknown extension, so the caller has to supply its own
// text for that case. "JPG" is lowered to "jpg", finds the JPEG row and comes back as that row's
// converted text. A leading dot is not removed, so ".jpg" finds nothing.
CString FileSystemUtilities::ConvertFileExtensionToString(const CString& extension) {
  if (extension.IsEmpty())
    return CString();
  const char* key = Find(kExtensionKinds, Lower(extension));
  return key ? Localized(key) : CString();
}

// Tries four sources in a fixed order: the extension table, the file type table, a type made up
// from the extension, and last application/binary. A known extension therefore wins over the file
// type: "jpg" with the type "PDF " answers image/jpeg. The result is never empty.
CString FileSystemUtilities::ConvertFileExtensionToMIMEType(const CString& extension,
                                                            unsigned long fileType) {
  // Each row's type made once and shared by every answer.
  static const std::vector<CString> kRowTypes = [] {
    // Entry r of this vector belongs to row r of kMimeExtensions, and the search below relies on
    // that when it returns kRowTypes[r]. The loop must add exactly one entry for each row, in
    // table order.
    std::vector<CString> types;
    for (const auto& row : kMimeExtensions)
      types.emplace_back(row[0]);
    return types;
  }();
  const std::string lower = Lower(extension);
  if (!lower.empty()) {
    // The inner search starts at 1 because slot 0 holds the MIME type, and it stops at the null.
    // Each row must keep that null: the image/gloam row fills all 23 slots with its type, 21
    // extensions and the null, so one more extension there needs a wider array.
    for (std::size_t r = 0; r < std::size(kMimeExtensions); ++r)
      for (std::size_t i = 1; kMimeExtensions[r][i] != nullptr; ++i)
        if (lower == kMimeExtensions[r][i])
          return kRowTypes[r];
  }
  // Reached when the extension is empty or is in no row, so the file type decides only where the
  // extension could not.
  for (const TypeEntry& e : kTypeMimes) {
    // Packs the four characters with the first one in the highest byte: "PDF " becomes 0x50444620.
    // The casts to uint8_t come first because a plain char may be signed, and a negative one would
    // spread set bits over the bytes above it when widened.
    const uint32_t code = (uint32_t(uint8_t(e.type[0])) << 24) |
                          (uint32_t(uint8_t(e.type[1])) << 16) |
                          (uint32_t(uint8_t(e.type[2])) << 8) | uint32_t(uint8_t(e.type[3]));
    if (fileType == code)
      return CString(e.mime);
  }
  // An extension that no table knows still gets a type of its own: "FOO" gives
  // "application/x-foo". ConvertMIMETypeToString can turn such a type back into "foo". A made-up
  // type can also meet a row of kMimeKinds: "desktop" gives application/x-desktop, which has the
  // launcher kind.
  if (!lower.empty()) {
    CString mime("application/x-");
    mime.Append(extension);
    CString lowered;
    // The extension was appended as the caller spelled it, so the whole type is lowered here,
    // after joining. The byte count goes to AssignUTF8 along with the pointer.
    const std::string bytes = Lower(mime);
    lowered.AssignUTF8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return lowered;
  }
  // Left for an item with no extension and no known file type.
  return CString("application/binary");
}

// Looks for a row first and only then falls back on the type's own text. An empty result means
// that the type has no row and does not begin with "application/x-"; an empty input ends there
// too.
CString FileSystemUtilities::ConvertMIMETypeToString(const CString& mimeType) {
  const char* key = Find(kMimeKinds, Lower(mimeType));
  if (key)
    return Localized(key);
  if (!mimeType.StartsWithASCII("application/x-", false))
    return CString();
  // The prefix "application/x-" is 14 characters long, so the copy starts just after it:
  // "application/x-foo" is described as "foo".
  CString rest(mimeType, 14, mimeType.Count());
  rest.ConvertZString();
  return rest;
}

} // namespace KelvraCommon
