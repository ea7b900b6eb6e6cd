//===- application/panels/KeywordEdits.cpp --------------------------------===//
#include "application/panels/KeywordEdits.h"

#include <algorithm>
#include <string>

#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/panels/KeywordModel.h"
#include "application/panels/NodeTests.h"
#include "core/metadata/Metadata.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/cache/KelvraNode.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

std::vector<PendingKeywordEdit>& Edits() {
  static std::vector<PendingKeywordEdit> edits;
  return edits;
}

KeywordWriteHooks& Hooks() {
  static KeywordWriteHooks hooks;
  return hooks;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  if (from.empty())
    return text;
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

void AddName(std::vector<CString>& list, const CString& name) {
  if (name.IsEmpty())
    return;
  for (const CString& present : list)
    if (KeywordNodeSameName(present, name))
      return;
  list.push_back(name);
}

void RemoveName(std::vector<CString>& list, const CString& name) {
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const CString& present) {
                              return KeywordNodeSameName(present, name);
                            }),
             list.end());
}

/// The items of a ";"-separated text, trimmed of spaces, blanks left out.
std::vector<CString> SplitItems(const CString& value) {
  std::vector<CString> items;
  const std::string text = value.UTF8String();
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos)
      end = text.size();
    std::string item = text.substr(start, end - start);
    const std::size_t first = item.find_first_not_of(' ');
    const std::size_t last = item.find_last_not_of(' ');
    if (first != std::string::npos)
      items.push_back(CString::FromUTF8(item.substr(first, last - first + 1)));
    start = end + 1;
  }
  return items;
}

void Apply(const PendingKeywordEdit& edit, KeywordWrite& write) {
  switch (edit.kind) {
  case PendingKeywordEdit::kAdd:
    if (edit.readHierarchical && !edit.path.IsEmpty())
      AddName(write.hierarchical, edit.path);
    if (edit.writeHierarchical) {
      const std::string delimiter = edit.outputDelimiter.UTF8String();
      AddName(write.keywords,
              delimiter.empty() || delimiter == "|"
                  ? edit.path
                  : CString::FromUTF8(Replaced(edit.path.UTF8String(), "|", delimiter)));
    } else {
      AddName(write.keywords, edit.name);
    }
    break;
  case PendingKeywordEdit::kRemove:
    if (edit.readHierarchical && !edit.path.IsEmpty())
      RemoveName(write.hierarchical, edit.path);
    RemoveName(write.keywords, edit.name);
    if (edit.writeHierarchical)
      for (const CString& delimiter : edit.inputDelimiters)
        RemoveName(write.keywords, CString::FromUTF8(Replaced(edit.path.UTF8String(), "|",
                                                              delimiter.UTF8String())));
    break;
  case PendingKeywordEdit::kProperty:
    if (edit.property == CString("Keywords"))
      write.keywords = SplitItems(edit.value);
    else
      write.hierarchical = SplitItems(edit.value);
    break;
  }
}

} // namespace

void SetKeywordWriteHooks(const KeywordWriteHooks& hooks) { Hooks() = hooks; }

void QueueAddKeyword(const KeywordEditNode& node, const CString& name, const CString& path,
                     bool writeHierarchical, const CString& outputDelimiter,
                     bool readHierarchical) {
  if (!node)
    return;
  PendingKeywordEdit edit;
  edit.kind = PendingKeywordEdit::kAdd;
  edit.node = node;
  edit.name = name;
  edit.path = path;
  edit.writeHierarchical = writeHierarchical;
  edit.outputDelimiter = outputDelimiter;
  edit.readHierarchical = readHierarchical;
  Edits().push_back(std::move(edit));
}

void QueueRemoveKeyword(const KeywordEditNode& node, const CString& name, const CString& path,
                        bool writeHierarchical, const std::vector<CString>& inputDelimiters,
                        bool readHierarchical) {
  if (!node)
    return;
  PendingKeywordEdit edit;
  edit.kind = PendingKeywordEdit::kRemove;
  edit.node = node;
  edit.name = name;
  edit.path = path;
  edit.writeHierarchical = writeHierarchical;
  edit.inputDelimiters = inputDelimiters;
  edit.readHierarchical = readHierarchical;
  Edits().push_back(std::move(edit));
}

void QueueKeywordPropertyEdit(const KeywordEditNode& node, const CString& property,
                              const CString& value) {
  if (!node || (property != CString("Keywords") && property != CString("hierarchicalSubject")))
    return;
  PendingKeywordEdit edit;
  edit.kind = PendingKeywordEdit::kProperty;
  edit.node = node;
  edit.property = property;
  edit.value = value;
  Edits().push_back(std::move(edit));
}

bool HasPendingKeywordEdits() {
  return !Edits().empty() || (Hooks().otherEditsPending && Hooks().otherEditsPending());
}

const std::vector<PendingKeywordEdit>& PendingKeywordEdits() { return Edits(); }

void ClearPendingKeywordEdits() { Edits().clear(); }

std::vector<KeywordWrite> ResolvePendingKeywordEdits() {
  std::vector<KeywordWrite> writes;
  std::vector<KeywordEditNode> skipped;
  for (const PendingKeywordEdit& edit : Edits()) {
    if (std::find(skipped.begin(), skipped.end(), edit.node) != skipped.end())
      continue;
    auto it = std::find_if(writes.begin(), writes.end(),
                           [&](const KeywordWrite& w) { return w.node == edit.node; });
    if (it == writes.end()) {
      boost::shared_ptr<KelvraCore::Metadata> metadata;
      if (!edit.node->GetMetadata(&metadata, false, KelvraCore::CallbackRef(),
                                  KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited) ||
          !metadata || metadata->ParseFailed()) {
        skipped.push_back(edit.node);
        continue;
      }
      KeywordWrite write;
      write.node = edit.node;
      try {
        const auto flat = metadata->GetKeywords();
        write.keywords.assign(flat.begin(), flat.end());
      } catch (...) {
        skipped.push_back(edit.node);
        continue;
      }
      try {
        const auto paths = metadata->GetHierarchicalKeywords();
        write.hierarchical.assign(paths.begin(), paths.end());
      } catch (...) {
        // The library throws for a namespace no packet has used yet: this
        // file has no paths.
      }
      writes.push_back(std::move(write));
      it = writes.end() - 1;
    }
    Apply(edit, *it);
  }
  return writes;
}

void ScheduleKeywordCommit(BrowserWindow* window) {
  std::vector<KeywordWrite> writes = ResolvePendingKeywordEdits();
  struct Forget {
    ~Forget() { Edits().clear(); }
  } forget;
  if (!writes.empty() && Hooks().write)
    Hooks().write(window, writes);
}

int CheckMetadataWriteAbility(BrowserWindow* window) {
  if (Hooks().writeCheck)
    return Hooks().writeCheck(window);
  BrowserNodeAdapter* adapter = window != nullptr ? window->GetNodeAdapter() : nullptr;
  if (adapter == nullptr || adapter->GetSelectionCount() == 0)
    return 0;
  for (const auto& node : adapter->GetSelection(false))
    if (node && NodeCanSetXmp(node, CoreArgHandle()) == 1)
      return 1;
  return 0;
}

} // namespace KelvraUI
