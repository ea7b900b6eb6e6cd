//===- core/metadata/DocumentStructures.cpp - Documents' structured XMP ---===//
#include "core/metadata/DocumentStructures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/metadata/CameraValues.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/DateFormatting.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/ValueWords.h"
#include "framework/text/NumberConversion.h"

namespace KelvraCore {
namespace {

// XMP arrays count from 1, so index 1 gives a path such as "Ingredients[1]". The library reports a
// bad name or namespace by throwing, which is why the loops below call this inside their per-item
// try blocks.
std::string ItemPath(const char* ns, const char* array, int32_t index) {
  std::string path;
  SXMPUtils::ComposeArrayItemPath(ns, array, index, &path);
  return path;
}

// The XMP library puts the prefix registered for fieldNS in front of the field name. The parent
// may itself be a composed path, so calls can be chained: group item, then its "Colorants", then
// one item of that array.
std::string FieldPath(const char* ns, const std::string& parent, const char* fieldNS,
                      const char* field) {
  std::string path;
  SXMPUtils::ComposeStructFieldPath(ns, parent.c_str(), fieldNS, field, &path);
  return path;
}

// A field's stored text ("" when absent).
Tarvo::CString Field(const Metadata& m, const char* ns, const std::string& parent,
                     const char* fieldNS, const char* field) {
  return m.GetProperty(ns, FieldPath(ns, parent, fieldNS, field).c_str());
}

// A number read from outside, truncated toward zero and held to lo..hi
// before any arithmetic (NaN counts as 0).
int32_t TruncateAndClamp(double value, int32_t lo, int32_t hi) {
  // NaN has to be caught first: both range tests below are false for it, and it would reach the
  // integer cast.
  if (std::isnan(value))
    value = 0;
  // With 0..100, "99.9" gives 99, -0.5 gives 0 and infinity gives 100. The range tests run on the
  // double because casting a value outside int32_t is undefined behaviour in C++.
  value = std::trunc(value);
  if (value < lo)
    return lo;
  if (value > hi)
    return hi;
  return static_cast<int32_t>(value);
}

// For values that are already integers: 300 held to 0..255 gives 255, -5 gives 0. Requires lo <=
// hi.
int32_t Clamp(int32_t value, int32_t lo, int32_t hi) { return std::min(std::max(value, lo), hi); }

// Halves away from zero.
int32_t Round(double value) { return static_cast<int32_t>(std::lround(value)); }

// Percent-decoding as node URLs do it ("%" and two hex digits of either
// case become that byte; anything else stays). The URL helpers live above
// this library, so the few lines are repeated here.
std::string PercentDecode(const std::string& in) {
  // Gives the value 0 to 15 of a hex digit, or -1 so that the caller can tell an ordinary
  // character from a digit.
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9')
      return c - '0';
    if (c >= 'a' && c <= 'f')
      return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
      return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    // An escape needs two characters after the "%", so the tail of "100%" or "%4" is copied
    // unchanged, and in[i + 2] stays within the string.
    if (in[i] == '%' && i + 2 < in.size()) {
      const int high = hex(in[i + 1]), low = hex(in[i + 2]);
      if (high >= 0 && low >= 0) {
        // "%2F" gives 2 << 4 | 15 = 47, the "/". The result is one byte, not a character: "%C3%A9"
        // becomes the two UTF-8 bytes of one letter, so text conversion has to wait until the
        // whole string is decoded.
        out.push_back(static_cast<char>(high << 4 | low));
        // Together with the loop's own increment this steps over the whole escape. Output is not
        // scanned again, so "%2541" becomes "%41" and not "A".
        i += 2;
        continue;
      }
    }
    out.push_back(in[i]);
  }
  return out;
}

// The comparison is exact, including case. An ingredient without a linkForm reads as "" and does
// not count as a reference.
bool IsReferenceStream(const Metadata& m, const std::string& item) {
  return Field(m, kNS_XMPMM, item, kNS_ResourceRef, "linkForm").UTF8String() == "ReferenceStream";
}

// Equal ignoring case, diacritics significant, in the user's collation.
bool SamePlateName(const Tarvo::CString& a, const Tarvo::CString& b) {
  return a.Compare(b, false, true, true) == 0;
}

// The key is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its spelling is part of the key and must not be tidied.
const Tarvo::CString& CreatorSeparatorKey() {
  static const Tarvo::CString key("$$$/Kelvra/Metadata/KeywordSeperator=;");
  return key;
}

} // namespace

// Linked files -------------------------------------------------------------------------

