//===- scripting/host/ScriptConversions.cpp - Values between program and scripts ===//

#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptThumbnail.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "application/shell/ShellAlerts.h"
#include "common/ZFileSpec.h"
#include "core/metadata/FieldDisplayStrings.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataDisplayStrings.h"
#include "core/cache/KelvraNode.h"
#include "framework/docking/CDrop.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/KelvraLog.h"
#include "platform/xmp/XMPClient.h"
#include "scripting/host/Color.h"
#include "scripting/host/ScriptHostServices.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/nbcore/FileSpec.h"
#include "scriptruntime/nbcore/LiveObject.h"

namespace KelvraScripting {

using NbCore::Array;
using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;

namespace {

/// Looked up once: the lookup folds the name's letter case each time.
const NbCore::Encoder& UTF8() {
  static const NbCore::Encoder& utf8 = *NbCore::Encoder::get("UTF-8");
  return utf8;
}

bool SymbolName(const String& name) {
  if (name.empty()) {
    return false;
  }
  const std::u16string& u = name.units();
  for (std::size_t i = 0; i < u.size(); ++i) {
    char32_t c = u[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
      ++i;
    }
    if (c == 0) {
      return false;
    }
    if (i == 0 ? !NbCore::UnicodeUtils::isSymbolStart(c) : !NbCore::UnicodeUtils::isSymbolChar(c)) {
      return false;
    }
  }
  return true;
}

struct NamedColor {
  const char* name;
  uint32_t rgb;
};
constexpr NamedColor kColorNames[] = {
    {"aqua", 0x00FFFF},   {"black", 0x000000}, {"blue", 0x0000FF},  {"fuchsia", 0xFF00FF},
    {"gray", 0x808080},   {"green", 0x008000}, {"lime", 0x00FF00},  {"maroon", 0x800000},
    {"navy", 0x000080},   {"olive", 0x808000}, {"purple", 0x800080}, {"red", 0xFF0000},
    {"silver", 0xC0C0C0}, {"teal", 0x008080},  {"white", 0xFFFFFF}, {"yellow", 0xFFFF00},
};

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

uint32_t Channel(const Variant& v) {
  const int32_t n = v.getInteger();
  return static_cast<uint32_t>(n < 0 ? 0 : (n > 255 ? 255 : n));
}

} // namespace

// Text --------------------------------------------------------------------------------------

CString ToCString(const String& text) {
  const std::string bytes = UTF8().encode(text);
  return CString::FromUTF8(std::string_view(bytes.c_str()));
}

CString ToCString(const std::string& utf8) {
  return CString::FromUTF8(utf8);
}

String ToNbString(const CString& text) {
  return UTF8().decode(text.UTF8View());
}

String ToNbString(const std::string& utf8) {
  return UTF8().decode(std::string_view(utf8.c_str()));
}

std::string ToStdString(const CString& text) {
  return text.UTF8String();
}

std::string ToStdString(const String& text) {
  return UTF8().encode(text);
}

Variant ToVariant(const CString& text) {
  Variant v;
  v.setString(ToNbString(text));
  return v;
}

bool HasMember(const Variant& value, const String& name) {
  if (value.getType() == Variant::kScriptObject) {
    NbCore::HashTable properties;
    value.getObjectProperties(properties, 0x80010000u, nullptr);
    return properties.find(name, false) != nullptr;
  }
  if (NbCore::LiveObject* live = value.getLiveObject()) {
    uint32_t id = 0;
    int32_t kind = 0;
    return live->getIDForName(name, id, kind, 0x10000) == 0 && kind == NbCore::kMethod;
  }
  return false;
}

CString VariantToCString(const Variant& value) {
  switch (value.getType()) {
  case Variant::kBoolean:
  case Variant::kNumber:
  case Variant::kFile: {
    Variant text = value;
    text.doToString(10);
    return ToCString(text.getString());
  }
  case Variant::kString: return ToCString(value.getString());
  case Variant::kScriptObject:
  case Variant::kLiveObject:
    return HasMember(value, String("toString")) ? ToCString(value.toString()) : CString();
  default: return CString();
  }
}

// Names -------------------------------------------------------------------------------------

bool IsSymbolName(const String& name) {
  return SymbolName(name);
}

bool IsValidMemberName(const String& name) {
  return !name.empty() && SymbolName(name);
}

bool IsValidInfosetName(const String& name) {
  return !name.empty() && SymbolName(name);
}

bool IsValidHandlerName(const String& name) {
  return IsValidMemberName(name) && NbCore::UnicodeUtils::iswlower(name[0]);
}

// Numbers, drops, colours, dates ----------------------------------------------------------------

Variant IntegerToVariant(int32_t n) {
  Variant v;
  v.setInteger(static_cast<uint32_t>(n));
  return v;
}

Variant DropActionToVariant(const Tarvo::CDrop& drop) {
  static const char* const kWords[] = {"none", "move", "copy", "link"};
  const long action = drop.GetDropAction();
  Variant v;
  v.setString(String(action >= 0 && action <= 3 ? kWords[action] : "unknown"));
  return v;
}

uint32_t VariantToColor(const Variant& value) {
  switch (value.getType()) {
  case Variant::kString: {
    std::string text = ToStdString(value.getString().toLower());
    if (!text.empty() && text[0] == '#') {
      text = "0x" + text.substr(1);
      return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 0));
    }
    for (const NamedColor& c : kColorNames) {
      if (text == c.name) {
        return 0xFF000000u | c.rgb;
      }
    }
    return kOpaqueBlack;
  }
  case Variant::kNumber: return value.getUnsigned();
  case Variant::kArray: {
    Array items;
    value.getArray(items);
    if (items.length() < 3) {
      return kOpaqueBlack;
    }
    const uint32_t first = items.length() >= 4 ? 1 : 0;
    const uint32_t alpha = items.length() >= 4 ? Channel(items[0]) : 0xFF;
    return alpha << 24 | Channel(items[first]) << 16 | Channel(items[first + 1]) << 8 | Channel(items[first + 2]);
  }
  case Variant::kLiveObject:
    if (const auto* color = dynamic_cast<const Color*>(value.getLiveObject())) {
      return color->Packed();
    }
    return kOpaqueBlack;
  default: return kOpaqueBlack;
  }
}

