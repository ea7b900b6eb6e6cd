//===- core/cachedb/SqlStoreMetadata.cpp - Metadata rows of a record -------===//
//
// A record's metadata in four forms: the packet and its searchable text in
// the node row, keyword links to shared keyword rows, one row of metadata
// columns and the swatch rows (the last three for the file system only).
//
// Every text is cut to its column at a character boundary before it is
// bound: the server runs in strict mode and would refuse a longer one, and
// a keyword is looked up with the same cut text it was inserted with.
//
//===----------------------------------------------------------------------===//

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/cachedb/RecordCache.h"
#include "core/cachedb/SqlStore.h"
#include "core/cachedb/SqlStoreInternal.h"
#include "core/cachedb/StoreText.h"
#include "core/metadata/CameraValues.h"
#include "core/metadata/DocumentStructures.h"
#include "core/metadata/FieldDisplayStrings.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataDisplayStrings.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/NumberFormatters.h"
#include "core/nodes/PersistentRecord.h"
#include "framework/runtime/CError.h"
#include "framework/text/NumberConversion.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;
namespace SS = SqlStatements;

namespace {

constexpr size_t kMaxPacketBytes = 1024000;
// Column widths: TEXT and MEDIUMTEXT hold bytes, VARCHAR(n) characters.
constexpr size_t kSqlStoreMetadataTextBytes = 65535;
constexpr size_t kSqlStoreMetadataMediumTextBytes = 16777215;
constexpr size_t kKeywordCharacters = 255;
constexpr size_t kGroupNameCharacters = 76;
constexpr size_t kSwatchNameCharacters = 255;
constexpr unsigned kDuplicateEntry = 1062;

bool EqualsIgnoringAsciiCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n)
    return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

bool EndsWithIgnoringAsciiCase(const std::string& text, const char* suffix) {
  size_t n = std::strlen(suffix);
  return text.size() >= n && EqualsIgnoringAsciiCase(text.substr(text.size() - n), suffix);
}

std::string Cut(const CString& text, size_t characters) {
  return StoreText::CutToCharacters(text.UTF8String(), characters);
}
std::string CutBytes(const CString& text, size_t bytes) { return StoreText::CutToBytes(text.UTF8String(), bytes); }

void SqlStoreMetadataTextOrNull(Params& params, const std::string& text) {
  if (text.empty())
    params.Null();
  else
    params.Bytes(text);
}

/// A decimal column of 4 digits with one decimal: NULL when empty or out
/// of its range (a strict server refuses what does not fit).
struct Decimal41 {
  bool present = false;
  float value = 0;
};
Decimal41 ReadDecimal41(const CString& text) {
  Decimal41 out;
  if (text.IsEmpty())
    return out;
  double value = Tarvo::LocalizedStringToFloat(text);
  if (!(value >= -999.9 && value <= 999.9))
    return out;
  out.present = true;
  out.value = static_cast<float>(value);
  return out;
}

/// The 17 values of a metadata row after its id, in parameter order.
struct MetaValues {
  std::string texts[14]; // title to preservedFilename
  Decimal41 focalLength, focalLength35;
  bool hasIso = false;
  int32_t iso = 0;

  void Bind(Params& params) const {
    for (const std::string& text : texts)
      SqlStoreMetadataTextOrNull(params, text);
    if (focalLength.present)
      params.Float(focalLength.value);
    else
      params.Null();
    if (focalLength35.present)
      params.Float(focalLength35.value);
    else
      params.Null();
    if (hasIso)
      params.Int32(iso);
    else
      params.Null();
  }
};

} // namespace

CString SqlStore::GetMetadataDisplayText(const MetadataPtr& metadata, const char* ns, const char* name) {
  try {
    return GetMetadataDisplayString(boost::shared_ptr<KelvraNode>(), metadata, ns, name, 0);
  } catch (...) {
    return CString();
  }
}