void GetIngredientFilePaths(const Metadata& metadata, std::vector<Tarvo::CString>& paths) {
  // Cleared before anything can fail, so a caller never sees paths of an earlier document; an
  // unreadable array leaves the list empty.
  paths.clear();
  int32_t count = 0;
  try {
    count = metadata.GetXMP().CountArrayItems(kNS_XMPMM, "Ingredients");
  } catch (...) {
    return;
  }
  for (int32_t i = 1; i <= count; ++i) {
    // The try block sits inside the loop so that one malformed ingredient is skipped and the ones
    // after it are still read.
    try {
      const std::string item = ItemPath(kNS_XMPMM, "Ingredients", i);
      if (!IsReferenceStream(metadata, item))
        continue;
      const std::string stored = Field(metadata, kNS_XMPMM, item, kNS_ResourceRef, "filePath")
                                     .UTF8String();
      if (stored.empty())
        continue;
      std::string path = PercentDecode(stored);
      // A path is text to show; one with a NUL in it names no file.
      if (path.find('\0') != std::string::npos)
        continue;
      Tarvo::CString text = Tarvo::CString::FromUTF8(path);
      if (text.StartsWithASCII("file:///", false))
        text = Tarvo::CString(text, 7, text.Count() - 7);
      else if (text.StartsWithASCII("file://", true))
        text = Tarvo::CString(text, 5, text.Count() - 5);
      if (text.IsEmpty())
        continue;
      // Duplicates are judged on the finished text, so "a%20b" and "a b" count as one path. The
      // first occurrence keeps its place and document order is preserved.
      if (std::none_of(paths.begin(), paths.end(),
                       [&](const Tarvo::CString& p) { return p.Equals(text); }))
        paths.push_back(text);
    } catch (...) {
    }
  }
}

// Stops at the first reference and looks only at the link form. It can therefore answer true where
// GetIngredientFilePaths finds nothing, for example when the ingredient has no filePath.
bool HasReferencedIngredients(const Metadata& metadata) {
  int32_t count = 0;
  try {
    count = metadata.GetXMP().CountArrayItems(kNS_XMPMM, "Ingredients");
  } catch (...) {
    return false;
  }
  for (int32_t i = 1; i <= count; ++i) {
    try {
      if (IsReferenceStream(metadata, ItemPath(kNS_XMPMM, "Ingredients", i)))
        return true;
    } catch (...) {
    }
  }
  return false;
}

// Fonts -----------------------------------------------------------------------------------

bool GetDocumentFonts(const Metadata& metadata, std::vector<FontEntry>& fonts) {
  fonts.clear();
  int32_t count = 0;
  try {
    count = metadata.GetXMP().CountArrayItems(kNS_XMPTPg, "Fonts");
  } catch (...) {
    return false;
  }
  for (int32_t i = 1; i <= count; ++i) {
    try {
      const std::string item = ItemPath(kNS_XMPTPg, "Fonts", i);
      FontEntry font;
      font.name = Field(metadata, kNS_XMPTPg, item, kNS_Font, "fontFamily");
      // The family name is preferred; fontName is only the fallback, and an entry with neither is
      // left out.
      if (font.name.IsEmpty())
        font.name = Field(metadata, kNS_XMPTPg, item, kNS_Font, "fontName");
      if (font.name.IsEmpty())
        continue;
      font.face = Field(metadata, kNS_XMPTPg, item, kNS_Font, "fontFace");
      // One entry per name: later faces of a family already listed are dropped, so the face shown
      // is that of the first entry in the document.
      if (std::none_of(fonts.begin(), fonts.end(),
                       [&](const FontEntry& f) { return f.name.Equals(font.name); }))
        fonts.push_back(font);
    } catch (...) {
    }
  }
  if (fonts.empty())
    return false;
  // Names that Equals tells apart may still compare as 0 with these flags; the face then decides,
  // and the stable sort leaves full ties in document order.
  std::stable_sort(fonts.begin(), fonts.end(), [](const FontEntry& a, const FontEntry& b) {
    const int byName = a.name.Compare(b.name, false, false, false);
    if (byName != 0)
      return byName < 0;
    return a.face.Compare(b.face, false, false, false) < 0;
  });
  return true;
}

// Swatches --------------------------------------------------------------------------------

