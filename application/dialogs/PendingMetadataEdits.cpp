//===- application/dialogs/PendingMetadataEdits.cpp -----------------------===//
#include "application/dialogs/PendingMetadataEdits.h"

#include <algorithm>
#include <string>

#include <boost/make_shared.hpp>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/content/KelvraTaskStack.h"
#include "application/dialogs/ConflictPrompts.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/dialogs/SetXMPTask.h"
#include "application/shell/ShellAlerts.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/MutableMetadata.h"
#include "core/metadata/TemplateProperties.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/KelvraNode.h"
#include "core/fileops/SetXMPOperator.h"
#include "core/services/Operator.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CTask.h"
#include "framework/runtime/CThread.h"
#include "framework/runtime/CTimer.h"
#include "platform/xmp/XMPClient.h"

namespace KelvraUI {

using KelvraCore::KelvraNode;
using KelvraCore::MutableMetadata;
using Tarvo::CString;

namespace {

// Measured from the latest ScheduleCommit, since each call restarts the countdown: calls at 0 s
// and 1.5 s commit at 3.5 s.
constexpr double kCommitDelaySeconds = 2.0;
// The one GetInfosetStatus result that MergeFile accepts as readable metadata; with any other it
// fetches, waits or keeps the edits queued.
constexpr int32_t kMetadataGood = 4;
// Seconds between two looks at the write operator while CommitBeforeExit waits.
constexpr double kExitWaitStep = 0.01;

/// Byte order with ASCII letters folded to lower case.
int CompareFolded(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z')
      x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y)
      return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string URIOf(const boost::shared_ptr<KelvraNode>& node) {
  return node ? node->GetURI().UTF8String() : std::string();
}

/// path with every "|" written as separator.
CString WithSeparator(const CString& path, const CString& separator) {
  std::string text = path.UTF8String();
  const std::string with = separator.UTF8String();
  std::string out;
  for (char c : text)
    out += c == '|' ? with : std::string(1, c);
  return CString::FromUTF8(out);
}

/// An item of any other array: kind 1 appends it unless an equal item is
/// there, kind 2 deletes the last equal item. True when changed.
bool EditArray(MutableMetadata& copy, const MetadataEdit& edit) {
  const std::string ns = edit.ns.UTF8String(), name = edit.property.UTF8String();
  const std::string value = edit.value.UTF8String();
  SXMPMeta packet = copy.GetXMP().Clone();
  int match = 0;
  // XMP array indexes start at 1, so 0 can stand for "not found". Scanning from the back finds the
  // last equal item: removing "x" from x, y, x deletes item 3.
  for (int i = packet.CountArrayItems(ns.c_str(), name.c_str()); i >= 1 && match == 0; --i) {
    std::string item;
    if (packet.GetArrayItem(ns.c_str(), name.c_str(), i, &item, nullptr) && item == value)
      match = i;
  }
  if (edit.kind == PendingMetadataEdits::kRemoveArrayItem) {
    if (match == 0)
      return false;
    packet.DeleteArrayItem(ns.c_str(), name.c_str(), match);
  } else {
    if (match != 0)
      return false;
    // An array that exists already keeps its own form (ordered, alternative or unordered), because
    // the library refuses an append whose form differs. The unordered default applies only when
    // the property is absent and the append creates it.
    unsigned options = kXMP_PropArrayIsUnordered;
    if (packet.GetProperty(ns.c_str(), name.c_str(), nullptr, &options))
      options &= kXMP_PropArrayFormMask;
    packet.AppendArrayItem(ns.c_str(), name.c_str(), options, value.c_str(), 0);
  }
  copy.AssignPacket(packet);
  return true;
}

/// The keyword list as one display text: each keyword followed by ";",
/// one holding "," or ";" in double quotes unless it starts with one.
CString KeywordText(const std::vector<CString>& keywords) {
  std::string text;
  for (const CString& keyword : keywords) {
    const std::string k = keyword.UTF8String();
    const bool quote = k.find_first_of(",;") != std::string::npos && (k.empty() || k[0] != '"');
    text += quote ? "\"" + k + "\"" : k;
    text += ';';
  }
  return CString::FromUTF8(text);
}

} // namespace

// Because the object is never destroyed, edits still queued when the process ends are not written
// by any destructor; CommitBeforeExit has to be called for that.
PendingMetadataEdits& PendingMetadataEdits::GetInstance() {
  static PendingMetadataEdits* edits = new PendingMetadataEdits; // never destroyed
  return *edits;
}

// Queueing ---------------------------------------------------------------------------------

void PendingMetadataEdits::AddEdit(const boost::shared_ptr<KelvraNode>& node, const CString& ns,
                                   const CString& property, const CString& value, int32_t kind) {
  // Later code dereferences the node and switches on the kind without checking either again, so a
  // null node or a kind outside 0 to 5 is ignored here.
  if (!node || kind < kSetProperty || kind > kReplacePacket)
    return;
  const std::string uri = URIOf(node);
  // The first position not below the new URI is the front of that file's edits, which keeps newer
  // edits ahead of older ones. With a1, b2, b1 queued, a new edit b3 gives a1, b3, b2, b1, and
  // reading from the back applies b1, b2, b3.
  auto at = std::find_if(fEdits.begin(), fEdits.end(), [&](const MetadataEdit& edit) {
    return CompareFolded(URIOf(edit.node), uri) >= 0;
  });
  fEdits.insert(at, MetadataEdit{node, ns, property, value, kind});
}

void PendingMetadataEdits::SetProperty(const boost::shared_ptr<KelvraNode>& node, const CString& ns,
                                       const CString& property, const CString& value) {
  AddEdit(node, ns, property, value, kSetProperty);
}

void PendingMetadataEdits::ReplaceXMP(const boost::shared_ptr<KelvraNode>& node, const CString& packet) {
  AddEdit(node, CString(), CString(), packet, kReplacePacket);
}

void PendingMetadataEdits::AddKeyword(const boost::shared_ptr<KelvraNode>& node, const CString& keyword,
                                      const CString& path, bool writeFullPath, const CString& separator,
                                      bool writeHierarchicalSubject) {
  const CString keywordsNS(kXMP_NS_Tessaline);
  // The hierarchical subject always keeps the "|" form; the separator affects only the flat
  // keyword. For keyword Rome, path Places|Rome, a full path and separator "/", the queue gets the
  // hierarchicalSubject Places|Rome and the keyword Places/Rome.
  if (writeHierarchicalSubject && !path.IsEmpty())
    AddEdit(node, CString(KelvraCore::kNS_HierarchicalKeywords), CString("hierarchicalSubject"), path,
            kAddArrayItem);
  if (writeFullPath) {
    const bool replace = !separator.IsEmpty() && separator.UTF8String() != "|";
    AddEdit(node, keywordsNS, CString("Keywords"), replace ? WithSeparator(path, separator) : path,
            kAddArrayItem);
  } else {
    AddEdit(node, keywordsNS, CString("Keywords"), keyword, kAddArrayItem);
  }
}

void PendingMetadataEdits::RemoveKeyword(const boost::shared_ptr<KelvraNode>& node, const CString& keyword,
                                         const CString& path, bool removePathForms,
                                         const std::vector<CString>& separators,
                                         bool writeHierarchicalSubject) {
  const CString keywordsNS(kXMP_NS_Tessaline);
  if (writeHierarchicalSubject && !path.IsEmpty())
    AddEdit(node, CString(KelvraCore::kNS_HierarchicalKeywords), CString("hierarchicalSubject"), path,
            kRemoveArrayItem);
  // The removals cover several spellings because the file may hold the keyword in any of them; one
  // that is not there changes nothing. For path Places|Rome and separators "/" and ">", the flat
  // keywords removed are Rome, Places|Rome, Places/Rome and Places>Rome.
  AddEdit(node, keywordsNS, CString("Keywords"), keyword, kRemoveArrayItem);
  if (!removePathForms)
    return;
  AddEdit(node, keywordsNS, CString("Keywords"), path, kRemoveArrayItem);
  for (const CString& separator : separators)
    AddEdit(node, keywordsNS, CString("Keywords"), WithSeparator(path, separator), kRemoveArrayItem);
}

// Committing -------------------------------------------------------------------------------

void PendingMetadataEdits::ScheduleCommit(Tarvo::CWindow* window) {
  fCommitPending = true;
  if (!fTimer)
    fTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(kCommitDelaySeconds), &OnCommitTimer, this);
  // Returning before SetOwner is what keeps the first window as owner of a running countdown.
  if (fTimer->IsTicking()) {
    fTimer->ResetTime();
    return;
  }
  SetOwner(window);
  fTimer->StartTicking();
}