bool SqlStore::BuildXmpText(const MetadataPtr& metadata, CString& text) {
  if (!metadata)
    return false;
  SXMPIterator iterator(metadata->GetXMP(), kXMP_IterJustLeafNodes);
  std::string ns, path, value, previous, out;
  unsigned options = 0;
  bool any = false;
  while (iterator.Next(&ns, &path, &value, &options)) {
    if (options & kXMP_SchemaNode)
      continue;
    if (!any || ns != previous) {
      out += ' ';
      out += ns;
      previous = ns;
    }
    any = true;
    // Embedded thumbnails are no text to search.
    if (!EndsWithIgnoringAsciiCase(path, ":image")) {
      out += ' ';
      out += path;
      out += ' ';
      out += value;
    }
  }
  if (any)
    text = CString::FromUTF8(out);
  return any;
}

CString SqlStore::GetFlashCode(const MetadataPtr& metadata) {
  if (!metadata)
    return CString();
  std::string fired = metadata->GetProperty(kNS_EXIF, "Flash/exif:Fired").UTF8String();
  if (fired.empty())
    return CString();
  if (EqualsIgnoringAsciiCase(fired, "false")) {
    std::string function = metadata->GetProperty(kNS_EXIF, "Flash/exif:Function").UTF8String();
    return CString(EqualsIgnoringAsciiCase(function, "true") ? "-1" : "1");
  }
  CString returned = metadata->GetProperty(kNS_EXIF, "Flash/exif:Return");
  int32_t code = returned.IsEmpty() ? 0 : Tarvo::StringToInt32(returned);
  switch (code) {
  case 0:
    return CString("0");
  case 2:
    return CString("2");
  case 3:
    return CString("3");
  default:
    return CString("4");
  }
}

CString SqlStore::GetIsoText(const MetadataPtr& metadata) {
  std::string text;
  if (!metadata)
    return CString();
  try {
    unsigned options = 0;
    if (metadata->GetXMP().GetProperty(kNS_EXIF, "ISOSpeedRatings", &text, &options) &&
        (options & kXMP_PropValueIsArray)) {
      text.clear();
      metadata->GetXMP().GetArrayItem(kNS_EXIF, "ISOSpeedRatings", 1, &text);
      if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        text.clear();
    }
  } catch (...) {
    // What was read so far.
  }
  return CString::FromUTF8(text);
}

uint32_t SqlStore::GetOrCreateKeywordId(const CString& keyword) {
  std::string text =
      StoreText::CutToCharacters(StoreText::Decompose(StoreText::LowerAscii(keyword.UTF8String())), kKeywordCharacters);
  if (text.empty())
    return 0;
  Impl& d = *fImpl;
  Params params;
  params.Bytes(text);
  ServerLock lock(d.mutex);
  MYSQL_STMT* insert = d.Handle(SS::kInsertKeyword, SS::kFileSystem);
  if (mysql_stmt_bind_param(insert, params.Binds()) != 0)
    d.ThrowStatementError(insert, "mysql_stmt_bind_param() failed");
  if (mysql_stmt_execute(insert) == 0)
    return static_cast<uint32_t>(mysql_stmt_insert_id(insert));
  if (mysql_stmt_errno(insert) != kDuplicateEntry)
    d.ThrowStatementError(insert, SS::Text(SS::kInsertKeyword, SS::kFileSystem).c_str());
  static const ColumnSpec kId[1] = {{ColumnKind::kUInt32, 4, 0}};
  MYSQL_STMT* select = d.Handle(SS::kSelectKeywordId, SS::kFileSystem);
  d.BindAndExecute(select, params);
  StoredRows rows;
  d.StoreRows(select, kId, 1, rows);
  return rows.rows == 1 && !rows.At(0, 0).isNull ? static_cast<uint32_t>(rows.At(0, 0).value) : 0;
}