std::string DateTimeSource(const XMP_DateTime& date) {
  return "new Date(" + std::to_string(date.year) + "," + std::to_string(date.month - 1) + "," +
         std::to_string(date.day) + "," + std::to_string(date.hour) + "," + std::to_string(date.minute) + "," +
         std::to_string(date.second) + "," + std::to_string(date.nanoSecond / 1000000) + ");";
}

Variant DateTimeToVariant(const XMP_DateTime& date) {
  Variant result;
  if (RiReravi::Engine* engine = GetScriptEngine()) {
    engine->evaluate(String(DateTimeSource(date).c_str()), &result, 0, 0, 0, nullptr, 0);
  }
  return result;
}

// Nodes and lists ---------------------------------------------------------------------------------

CString NodeLookupText(const CString& text) {
  const std::string bytes = text.UTF8String();
  if (bytes.find("/..") == std::string::npos && bytes.find("./") == std::string::npos &&
      bytes.find("~/") == std::string::npos) {
    return text;
  }
  // The library's file specification expands "~" and folds "." and "..";
  // the program's then follows links to the item's full path.
  const String normal = NbCore::FileSpec(ToNbString(text), false).getPath();
  CString path;
  if (ZFileSpec(ToCString(normal)).GetFullPath(path, true, false, false) != 0 || path.IsEmpty()) {
    return ToCString(normal);
  }
  return path;
}

boost::shared_ptr<KelvraCore::KelvraNode> VariantToNode(const Variant& value) {
  CString text;
  if (const auto* thumbnail = dynamic_cast<const ThumbnailBase*>(value.getLiveObject())) {
    return thumbnail->GetNode();
  }
  if (value.getType() == Variant::kString) {
    text = ToCString(value.getString());
  } else if (value.getType() == Variant::kFile) {
    text = ToCString(NbCore::FileSpec(value.getFilePath(), false).getPath());
  } else {
    return {};
  }
  return KelvraCore::KelvraNode::GetNode(NodeLookupText(text), CString());
}

Variant StringVectorToArray(const std::vector<CString>& strings) {
  Array items;
  for (const CString& s : strings) {
    AppendString(items, ToNbString(s));
  }
  Variant v;
  v.setArray(items);
  return v;
}