bool GetSwatchTint(const Metadata& metadata, const char* colorantItemPath, int32_t& tint) {
  // Set before the read, so the caller has full strength (100) even when the field is absent and
  // the result is false.
  tint = 100;
  const Tarvo::CString text =
      Field(metadata, kNS_XMPTPg, colorantItemPath, kNS_Graphics, "tint");
  if (text.IsEmpty())
    return false;
  // A stored "37.8" gives 37 and "150" gives 100, so callers can divide by 100 and rely on a
  // factor between 0 and 1.
  tint = TruncateAndClamp(Tarvo::StringToFloat(text), 0, 100);
  return true;
}

// Appends to swatches without clearing, because GetSwatches calls it once per group on the same
// list. The result tells whether this call added at least one entry, not whether the list has any.
bool ReadColorants(const Metadata& metadata, std::vector<SwatchEntry>& swatches,
                   const char* colorantArrayPath, int32_t count,
                   const Tarvo::CString& groupName) {
  bool appended = false;
  for (int32_t i = 1; i <= count; ++i) {
    try {
      const std::string item = ItemPath(kNS_XMPTPg, colorantArrayPath, i);
      auto field = [&](const char* name) {
        return Field(metadata, kNS_XMPTPg, item, kNS_Graphics, name);
      };
      SwatchEntry swatch;
      swatch.swatchName = field("swatchName");
      if (swatch.swatchName.IsEmpty())
        continue;
      swatch.groupName = groupName;
      swatch.colorMode = field("mode");
      int32_t tint;
      // The return value is not needed: a swatch without a tint is drawn at 100, which leaves its
      // colour as stored.
      GetSwatchTint(metadata, item.c_str(), tint);
      const double f = tint / 100.0;
      const Tarvo::CString& mode = swatch.colorMode;
      if (mode.CompareASCII("lab", false) == 0) {
        const int32_t l = TruncateAndClamp(Tarvo::StringToFloat(field("L")), 0, 100);
        const int32_t a = Clamp(Tarvo::StringToInt32(field("A")), -128, 127);
        const int32_t b = Clamp(Tarvo::StringToInt32(field("B")), -128, 127);
        // A tint mixes the colour toward white, which is L 100 with a and b at 0. At tint 50, L 40
        // becomes 50 + 20 = 70 and a 30 becomes 15.
        swatch.color = LabToRGB(Round((1 - f) * 100 + l * f), Round(a * f), Round(b * f));
      } else if (mode.CompareASCII("cmyk", false) == 0) {
        int32_t ink[4];
        const char* names[4] = {"cyan", "magenta", "yellow", "black"};
        // Ink amounts are only scaled, with no white term as in the other modes: less ink already
        // means a lighter colour, and tint 0 leaves none.
        for (int k = 0; k < 4; ++k)
          ink[k] = Round(TruncateAndClamp(Tarvo::StringToFloat(field(names[k])), 0, 255) * f);
        swatch.color = CMYKToRGB(ink[0], ink[1], ink[2], ink[3]);
      } else if (mode.CompareASCII("gray", false) == 0) {
        const int32_t g = Clamp(Tarvo::StringToInt32(field("gray")), 0, 255);
        const uint32_t grey = static_cast<uint32_t>(Round((1 - f) * 255 + f * g));
        // Multiplying by 0x010101 copies the grey into all three colour bytes, which works because
        // the mix stays within 0..255. Gray 55 at tint 50 gives 127.5 + 27.5 = 155, so 0xFF9B9B9B.
        swatch.color = 0xFF000000u + grey * 0x010101u;
      } else {
        // Takes "rgb" and also every mode not named above, including an empty one.
        uint32_t rgb[3];
        const char* names[3] = {"red", "green", "blue"};
        for (int k = 0; k < 3; ++k) {
          const int32_t v = Clamp(Tarvo::StringToInt32(field(names[k])), 0, 255);
          // Mixes each channel with white: pure red (255, 0, 0) at tint 50 gives 255, 128, 128,
          // since 127.5 rounds up, and the packed colour is 0xFFFF8080.
          rgb[k] = static_cast<uint32_t>(Round(v * f + (1 - f) * 255));
        }
        swatch.color = 0xFF000000u + rgb[0] * 0x10000u + rgb[1] * 0x100u + rgb[2];
      }
      swatch.colorType = field("type");
      // Added only once all fields are read, so an exception above drops the swatch whole instead
      // of leaving a half-filled one.
      swatches.push_back(swatch);
      appended = true;
    } catch (...) {
    }
  }
  return appended;
}

