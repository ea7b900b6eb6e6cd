//===- core/search/SmartCollection.cpp - Saved searches as collections ----===//

#include "core/search/SmartCollection.h"

#include <expat.h>

#include <cstdlib>

#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/search/ArbitraryCollection.h"
#include "formats/pixels/Pixels.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/runtime/SystemProbes.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {

using Tarvo::CString;

// The model ---------------------------------------------------------------------------------------

SmartCollectionModel::SmartCollectionModel(const CString& uri)
    : CollectionBaseModel(uri), fFilePath(CollectionPathForUri(uri)) {}

CString SmartCollectionModel::SetName(const CString& name) {
  return RenameCollectionFile(fFilePath, name, ".collection");
}

void SmartCollectionModel::RefreshImmediate(const CacheElementRef& element) {
  // 0x2 goes with the container and assortment bits of every smart collection.
  RefreshFileImmediate(element, fFilePath, kDescContainer | kDescAssortment | 0x2);
}

void SmartCollectionModel::RefreshIcon(const CacheElementRef& element, int32_t, int32_t) {
  if (!element)
    return;
  SetResourceIcon(element, "Collection_Smart", fIcon, fMutex);
  element->SetIconStatus(Status(CString(), kStatusGood));
}

// The escaping ------------------------------------------------------------------------------------

namespace {

// ASCII letters, digits and ten marks stay. Quotes, "<", "&" and "%" are not among them, which is
// why MakeFileText can put escaped values straight into quoted XML attributes.
bool StaysAsItIs(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
    return true;
  switch (c) {
  case '$': case '-': case '_': case '.': case ',': case '+': case '!': case '*': case '(': case ')':
    return true;
  default:
    return false;
  }
}

// The cast keeps bytes from 0x80 up from reaching the lookup as negative numbers.
int HexDigit(char c) { return HexDigitValue(static_cast<unsigned char>(c)); }

} // namespace

// Works byte by byte, so a UTF-8 character becomes several escapes: "a b/é" turns into
// "a%20b%2F%C3%A9".
std::string EscapeCollectionValue(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative, and the shift below would index
    // before the start of kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (StaysAsItIs(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

// Undoes EscapeCollectionValue. A "%" not followed by two hexadecimal digits is kept, so "100%"
// comes back unchanged, and "+" stays a plus sign.
std::string UnescapeCollectionValue(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the letter "A". Decoded bytes are not looked at again:
      // "%2541" yields "%41".
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

} // namespace KelvraCore

namespace KelvraUI {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using KelvraCore::SearchSpecification;
using Tarvo::CString;

namespace {

// The two flags tell an attribute that is absent from one that is empty. A file without a version
// keeps the current one and so passes the version test in Read.
struct ReadState {
  int32_t version = SmartCollectionFile::kCurrentVersion;
  std::string target;
  bool sawTarget = false;
  std::string specification;
  bool sawSpecification = false;
};

void CollectionStartElement(void* data, const char* name, const char** attributes) {
  auto* state = static_cast<ReadState*>(data);
  if (std::string(name) != "collection")
    return;
  // Expat passes names and values in turn, ended by a null pointer, hence the steps of two.
  for (const char** a = attributes; a && a[0] && a[1]; a += 2) {
    const std::string attribute(a[0]);
    if (attribute == "version") {
      // Text that does not begin with a number gives version 0.
      state->version = static_cast<int32_t>(std::strtol(a[1], nullptr, 10));
    } else if (attribute == "target") {
      // Expat has already resolved the XML entities; what is left to undo is the percent escaping.
      state->target = KelvraCore::UnescapeCollectionValue(a[1]);
      state->sawTarget = true;
    } else if (attribute == "specification") {
      state->specification = KelvraCore::UnescapeCollectionValue(a[1]);
      state->sawSpecification = true;
    }
  }
}

// Nothing is left to do at an end tag, as the values read stand in the start tag's attributes.
void CollectionEndElement(void*, const char*) {}

/// A location the file can be at: an absolute path with a leaf name.
bool SplitLocation(const CString& location, std::string& folder, std::string& leaf) {
  const std::string path = location.UTF8String();
  const std::size_t slash = path.rfind('/');
  if (path.empty() || path[0] != '/' || slash == std::string::npos || slash + 1 == path.size())
    return false;
  // "/a/b.collection" splits into "/a" and "b.collection". For "/b.collection" the folder is "/"
  // itself, not an empty string.
  folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  leaf = path.substr(slash + 1);
  return leaf != "." && leaf != "..";
}

/// The last segment of a target URI, percent-decoded once more.
CString LastSegmentOf(const CString& target) {
  std::string text = target.UTF8String();
  // Trailing slashes would leave an empty segment: "/Photos/My%20Trip/" has to give "My Trip". A
  // lone "/" is kept.
  while (text.size() > 1 && text.back() == '/')
    text.pop_back();
  const std::size_t slash = text.rfind('/');
  const std::string segment = slash == std::string::npos ? text : text.substr(slash + 1);
  return CString::FromUTF8(KelvraCore::UnescapeCollectionValue(segment));
}

void ShowAlert(const CString& message) {
  Tarvo::CSystemAlert::Run(Tarvo::kAlertStyle_OK, Tarvo::kAlertIcon_Stop, Tarvo::kAlertMode_App,
                           message, CString(), CString(), Tarvo::kAlert_OK, nullptr);
}

} // namespace

SmartCollectionFile::SmartCollectionFile(const KelvraNodeRef& target) : fTarget(target) {}

bool SmartCollectionFile::Read() {
  std::string folder, leaf;
  if (!SplitLocation(fPath, folder, leaf))
    return false;
  std::string bytes;
  // Missing, not a regular file, too big or a link: read as nothing.
  (void)plat::fs::ReadSmallFile(fPath.UTF8String(), bytes, KelvraCore::kMaxCollectionFileBytes);
  ReadState state;
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser != nullptr) {
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, CollectionStartElement, CollectionEndElement);
    // What was read before a malformed point counts; the result does not.
    XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1);
    XML_ParserFree(parser);
  }
  fVersion = state.version;
  // Without the attribute, the target given earlier stands. With it, even when empty, the old node
  // is dropped. The text is kept beside the node, so that ResolveSearchNode can name a folder that
  // is not found.
  if (state.sawTarget) {
    fTargetText = CString::FromUTF8(state.target);
    fTarget.reset();
    // A target that cannot be resolved does not fail the read; fTarget just stays empty.
    try {
      if (!state.target.empty())
        fTarget = KelvraNode::GetNode(fTargetText);
    } catch (...) {
      fTarget.reset();
    }
  }
  if (state.sawSpecification) {
    fQueryString = CString::FromUTF8(state.specification);
    // Starting from a fresh search keeps conditions of an earlier one out. The path is set after
    // parsing, because this reset clears it.
    fSearch = SearchSpecification();
    fSearch.ParseQueryString(fQueryString);
    fSearch.savedSearchPath = fPath;
  }
  // An older version gives false, though the fields above have been filled by then.
  return fVersion >= kCurrentVersion;
}

