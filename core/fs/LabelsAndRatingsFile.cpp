//===- core/fs/LabelsAndRatingsFile.cpp - Side file of labels --===//
#include "core/fs/LabelsAndRatingsFile.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include <expat.h>

#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/fs/FolderDataFiles.h"
#include "core/cache/CacheElement.h"
#include "core/cache/KelvraNode.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

/// Exists before the first use, outlives the instance.
std::recursive_mutex& CacheLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::unique_ptr<LabelsAndRatingsFile>& InstanceSlot() {
  static std::unique_ptr<LabelsAndRatingsFile> instance;
  return instance;
}

boost::shared_ptr<FileSystemModel> FileModelOf(const boost::shared_ptr<KelvraNode>& node) {
  if (!node)
    return boost::shared_ptr<FileSystemModel>();
  return boost::dynamic_pointer_cast<FileSystemModel>(node->GetModel());
}

/// The file-system model of a node URI or path; empty for none.
boost::shared_ptr<FileSystemModel> FolderModelFor(const CString& key) {
  const CString uri = MakeFileSystemUri(key);
  if (uri.IsEmpty())
    return boost::shared_ptr<FileSystemModel>();
  ExtensionHandlerRef handler = FindExtensionHandlerByName(CString("fileSystem"));
  if (!handler)
    return boost::shared_ptr<FileSystemModel>();
  return boost::dynamic_pointer_cast<FileSystemModel>(handler->MakeModel(uri));
}

void AppendEscaped(std::string& out, const std::string& value) {
  for (char c : value) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '\'': out += "&apos;"; break;
    case '"': out += "&quot;"; break;
    default: out += c;
    }
  }
}

struct Section {
  std::string* out;
  const char* attribute;
};

bool WriteEntry(const char* key, std::size_t keyLength, const CString& value, void* context) {
  auto* section = static_cast<Section*>(context);
  std::string& out = *section->out;
  out += "\n\t\t<item key='";
  AppendEscaped(out, std::string(key, keyLength));
  out += "' ";
  out += section->attribute;
  out += "='";
  AppendEscaped(out, value.UTF8String());
  out += "'/>";
  return true;
}

struct ReadTarget {
  KeyValueTable* labels;
  KeyValueTable* ratings;
};

void StartItem(void* userData, const char* name, const char** attributes) {
  if (std::strcmp(name, "item") != 0)
    return;
  const char* key = "";
  const char* label = "";
  const char* rating = "";
  for (const char** a = attributes; a != nullptr && a[0] != nullptr; a += 2) {
    if (std::strcmp(a[0], "key") == 0)
      key = a[1];
    else if (std::strcmp(a[0], "label") == 0)
      label = a[1];
    else if (std::strcmp(a[0], "rating") == 0)
      rating = a[1];
  }
  if (*key == '\0')
    return;
  auto* target = static_cast<ReadTarget*>(userData);
  if (*label != '\0') {
    target->labels->Set(key, CString::FromUTF8(label), true);
  } else if (*rating != '\0') {
    const long value = std::strtol(rating, nullptr, 10);
    target->ratings->Set(key, CString(std::to_string(int32_t(value)).c_str()), true);
  }
}

void EndItem(void*, const char*) {}

} // namespace

LabelsAndRatingsFile& LabelsAndRatingsFile::GetInstance() {
  std::lock_guard<std::recursive_mutex> hold(CacheLock());
  std::unique_ptr<LabelsAndRatingsFile>& slot = InstanceSlot();
  if (!slot)
    slot = std::make_unique<LabelsAndRatingsFile>();
  return *slot;
}

void LabelsAndRatingsFile::Shutdown() {
  std::lock_guard<std::recursive_mutex> hold(CacheLock());
  std::unique_ptr<LabelsAndRatingsFile>& slot = InstanceSlot();
  if (slot)
    slot->Save();
  slot.reset();
}

// Text -----------------------------------------------------------------------