bool GetSwatches(const Metadata& metadata, std::vector<SwatchEntry>& swatches) {
  swatches.clear();
  const SXMPMeta& packet = metadata.GetXMP();
  int32_t groups = 0;
  try {
    groups = packet.CountArrayItems(kNS_XMPTPg, "SwatchGroups");
    // A document without groups may still list colorants at the top level; these get an empty
    // group name.
    if (groups < 1)
      return ReadColorants(metadata, swatches, "Colorants",
                           packet.CountArrayItems(kNS_XMPTPg, "Colorants"), Tarvo::CString());
  } catch (...) {
    return false;
  }
  bool result = false;
  try {
    for (int32_t i = 1; i <= groups; ++i) {
      const std::string group = ItemPath(kNS_XMPTPg, "SwatchGroups", i);
      Tarvo::CString groupName;
      // Type "0" leaves the group name empty. A group with no type at all reads as "", which is
      // not "0", so its name is used.
      if (Field(metadata, kNS_XMPTPg, group, kNS_Graphics, "groupType").UTF8String() != "0")
        groupName = Field(metadata, kNS_XMPTPg, group, kNS_Graphics, "groupName");
      const std::string colorants = FieldPath(kNS_XMPTPg, group, kNS_Graphics, "Colorants");
      const int32_t count = packet.CountArrayItems(kNS_XMPTPg, colorants.c_str());
      result = ReadColorants(metadata, swatches, colorants.c_str(), count, groupName);
    }
  } catch (...) {
    // The swatches read so far stay.
  }
  return result;
}

// Fills in only the swatch and group names, so colour, mode and type are not read here. Unlike
// GetSwatches it takes the group name whatever the group type is, and it does not look at
// top-level colorants.
bool GetSwatchNames(const Metadata& metadata, std::vector<SwatchEntry>& swatches) {
  swatches.clear();
  const SXMPMeta& packet = metadata.GetXMP();
  try {
    const int32_t groups = packet.CountArrayItems(kNS_XMPTPg, "SwatchGroups");
    for (int32_t i = 1; i <= groups; ++i) {
      const std::string group = ItemPath(kNS_XMPTPg, "SwatchGroups", i);
      const Tarvo::CString groupName =
          Field(metadata, kNS_XMPTPg, group, kNS_Graphics, "groupName");
      const std::string colorants = FieldPath(kNS_XMPTPg, group, kNS_Graphics, "Colorants");
      const int32_t count = packet.CountArrayItems(kNS_XMPTPg, colorants.c_str());
      for (int32_t k = 1; k <= count; ++k) {
        // Two levels of error handling: a bad colorant is skipped here, while a failure in a
        // group's own path or count ends the outer loop.
        try {
          SwatchEntry swatch;
          swatch.groupName = groupName;
          swatch.swatchName = Field(metadata, kNS_XMPTPg, ItemPath(kNS_XMPTPg, colorants.c_str(), k),
                                    kNS_Graphics, "swatchName");
          if (swatch.swatchName.NotEmpty())
            swatches.push_back(swatch);
        } catch (...) {
        }
      }
    }
  } catch (...) {
    // What was read stays.
  }
  return !swatches.empty();
}

// Plates ------------------------------------------------------------------------------------

bool GetPlateNames(const Metadata& metadata, std::vector<PlateEntry>& plates,
                   const std::vector<SwatchEntry>& swatches) {
  // The swatches argument supplies the colours of spot plates, so it should come from GetSwatches;
  // entries from GetSwatchNames match by name but carry no colour that was read.
  plates.clear();
  int32_t count = 0;
  try {
    count = metadata.GetXMP().CountArrayItems(kNS_XMPTPg, "PlateNames");
  } catch (...) {
    return false;
  }
  struct Process {
    const char* name;
    int32_t c, m, y, k;
  } static const kProcess[] = {{"Cyan", 100, 0, 0, 0},
                               {"Magenta", 0, 100, 0, 0},
                               {"Yellow", 0, 0, 100, 0},
                               {"Black", 0, 0, 0, 100}};
  bool appended = false;
  for (int32_t i = 1; i <= count; ++i) {
    try {
      PlateEntry plate;
      plate.plateName = metadata.GetProperty(kNS_XMPTPg, ItemPath(kNS_XMPTPg, "PlateNames", i).c_str());
      if (plate.plateName.IsEmpty())
        continue;
      // The four process names are tried before the swatches, so a swatch called "cyan" cannot
      // change the colour of the Cyan plate.
      const Process* process = nullptr;
      for (const Process& p : kProcess)
        if (SamePlateName(plate.plateName, Tarvo::CString(p.name)))
          process = &p;
      if (process) {
        plate.colorMode = "cmyk";
        plate.colorType = "process";
        plate.color = CMYKToRGB(process->c, process->m, process->y, process->k);
      } else {
        // The first swatch of that name wins, which matters when several groups hold the same name
        // at different tints.
        for (const SwatchEntry& swatch : swatches)
          if (SamePlateName(swatch.swatchName, plate.plateName)) {
            plate.colorMode = swatch.colorMode;
            plate.colorType = swatch.colorType;
            plate.color = swatch.color;
            break;
          }
      }
      // A plate that matches neither a process ink nor a swatch is still listed, with its name and
      // the default values of PlateEntry.
      plates.push_back(plate);
      appended = true;
    } catch (...) {
    }
  }
  return appended;
}