std::string SmartCollectionFile::MakeFileText() const {
  std::string text = "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<collection version='";
  text += std::to_string(fVersion);
  text += "'";
  // The text read from the file comes before the node's URI, so a target that could not be
  // resolved is written back unchanged.
  CString target = fTargetText;
  if (target.IsEmpty() && fTarget)
    target = fTarget->GetURI();
  if (target.NotEmpty())
    text += " target='" + KelvraCore::EscapeCollectionValue(target.UTF8String()) + "'";
  text += " specification='" + KelvraCore::EscapeCollectionValue(fQueryString.UTF8String()) + "'>";
  text += "</collection>";
  return text;
}

// False when the path is not absolute or has no proper leaf name, or when the replacement fails.
bool SmartCollectionFile::Write() {
  std::string folder, leaf;
  if (!SplitLocation(fPath, folder, leaf))
    return false;
  const std::string text = MakeFileText();
  // A temporary file replaces the old one: a crash keeps the saved search.
  return plat::fs::ReplaceFileContents(folder, leaf, text.data(), text.size(), 0644) == 0;
}

// The three fields are set together: Write takes the place from fPath and the content from
// fQueryString, and does not look at fSearch.
void SmartCollectionFile::SetSearch(const SearchSpecification& search) {
  fSearch = search;
  fPath = search.savedSearchPath;
  fQueryString = search.MakeQueryString();
}

// Alerts are shown on the main thread alone; on other threads the empty reference is the sole sign
// of failure. A target that cannot be searched and one that is missing get different messages.
KelvraNodeRef SmartCollectionFile::ResolveSearchNode() {
  const bool mainThread = Tarvo::IsMainThread();
  if (fTarget) {
    KelvraNodeRef node = fTarget->GetSearchNode(fSearch);
    if (!node && mainThread) {
      CString text("$$$/Kelvra/AlertText/CollectionList/InvalidTargetForRelativeSearch=You are "
                   "currently in a location that Kelvra cannot search.  Please use the Filter "
                   "panel or select another folder to begin your search.");
      ShowAlert(text.ConvertZString());
    }
    return node;
  }
  if (mainThread) {
    CString text("$$$/Kelvra/AlertText/Collections/TargetNotFound=The collection target folder "
                 "^U^0^U cannot be found.  It may have been renamed or deleted.");
    // Converted first, so that ^0 in the converted text is replaced by the folder's name.
    text.ConvertZString();
    text.ReplaceHatParam(0, LastSegmentOf(fTargetText));
    ShowAlert(text);
  }
  return KelvraNodeRef();
}

} // namespace KelvraUI