void SqlStore::WriteKeywordLinks(uint32_t nodeId, const MetadataPtr& metadata, bool replace) {
  std::vector<uint32_t> ids;
  if (metadata) {
    std::string item;
    for (int index = 1; metadata->GetXMP().GetArrayItem(kNS_Tessaline, "Keywords", index, &item); ++index) {
      if (item.empty())
        continue;
      uint32_t id = GetOrCreateKeywordId(CString::FromUTF8(item));
      if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
    }
  }
  // Only numbers of our own go into the texts.
  std::string node = std::to_string(nodeId);
  ServerLock lock(fImpl->mutex);
  if (!ids.empty()) {
    std::string insert = "INSERT IGNORE INTO FileSystem_NodesKeywords (nodeId, keywordId) VALUES ";
    std::string list;
    for (size_t i = 0; i < ids.size(); ++i) {
      std::string id = std::to_string(ids[i]);
      insert += (i ? ",(" : "(") + node + "," + id + ")";
      list += (i ? "," : "") + id;
    }
    fImpl->RunText(insert.c_str());
    if (replace) {
      std::string drop =
          "DELETE FROM FileSystem_NodesKeywords WHERE nodeId = " + node + " AND keywordId NOT IN (" + list + ")";
      fImpl->RunText(drop.c_str());
    }
  } else if (replace) {
    std::string drop = "DELETE FROM FileSystem_NodesKeywords WHERE nodeId = " + node;
    fImpl->RunText(drop.c_str());
  }
}

void SqlStore::WriteSwatches(const PersistentRecord& record, const MetadataPtr& metadata) {
  std::string url = record.GetFileUrl().UTF8String();
  size_t dot = url.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : url.substr(dot + 1);
  if (!EqualsIgnoringAsciiCase(extension, "ai") && !EqualsIgnoringAsciiCase(extension, "ase") &&
      !EqualsIgnoringAsciiCase(extension, "pdf") && !EqualsIgnoringAsciiCase(extension, "svg"))
    return;
  uint32_t id = static_cast<uint32_t>(record.GetRecordId());
  std::vector<SwatchEntry> swatches;
  if (metadata)
    GetSwatchNames(*metadata, swatches);
  Impl& d = *fImpl;
  Params key;
  key.UInt32(id);
  ServerLock lock(d.mutex);
  d.BindAndExecute(d.Handle(SS::kDeleteSwatchesById, SS::kFileSystem), key);
  MYSQL_STMT* insert = d.Handle(SS::kInsertSwatch, SS::kFileSystem);
  for (const SwatchEntry& swatch : swatches) {
    Params params;
    params.UInt32(id);
    params.Bytes(StoreText::CutToCharacters(StoreText::Decompose(swatch.groupName.UTF8String()), kGroupNameCharacters));
    params.Bytes(
        StoreText::CutToCharacters(StoreText::Decompose(swatch.swatchName.UTF8String()), kSwatchNameCharacters));
    d.BindAndExecute(insert, params);
  }
}