CString ScriptValueText(const Variant& value) {
  if (value.getType() == Variant::kString) {
    return ToCString(value.getString());
  }
  Variant text = value;
  text.doToString(10);
  return ToCString(text.getString());
}

std::vector<CString> ArrayToStringVector(const Array& array) {
  std::vector<CString> out;
  for (uint32_t i = 0; i < array.length(); ++i) {
    out.push_back(ScriptValueText(array[i]));
  }
  return out;
}

std::list<CString> ArrayToStringList(const Array& array) {
  std::list<CString> out;
  for (uint32_t i = 0; i < array.length(); ++i) {
    out.push_back(ScriptValueText(array[i]));
  }
  return out;
}

// Metadata ------------------------------------------------------------------------------------------

namespace {

bool IsDateProperty(const std::string& ns, const std::string& path) {
  static const struct {
    const char* ns;
    const char* name;
  } kDates[] = {
      {kXMP_NS_XMP, "CreateDate"},         {kXMP_NS_XMP, "ModifyDate"},        {kXMP_NS_XMP, "MetadataDate"},
      {kXMP_NS_Tessaline, "DateCreated"},  {kXMP_NS_TIFF, "DateTime"},         {kXMP_NS_EXIF, "DateTimeOriginal"},
      {kXMP_NS_EXIF, "DateTimeDigitized"}, {kXMP_NS_EXIF, "GPSTimeStamp"},     {kXMP_NS_EXIF, "GPSDateStamp"},
  };
  // The path may carry the namespace's prefix ("xmp:CreateDate").
  const std::size_t colon = path.find(':');
  const std::string name = colon == std::string::npos ? path : path.substr(colon + 1);
  for (const auto& d : kDates) {
    if (ns == d.ns && name == d.name) {
      return true;
    }
  }
  return false;
}

} // namespace

Variant GetMetadataValue(const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                         const boost::shared_ptr<KelvraCore::Metadata>& metadata, const CString& key) {
  const std::string_view text = key.UTF8View();
  const std::size_t hash = text.find('#');
  if (hash == std::string_view::npos || text.find('#', hash + 1) != std::string_view::npos) {
    Variant value;
    value.setString(ToNbString(
        KelvraCore::GetFieldDisplayString(node, metadata, key, KelvraCore::FieldDisplayMode::ValueOnly)));
    return value;
  }
  return GetMetadataValue(node, metadata, text.substr(0, hash), text.substr(hash + 1));
}

Variant GetMetadataValue(const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                         const boost::shared_ptr<KelvraCore::Metadata>& metadata, std::string_view nsPart,
                         std::string_view pathPart) {
  Variant value;
  const std::string ns(nsPart);
  const std::string path(pathPart);
  // A '#' in either part makes a key that names no property of the two.
  const bool oneKey = ns.find('#') == std::string::npos && path.find('#') == std::string::npos;
  if (oneKey && ns.empty()) {
    value.setString(ToNbString(KelvraCore::GetMetadataDisplayStringForKey(node, metadata, path.c_str())));
    return value;
  }
  bool set = false;
  std::string simple;
  unsigned options = 0;
  if (oneKey && metadata && metadata->GetXMP().GetProperty(ns.c_str(), path.c_str(), &simple, &options)) {
    if (options & kXMP_PropValueIsStruct) {
      RiReravi::Engine* engine = RiReravi::Engine::getCurrent();
      Variant object(0, String("Object"), nullptr);
      if (engine && engine->createObject(object, 1)) {
        SXMPIterator fields(metadata->GetXMP(), ns.c_str(), path.c_str(), kXMP_IterJustChildren);
        std::string fieldNs;
        std::string fieldPath;
        std::string fieldValue;
        while (fields.Next(&fieldNs, &fieldPath, &fieldValue, nullptr)) {
          Variant field;
          field.setString(ToNbString(fieldValue));
          Variant name;
          name.setString(ToNbString(fieldPath));
          engine->putProperty(object, name, field, 0);
        }
        value = object;
        set = true;
      }
    } else if (options & kXMP_PropValueIsArray) {
      Array items;
      std::string item;
      for (int i = 1; metadata->GetXMP().GetArrayItem(ns.c_str(), path.c_str(), i, &item, nullptr); ++i) {
        AppendString(items, ToNbString(item));
      }
      value.setArray(items);
      set = true;
    } else if (IsDateProperty(ns, path)) {
      const CString date = metadata->GetProperty(ns.c_str(), path.c_str());
      if (date.NotEmpty()) {
        value.setString(ToNbString(date));
        set = true;
      }
    }
  }
  if (!set) {
    std::string key;
    key.reserve(ns.size() + 1 + path.size());
    key.append(ns).append(1, '#').append(path);
    value.setString(ToNbString(KelvraCore::GetFieldDisplayString(node, metadata, CString::FromUTF8(key),
                                                                 KelvraCore::FieldDisplayMode::ValueOnly)));
  }
  return value;
}