// Keeps the document instead of the window, so that OwnerWindow can later check whether it is
// still open. A null window, or one that is not a BrowserWindow, leaves no owner, and the commit
// then runs with a null window.
void PendingMetadataEdits::SetOwner(Tarvo::CWindow* window) {
  auto* browser = dynamic_cast<BrowserWindow*>(window);
  fOwnerDocument = browser != nullptr ? browser->GetDocument() : nullptr;
}

KelvraCore::OperatorRef PendingMetadataEdits::CommitNow(Tarvo::CWindow* window) {
  // The countdown of an earlier schedule ends here: the next schedule
  // starts its own, with its own window.
  if (fTimer)
    fTimer->StopTicking();
  fCommitPending = true;
  SetOwner(window);
  KelvraCore::OperatorRef op = Commit();
  fCommitPending = false;
  return op;
}

void PendingMetadataEdits::OnCommitTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                                         const Tarvo::CSystemTime&, void* data) {
  // Stopping first makes the timer fire once per schedule, and lets the next ScheduleCommit take
  // its own window. Edits that Commit had to keep do not restart the countdown; they wait for the
  // next schedule or CommitNow.
  timer.StopTicking();
  auto* edits = static_cast<PendingMetadataEdits*>(data);
  edits->Commit();
  edits->fCommitPending = false;
}