void SqlStore::WriteMetaRow(const PersistentRecord& record, const MetadataPtr& metadata) {
  MetaValues values;
  if (metadata) {
    boost::shared_ptr<KelvraNode> none;
    auto display = [&](const char* ns, const char* name) {
      return GetMetadataDisplayString(none, metadata, ns, name, 0);
    };
    auto field = [&](const char* key) {
      return GetFieldDisplayString(none, metadata, CString(key), FieldDisplayMode::ValueOnly);
    };
    values.texts[0] = CutBytes(GetMetadataDisplayText(metadata, kNS_Tessaline, "Title"), kSqlStoreMetadataTextBytes);
    values.texts[1] = Cut(metadata->GetProperty(kNS_Tessaline, "Urgency"), 255);
    values.texts[2] = CutBytes(field("copyright"), kSqlStoreMetadataTextBytes);
    values.texts[3] = CutBytes(display(kNS_EXIF, "ColorSpace"), kSqlStoreMetadataTextBytes);
    values.texts[4] = Cut(display(kNS_TIFF, "Model"), 255);
    values.texts[5] = CutBytes(field("exposure"), kSqlStoreMetadataTextBytes);
    values.texts[6] = Cut(metadata->GetProperty(kNS_EXIF, "ExposureMode"), 20);
    values.texts[7] = CutBytes(GetMetadataDisplayStringForKey(none, metadata, "ExposureBias"), kSqlStoreMetadataTextBytes);
    values.texts[8] = Cut(metadata->GetProperty(kNS_EXIF, "ExposureProgram"), 20);
    values.texts[9] = GetFlashCode(metadata).UTF8String();
    values.texts[10] = CutBytes(GetWhiteBalanceDisplayString(metadata), kSqlStoreMetadataTextBytes);
    values.texts[11] = Cut(display("", "GPSAltitude"), 255);
    values.texts[12] = Cut(display(kXMP_NS_EXIF_Aux, "SerialNumber"), 255);
    values.texts[13] = CutBytes(display(kNS_XMPMM, "PreservedFileName"), kSqlStoreMetadataTextBytes);
    values.focalLength = ReadDecimal41(FormatRational(metadata->GetProperty(kNS_EXIF, "FocalLength"), 1));
    values.focalLength35 = ReadDecimal41(FormatRational(metadata->GetProperty(kNS_EXIF, "FocalLengthIn35mmFilm"), 1));
    if (values.focalLength35.present && static_cast<int>(values.focalLength35.value) == 0)
      values.focalLength35.present = false;
    CString iso = GetIsoText(metadata);
    values.hasIso = iso.NotEmpty();
    values.iso = values.hasIso ? Tarvo::StringToInt32(iso) : 0;
  }
  Params params;
  params.UInt32(static_cast<uint32_t>(record.GetRecordId()));
  values.Bind(params);
  values.Bind(params);
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  d.BindAndExecute(d.Handle(SS::kUpsertMeta, SS::kFileSystem), params);
}

bool SqlStore::UpdateMetadata(const PersistentRecord& record) {
  SS::Family family = FamilyOf(record.GetExtensionName());
  uint32_t id = static_cast<uint32_t>(record.GetRecordId());
  MetadataPtr metadata = record.GetMetadata();
  CString caption;
  std::string packet, xmpText;
  if (metadata) {
    if (family == SS::kFileSystem)
      caption = GetMetadataDisplayText(metadata, kNS_Tessaline, "Caption");
    packet = metadata->SerializeToString().UTF8String();
    CString text;
    if (BuildXmpText(metadata, text))
      xmpText = StoreText::CutToBytes(text.UTF8String(), kSqlStoreMetadataMediumTextBytes);
  }
  size_t n = packet.size();
  Params params;
  BoundColumns row(params, SS::kUpdateMetadata);
  row["metadataCookie"].BlobBytes(n > kMaxPacketBytes ? std::string() : record.GetMetadataCookie().UTF8String());
  row["xmpBlob"].BlobBytes(n >= 1 && n <= kMaxPacketBytes ? packet : std::string());
  row["xmpText"].BlobBytes(xmpText);
  SqlStoreMetadataTextOrNull(row["description"], CutBytes(caption, kSqlStoreMetadataTextBytes));
  row["id"].UInt32(id);
  row.Finish();
  {
    Impl& d = *fImpl;
    ServerLock lock(d.mutex);
    ForgetAround forget([&] { d.records->Forget(family, id); });
    d.BindAndExecute(d.Handle(SS::kUpdateMetadata, family), params);
  }
  if (family == SS::kFileSystem) {
    if (n != 0) {
      WriteKeywordLinks(id, metadata, true);
      WriteSwatches(record, metadata);
    }
    WriteMetaRow(record, metadata);
  }
  return true;
}

} // namespace KelvraCore