// Artworks ----------------------------------------------------------------------------------

bool ReadArtworkOrObjectDetails(const Metadata& metadata, const char* ns, const char* arrayPath,
                                IptcExtStructList& items) {
  if (ns == nullptr || arrayPath == nullptr ||
      Tarvo::CString(ns).CompareASCII(kNS_IPTCExt, false) != 0 ||
      std::string(arrayPath) != "ArtworkOrObject")
    return false;
  ns = kNS_IPTCExt; // the library's spelling of the URI
  const SXMPMeta& packet = metadata.GetXMP();
  bool result = true;
  try {
    // Counted before the list is cleared: when the arguments are refused or the count throws, the
    // caller's items stay as they were.
    const int32_t count = packet.CountArrayItems(ns, arrayPath);
    items.clear();
    // GetArrayDisplayString takes a shared pointer; this one owns nothing.
    const boost::shared_ptr<Metadata> unowned(boost::shared_ptr<Metadata>(),
                                              const_cast<Metadata*>(&metadata));
    for (int32_t i = 1; i <= count; ++i) {
      IptcExtStructPtr artwork = CreateIptcExtStruct("ArtworkOrObject");
      if (!artwork)
        break;
      const std::string item = ItemPath(ns, arrayPath, i);
      const std::string fieldNS = artwork->GetFieldNamespace().UTF8String();
      // The structure itself says which fields it has. A field that needs no special form goes
      // through the last branch, so only names with their own formatting need a case here.
      for (uint32_t f = 0; f < artwork->GetFieldCount(); ++f) {
        const Tarvo::CString name = artwork->GetFieldName(f);
        try {
          const std::string path = FieldPath(ns, item, fieldNS.c_str(), name.UTF8String().c_str());
          Tarvo::CString value;
          if (name.CompareASCII("AOCreator", false) == 0) {
            // Creators are an array, so they are joined into one text. The pointer passed does not
            // keep the metadata alive and is good only during this call.
            value = GetArrayDisplayString(unowned, ns, path.c_str(), CreatorSeparatorKey());
          } else if (name.CompareASCII("AODateCreated", false) == 0) {
            XMP_DateTime date;
            if (packet.GetProperty_Date(ns, path.c_str(), &date, nullptr)) {
              // A date without a zone is marked as UTC. The clock fields are not touched, and
              // NumericDate writes only month, day and year, so the visible date does not shift.
              if (!date.hasTimeZone) {
                date.hasTimeZone = true;
                date.tzSign = 0;
                date.tzHour = date.tzMinute = 0;
              }
              // A numeric date with all four year digits reads back as the
              // same date when the item is written again; the locale's
              // short style ("3/5/08", "Today") would not.
              if (IsValidDateTime(date, false))
                value = FormatDateTime(date, NumericDate);
            }
          } else if (name.CompareASCII("AOTitle", false) == 0) {
            std::string language, text;
            // With no generic language given, the library looks for the "x-default" title. It also
            // reports the language it chose, which is not used here.
            if (packet.GetLocalizedText(ns, path.c_str(), "", "x-default", &language, &text,
                                        nullptr))
              value = Tarvo::CString::FromUTF8(text);
          } else {
            value = metadata.GetProperty(ns, path.c_str());
          }
          // Also runs when the property is absent or the date is not valid; the field is then set
          // to the empty text.
          artwork->SetFieldValue(name, value);
        } catch (const XMP_Error&) {
          // An XMP error costs only this field: the item is still added with its other fields, and
          // the false result tells the caller that something is missing.
          result = false;
        }
      }
      items.push_back(artwork);
    }
  } catch (...) {
    // Any other failure ends the read. Items completed before it stay in the list, while the one
    // in progress is not added.
    return false;
  }
  return result;
}

} // namespace KelvraCore