// The report of a failed script ------------------------------------------------------------------------

namespace {

std::optional<Tarvo::CSystemTime> gLastReport;
constexpr double kAlertInterval = 300.0;

/// Restores the two modes the report changes, however it ends.
class SavedModes {
public:
  SavedModes() : fDialogs(GetDisplayDialogs()), fSynchronous(GetSynchronousMode()) {
    SetDisplayDialogs(0);
    SetSynchronousMode(false);
  }
  ~SavedModes() {
    if (fDialogs >= 0) {
      SetDisplayDialogs(fDialogs);
    }
    SetSynchronousMode(fSynchronous);
  }
  SavedModes(const SavedModes&) = delete;
  SavedModes& operator=(const SavedModes&) = delete;

private:
  int32_t fDialogs;
  bool fSynchronous;
};

void Log(const CString& text) {
  KelvraCommon::LogString("%s", text.UTF8String().c_str());
}

} // namespace

void ForgetLastScriptErrorReport() {
  gLastReport.reset();
}

bool ReportScriptError(RiReravi::Engine* engine, CString& fileName, bool isScriptFile) {
  SavedModes modes;
  if (!engine) {
    return true;
  }
  const NbCore::Error error = engine->getError();
  if (!error.isError()) {
    return true;
  }
  const Tarvo::CSystemTime now = Tarvo::CSystemTime::Now();
  const bool intervalPassed = !gLastReport || (now - *gLastReport).Seconds() > kAlertInterval;

  String fullText;
  error.getFullText(fullText);
  const int32_t line = engine->getLine() + 1;
  if (fileName.IsEmpty() || fileName.UTF8String().find("EventHandler") != std::string::npos) {
    fileName = ToCString(NbCore::FileSpec(error.getSource(), false).getPath());
  }

  CString heading;
  if (line >= 0 && fileName.NotEmpty()) {
    heading = CString("$$$/Kelvra/AlertText/JavaScriptErrorFilenameLineNumber=JavaScript error (^0:^1):");
    heading.ConvertZString();
    heading.ReplaceHatParam(0, fileName);
    heading.ReplaceHatParam(1, CString::FromUTF8(std::to_string(line)));
  } else if (fileName.NotEmpty()) {
    heading = CString("$$$/Kelvra/AlertText/JavaScriptErrorFilename=JavaScript error (in ^0):");
    heading.ConvertZString();
    heading.ReplaceHatParam(0, fileName);
  } else {
    heading = CString("$$$/Kelvra/AlertText/JavaScriptErrorNoFilename=JavaScript error:");
    heading.ConvertZString();
  }
  const CString text = ToCString(fullText);

  if (intervalPassed || isScriptFile) {
    const CString guidance(isScriptFile
                               ? "$$$/Kelvra/Scripting/ShortScriptFileErrorGuidance=An error occurred while "
                                 "running this script."
                               : "$$$/Kelvra/Scripting/ShortKelvraExtensionErrorGuidance=An error occurred in a "
                                 "Kelvra extension.");
    KelvraUI::ShowAlert(nullptr, guidance, CString(heading, CString(CString(" "), text)));
  }

  Log(heading);
  String stack;
  if (auto* debug = static_cast<RiReravi::DebugAPI*>(engine->getInterface(RiReravi::kDebugInterface))) {
    stack = debug->getStackTrace(0, 0x7fffffff);
  }
  Log(ToCString(stack));
  Log(text);

  gLastReport = now;
  engine->clearError();
  return false;
}

} // namespace KelvraScripting