Tarvo::CWindow* PendingMetadataEdits::OwnerWindow() const {
  // The window may have closed since: only an open document's window counts.
  if (fOwnerDocument == nullptr || LiveDocument(fOwnerDocument) == nullptr)
    return nullptr;
  return fOwnerDocument->GetWindow();
}

KelvraCore::OperatorRef PendingMetadataEdits::Commit() {
  auto end = fEdits.end();
  // Walks the list from the back, one run of edits with the same node at a time. Runs are split by
  // node pointer while the list is sorted by folded URI, so a node can have more than one run when
  // another node's URI folds to the same text; MergeFile allows for that.
  while (end != fEdits.begin()) {
    auto first = std::prev(end);
    while (first != fEdits.begin() && std::prev(first)->node == first->node)
      --first;
    auto before = first; // the edits in front stay valid whatever MergeFile erases
    const bool atFront = first == fEdits.begin();
    if (!atFront)
      --before;
    if (MergeFile(first, end)) {
      // The merged run has been erased, so first and the old end of the walk cannot be relied on.
      // The element after before marks the boundary again; when nothing was in front, the walk is
      // finished.
      end = atFront ? fEdits.begin() : std::next(before);
    } else {
      end = first; // kept for the next commit
    }
  }
  // Nothing changed in any file, so there is no operator, no write and no undo step.
  if (fResults.empty())
    return KelvraCore::OperatorRef();
  KelvraCore::NodeList nodes, media;
  std::vector<boost::shared_ptr<MutableMetadata>> packets;
  // nodes and packets must stay parallel: each packet belongs to the node at the same index. Nodes
  // whose dynamic media type is 2, 3 or 5 are also handed to the task in a list of their own.
  for (const MetadataEditResult& result : fResults) {
    nodes.push_back(result.node);
    packets.push_back(result.metadata);
    uint32_t type = 0;
    if (result.node->GetDynamicMediaType(&type, KelvraCore::CallbackRef()) &&
        (type == 2 || type == 3 || type == 5))
      media.push_back(result.node);
  }
  // The packets hold shared references to the merged copies, so the results can be dropped here,
  // and the next commit starts with none.
  fResults.clear();
  KelvraCore::OperatorRef op =
      KelvraCore::SetXMPOperator::Create(nodes, KelvraCore::CallbackRef(), packets, 0, false, CString());
  auto* task = new SetXMPTask(OwnerWindow(), op, media, false);
  GetUndoStack().Do(task);
  return op;
}

