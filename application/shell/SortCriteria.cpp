//===- application/shell/SortCriteria.cpp --------------------------------===//
#include "application/shell/SortCriteria.h"

#include "core/metadata/MetadataNamespaces.h"

namespace KelvraUI {

namespace {

// Builds the fixed list of criteria a browser window can sort by, plus the separate manual one.
// Make fills one record from plain strings, and AllCriteria calls it twelve times. GetSortCriteria
// keeps two static lists, the full one and one filtered from it, and returns references to them,
// so callers share the same records. MakeManualSortCriterion returns a fresh record by value and
// is in neither list.
SortCriterion Make(const char* key, const char* name, const char* script, int32_t kind,
                   const char* type, const char* ns, const char* property) {
  SortCriterion c;
  c.displayName = Tarvo::CString(name);
  // Converts the "$$$/..." string in place to display text. Only the display name goes through
  // this; the key and the other strings stay as written, so code can compare them whatever the
  // language.
  c.displayName.ConvertZString();
  c.scriptProperty = Tarvo::CString(script);
  c.infosetKind = kind;
  c.key = Tarvo::CString(key);
  c.valueType = Tarvo::CString(type);
  c.xmpNamespace = Tarvo::CString(ns);
  c.xmpProperty = Tarvo::CString(property);
  return c;
}

// The order here is the order callers see, since the filtered list is copied from this one in
// sequence.
std::vector<SortCriterion> AllCriteria() {
  return {
      Make("name", "$$$/Kelvra/SortCriteriaName/FileName=Filename", "sortIndex", 1, "string", "", ""),
      Make("display-path", "$$$/Kelvra/SortCriteriaName/FolderPath=Folder", "displayPath", 1, "string",
           "", ""),
      Make("document-kind", "$$$/Kelvra/SortCriteriaName/DocumentType=Type", "", 0, "string", "",
           "DocumentKind"),
      Make("date-created", "$$$/Kelvra/SortCriteriaName/DateCreated=Date Created", "bestCreationDate",
           13, "date", "", "BestDateCreated"),
      Make("date-modified", "$$$/Kelvra/SortCriteriaName/DateModified=Date Modified",
           "modificationDate", 1, "date", "", ""),
      Make("file-size", "$$$/Kelvra/SortCriteriaName/FileSize=Size", "size", 1, "number", "", ""),
      Make("dimensions", "$$$/Kelvra/SortCriteriaName/Dimensions=Dimensions", "", 0, "dimensions", "",
           "FileDimensions"),
      Make("resolution", "$$$/Kelvra/SortCriteriaName/Resolution=Resolution", "", 0, "resolution", "",
           "FileResolution"),
      Make("color-profile", "$$$/Kelvra/SortCriteriaName/ColorProfile=Color Profile", "colorProfile", 0,
           "colorProfile", "", "FileColorProfile"),
      Make("label", "$$$/Kelvra/SortCriteriaName/Label=Label", "label", 13, "string", "", ""),
      Make("rating", "$$$/Kelvra/SortCriteriaName/Rating=Rating", "rating", 13, "number", "", ""),
      Make("keywords", "$$$/Kelvra/SortCriteriaName/Keywords=Keywords", "keywords", 0, "string",
           KelvraCore::kNS_Tessaline, "Keywords"),
  };
}

} // namespace

const std::vector<SortCriterion>& GetSortCriteria(bool withFolder) {
  static const std::vector<SortCriterion> all = AllCriteria();
  // Must stay below all, which its initialiser reads. It drops one entry by key, so twelve
  // criteria become eleven.
  static const std::vector<SortCriterion> withoutFolder = [] {
    std::vector<SortCriterion> list;
    for (const SortCriterion& c : all)
      if (c.key != Tarvo::CString("display-path"))
        list.push_back(c);
    return list;
  }();
  return withFolder ? all : withoutFolder;
}

SortCriterion MakeManualSortCriterion() {
  return Make("user", "$$$/Kelvra/SortCriteriaName/Manually=Manually", "", 0, "user", "", "");
}

} // namespace KelvraUI