CString LabelsAndRatingsFile::MakeText() const {
  if (fLabels.IsEmpty() && fRatings.IsEmpty())
    return CString();
  std::string out = "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n"
                    "<kelvradata version='1'>\n";
  if (!fLabels.IsEmpty()) {
    out += "\t<labels version='1'>";
    Section section{&out, "label"};
    fLabels.ForEach(&WriteEntry, &section);
    out += "\n\t</labels>\n";
  }
  if (!fRatings.IsEmpty()) {
    out += "\t<ratings version='1'>";
    Section section{&out, "rating"};
    fRatings.ForEach(&WriteEntry, &section);
    out += "\n\t</ratings>\n";
  }
  out += "</kelvradata>\n";
  return CString::FromUTF8(out);
}

void LabelsAndRatingsFile::ReadText(const CString& text) {
  fLabels.Clear();
  fRatings.Clear();
  if (text.IsEmpty())
    return;
  const std::string bytes = text.UTF8String();
  if (bytes.size() > kMaxFolderDataFileBytes)
    return;
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser == nullptr)
    return;
  // No external entity is ever read: no handler is installed, and
  // parameter entities are not parsed.
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  ReadTarget target{&fLabels, &fRatings};
  XML_SetUserData(parser, &target);
  XML_SetBase(parser, "Workspace XML");
  XML_SetElementHandler(parser, &StartItem, &EndItem);
  XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1); // entries before an error stay
  XML_ParserFree(parser);
}

// Folder ---------------------------------------------------------------------

bool LabelsAndRatingsFile::Save() {
  std::lock_guard<std::recursive_mutex> hold(CacheLock());
  if (!fHasFolder || !fFolder)
    return false;
  if (fDirty) {
    fText = MakeText();
    fFolder->SetLabelsAndRatingsXml(fText);
    fDirty = false;
  }
  return true;
}

bool LabelsAndRatingsFile::SetFolder(const CString& key) {
  if (fHasFolder && key.Equals(fFolderKey))
    return true;
  if (fHasFolder && fDirty)
    Save();
  boost::shared_ptr<FileSystemModel> folder = FolderModelFor(key);
  if (!folder)
    return false;
  CString text;
  if (!folder->GetLabelsAndRatingsXml(text))
    text = CString();
  fText = text;
  ReadText(fText);
  fFolder = folder;
  fFolderKey = key;
  fHasFolder = true;
  fDirty = false;
  return true;
}

// Entries --------------------------------------------------------------------

Tarvo::CString LabelsAndRatingsFile::LabelOf(const std::string& name) const {
  const CString* label = fLabels.Find(name);
  return label ? *label : CString();
}

int32_t LabelsAndRatingsFile::RatingOf(const std::string& name) const {
  const CString* rating = fRatings.Find(name);
  return rating ? int32_t(std::strtol(rating->UTF8String().c_str(), nullptr, 10)) : 0;
}

bool LabelsAndRatingsFile::ChangeLabel(const std::string& name, const CString& label) {
  if (LabelOf(name).Equals(label))
    return false;
  if (label.IsEmpty())
    fLabels.Remove(name);
  else
    fLabels.Set(name, label, true);
  fDirty = true;
  return true;
}

bool LabelsAndRatingsFile::ChangeRating(const std::string& name, int32_t rating) {
  if (RatingOf(name) == rating)
    return false;
  if (rating == 0)
    fRatings.Remove(name);
  else
    fRatings.Set(name, CString(std::to_string(rating).c_str()), true);
  fDirty = true;
  return true;
}

void LabelsAndRatingsFile::UpdateQuickMetadata(const boost::shared_ptr<FileSystemModel>& file,
                                               const std::string& name) {
  const CacheElementRef element = file->ElementOr(CacheElementRef());
  if (!element)
    return;
  element->SetLabel(LabelOf(name));
  element->SetRating(RatingOf(name));
}

bool LabelsAndRatingsFile::GetLabelAndRating(const boost::shared_ptr<FileSystemModel>& file,
                                             CString& label, int32_t& rating) {
  return file && GetLabelAndRating(*file, label, rating);
}

bool LabelsAndRatingsFile::GetLabelAndRating(FileSystemModel& file, CString& label,
                                             int32_t& rating) {
  std::lock_guard<std::recursive_mutex> hold(CacheLock());
  label = CString();
  rating = 0;
  if (!SetFolder(file.GetParent()))
    return true; // nothing is known of a folder that cannot be selected
  const std::string name = file.GetName().UTF8String();
  label = LabelOf(name);
  rating = RatingOf(name);
  return true;
}