bool PendingMetadataEdits::MergeFile(std::list<MetadataEdit>::iterator first,
                                     std::list<MetadataEdit>::iterator end) {
  const boost::shared_ptr<KelvraNode> node = first->node;
  bool available = node->GetInfosetStatus(KelvraCore::kMetadataInfoset) == kMetadataGood;
  if (!available) {
    // With a cache element that is suspended or no longer live, the fetch and the wait are skipped
    // and the edits are kept at once. Otherwise the status is read again after the fetch, so the
    // wait happens only if the fetch did not already deliver.
    const boost::shared_ptr<KelvraCore::CacheElement> element = node->GetCacheElement();
    if (!element || (!element->IsSuspended() && element->IsLive())) {
      // Extracted here for a file; else asked for, waiting at most 30 s.
      KelvraCore::SetXMPOperator::FetchMetadata(node);
      if (node->GetInfosetStatus(KelvraCore::kMetadataInfoset) != kMetadataGood)
        node->WaitForInfoset(KelvraCore::kMetadataInfoset);
      available = node->GetInfosetStatus(KelvraCore::kMetadataInfoset) == kMetadataGood;
    }
  }
  if (!available) {
    CString text = WithItemName(
        CString("$$$/Kelvra/PendingMetadataEdits/MetadataNotAvailable=The metadata of ^U^0^U could not be "
                "read, so its changes were not written. They are kept and written with the next change."),
        node->GetFilePath());
    ShowAlert(nullptr, text, CString());
    return false;
  }

  boost::shared_ptr<KelvraCore::Metadata> base;
  // An earlier run of the same node in this commit has left its merged copy here. Building on the
  // latest one keeps those changes; starting again from the node's metadata would lose them.
  for (const MetadataEditResult& result : fResults)
    if (result.node == node)
      base = result.metadata;
  if (!base)
    node->GetMetadata(&base, false, KelvraCore::CallbackRef(), 2, 4);
  if (!base || base->ParseFailed()) {
    // Nothing to merge into: never replace unreadable metadata with almost nothing.
    fEdits.erase(first, end);
    return true;
  }
  auto copy = boost::make_shared<MutableMetadata>(base);
  bool keywordsRead = false, keywordsChanged = false, changed = false;
  std::vector<CString> keywords;
  // Oldest first: from the back of the group.
  for (auto it = end; it != first;) {
    --it;
    const MetadataEdit& edit = *it;
    try {
      switch (edit.kind) {
      case kAppendTemplate:
      case kReplaceTemplate: {
        const std::string text = edit.value.UTF8String();
        SXMPMeta packet(text.data(), static_cast<unsigned>(text.size()));
        KelvraCore::RemoveTemplateExcludedProperties(packet);
        // The template is merged into a clone, and copy changes only when everything has
        // succeeded. Appending keeps values the file already has and adds missing ones, while
        // replacing overwrites them; in both modes an empty template value deletes the property.
        SXMPMeta merged = copy->GetXMP().Clone();
        SXMPUtils::AppendProperties(packet, &merged,
                                    edit.kind == kAppendTemplate
                                        ? kXMPUtil_DeleteEmptyValues
                                        : kXMPUtil_ReplaceOldValues | kXMPUtil_DeleteEmptyValues);
        copy->AssignPacket(merged);
        changed = true;
        break;
      }
      case kSetProperty:
        copy->SetProperty(edit.ns, edit.property, edit.value, true);
        changed = true;
        break;
      case kReplacePacket:
        copy->ReplacePacketFromText(edit.value);
        changed = true;
        break;
      default:
        if (edit.ns.UTF8String() == kXMP_NS_Tessaline && edit.property.UTF8String() == "Keywords") {
          // Read at the first keyword edit instead of before the loop, so the list includes what
          // older edits of this file did to copy. Later keyword edits work on this list, not on
          // the packet.
          if (!keywordsRead) {
            for (const CString& k : copy->GetSortedKeywords())
              keywords.push_back(k);
            keywordsRead = true;
          }
          const std::string value = edit.value.UTF8String();
          // The binary search needs the list in CompareFolded order, and inserting at the position
          // found keeps it so. With apple and Pear present, adding "PEAR" finds Pear and changes
          // nothing, while removing "pear" erases it.
          auto at = std::lower_bound(keywords.begin(), keywords.end(), value,
                                     [](const CString& k, const std::string& v) {
                                       return CompareFolded(k.UTF8String(), v) < 0;
                                     });
          const bool equal = at != keywords.end() && CompareFolded(at->UTF8String(), value) == 0;
          if (edit.kind == kAddArrayItem && !equal) {
            keywords.insert(at, edit.value);
            keywordsChanged = true;
          } else if (edit.kind == kRemoveArrayItem && equal) {
            keywords.erase(at);
            keywordsChanged = true;
          }
        } else {
          try {
            // EditArray must stay on the left of the ||: the other way round, an earlier change
            // would skip this edit.
            changed = EditArray(*copy, edit) || changed;
          } catch (const XMP_Error&) {
            // An array the library will not take: nothing changes.
          }
        }
        break;
      }
    } catch (...) {
      // A packet that does not parse or a value the property refuses: that
      // edit alone is dropped.
    }
  }
  // The whole run leaves the queue, including edits that were dropped above, so a refused edit is
  // not tried again.
  fEdits.erase(first, end);
  if (keywordsChanged) {
    base->SetKeywords(KelvraCore::Metadata::ValueList(keywords.begin(), keywords.end()));
    try {
      copy->SetProperty(kXMP_NS_Tessaline, "Keywords", KeywordText(keywords), true);
    } catch (...) {
    }
  }
  // Edits without effect, such as adding a keyword already present, cause no write for this file.
  if (!keywordsChanged && !changed)
    return true;
  // Classic Mac metadata resources do not exist here: nothing to clear.
  fResults.push_back(MetadataEditResult{node, copy});
  return true;
}

// Does nothing more when no write was needed. Otherwise it polls the operator until it is
// completed or invalid, answering each conflict with "no override" for all conflicts, because an
// unanswered conflict would keep the loop waiting.
void PendingMetadataEdits::CommitBeforeExit() {
  const KelvraCore::OperatorRef op = CommitNow(OwnerWindow());
  if (!op)
    return;
  for (;;) {
    const int32_t processing = op->GetProcessingStatus();
    if (processing == KelvraCore::kProcessingCompleted || processing == KelvraCore::kProcessingInvalid)
      break;
    if (op->GetOperationStatus() == KelvraCore::kOperationInConflict)
      op->ResolveConflict(op->GetConflictInfo().conflictType, KelvraCore::kResolutionNoOverride,
                          KelvraCore::kScopeApplyToAllConflicts);
    Tarvo::Wait(Tarvo::CSystemTime(kExitWaitStep));
  }
}

} // namespace KelvraUI