bool LabelsAndRatingsFile::SetLabel(const boost::shared_ptr<FileSystemModel>& file,
                                    const CString& label) {
  std::lock_guard<std::recursive_mutex> hold(CacheLock());
  if (!file || file->IsLocked())
    return false;
  // Another folder's tables never take the entry.
  if (!SetFolder(file->GetParent()))
    return false;
  const std::string name = file->GetName().UTF8String();
  if (ChangeLabel(name, label))
    UpdateQuickMetadata(file, name);
  return true;
}

bool LabelsAndRatingsFile::SetRating(const boost::shared_ptr<FileSystemModel>& file,
                                     int32_t rating) {
  std::lock_guard<std::recursive_mutex> hold(CacheLock());
  if (!file || file->IsLocked())
    return false;
  // Another folder's tables never take the entry.
  if (!SetFolder(file->GetParent()))
    return false;
  const std::string name = file->GetName().UTF8String();
  if (ChangeRating(name, rating))
    UpdateQuickMetadata(file, name);
  return true;
}

bool LabelsAndRatingsFile::GetLabelAndRating(const boost::shared_ptr<KelvraNode>& file,
                                             CString& label, int32_t& rating) {
  boost::shared_ptr<FileSystemModel> model = FileModelOf(file);
  return model && GetLabelAndRating(model, label, rating);
}

bool LabelsAndRatingsFile::SetLabel(const boost::shared_ptr<KelvraNode>& file,
                                    const CString& label) {
  boost::shared_ptr<FileSystemModel> model = FileModelOf(file);
  return model && SetLabel(model, label);
}

bool LabelsAndRatingsFile::SetRating(const boost::shared_ptr<KelvraNode>& file, int32_t rating) {
  boost::shared_ptr<FileSystemModel> model = FileModelOf(file);
  return model && SetRating(model, rating);
}

bool LabelsAndRatingsFile::RenameItem(const FileSystemModel& file, const CString& newName) {
  std::lock_guard<std::recursive_mutex> hold(CacheLock());
  if (file.IsLocked())
    return false;
  if (!SetFolder(const_cast<FileSystemModel&>(file).GetParent()))
    return false;
  const std::string oldKey = file.GetName().UTF8String();
  const std::string newKey = newName.UTF8String();
  const CString* label = fLabels.Find(oldKey);
  const CString* rating = fRatings.Find(oldKey);
  if (label == nullptr && rating == nullptr)
    return false;
  const CString labelValue = label ? *label : CString();
  const CString ratingValue = rating ? *rating : CString();
  const bool hadLabel = label != nullptr;
  const bool hadRating = rating != nullptr;
  fLabels.Remove(oldKey);
  fRatings.Remove(oldKey);
  if (hadLabel)
    fLabels.Set(newKey, labelValue, true);
  if (hadRating)
    fRatings.Set(newKey, ratingValue, true);
  fDirty = true;
  return true;
}

namespace {

/// The folder and the leaf of a full path; false when there is none.
bool SplitPath(const CString& path, CString& folder, std::string& leaf) {
  std::string text = path.UTF8String();
  while (text.size() > 1 && text.back() == '/')
    text.pop_back();
  const std::size_t slash = text.rfind('/');
  if (text.empty() || text[0] != '/' || slash == std::string::npos || slash + 1 >= text.size())
    return false;
  leaf = text.substr(slash + 1);
  folder = CString::FromUTF8(slash == 0 ? std::string("/") : text.substr(0, slash));
  return true;
}

} // namespace

bool LabelsAndRatingsFile::SetLabelForPath(const CString& path, const CString& label) {
  std::lock_guard<std::recursive_mutex> hold(CacheLock());
  CString folder;
  std::string leaf;
  if (path.IsEmpty() || !SplitPath(path, folder, leaf))
    return false;
  if (!SetFolder(folder))
    return false;
  ChangeLabel(leaf, label);
  return true;
}

bool LabelsAndRatingsFile::SetRatingForPath(const CString& path, int32_t rating) {
  std::lock_guard<std::recursive_mutex> hold(CacheLock());
  CString folder;
  std::string leaf;
  if (path.IsEmpty() || !SplitPath(path, folder, leaf))
    return false;
  if (!SetFolder(folder))
    return false;
  ChangeRating(leaf, rating);
  return true;
}

} // namespace KelvraCore
