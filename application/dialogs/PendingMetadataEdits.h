//===- application/dialogs/PendingMetadataEdits.h - Queued metadata edits ===//
//
// PendingMetadataEdits is the process-wide queue through which the panels,
// the content pane and scripts change the metadata of files. Each change
// is queued as one edit and a commit is scheduled; 2.0 s after the last
// scheduling (or at once when a caller asks) the queued edits are merged
// file by file into writable copies of each file's metadata and written by
// one metadata write operator, run by one undoable SetXMPTask: quick
// successive edits become one write per file and one undo step.
//
// Edit kinds: 0 set a property from its display text, 1 add an array item,
// 2 remove one, 3 append a template packet, 4 replace values from a
// template packet, 5 replace the whole packet. Templates never bring the
// raw-converter settings, the label, rating, history, unique id,
// orientation, dimensions, bit depth or resolution of the file along.
// Keyword items of the image editor's "Keywords" compare with ASCII letters
// folded: an addition already present in another case changes nothing.
//
// The queue is sorted by the node's URI (ASCII letters folded), newer
// edits of a file in front of older ones, and is consumed from its back:
// the edits of one file apply oldest first.
//
// A file whose metadata cannot be had (its cache element suspended or
// gone, or no metadata after the node's 30 s wait) keeps its edits queued
// for the next commit, and the commit says so once per file; nothing is
// lost. An edit the XMP library refuses is dropped alone.
//
// Main thread only; no lock.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_PENDINGMETADATAEDITS_H
#define APPLICATION_DIALOGS_PENDINGMETADATAEDITS_H

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/extensions/ExtensionTypes.h"
#include "framework/text/CString.h"

namespace KelvraCore {
class KelvraNode;
class MutableMetadata;
} // namespace KelvraCore

namespace Tarvo {
class CSystemTime;
class CTimer;
class CWindow;
} // namespace Tarvo

namespace KelvraUI {

class BrowserDocument;

struct MetadataEdit {
  boost::shared_ptr<KelvraCore::KelvraNode> node;
  Tarvo::CString ns;
  Tarvo::CString property;
  /// The value, or a whole serialised packet for kinds 3 to 5.
  Tarvo::CString value;
  int32_t kind = 0;
};

struct MetadataEditResult {
  boost::shared_ptr<KelvraCore::KelvraNode> node;
  boost::shared_ptr<KelvraCore::MutableMetadata> metadata;
};

class PendingMetadataEdits {
public:
  enum : int32_t {
    kSetProperty = 0,
    kAddArrayItem = 1,
    kRemoveArrayItem = 2,
    kAppendTemplate = 3,
    kReplaceTemplate = 4,
    kReplacePacket = 5,
  };

  /// The single queue, made on first use.
  static PendingMetadataEdits& GetInstance();

  void AddEdit(const boost::shared_ptr<KelvraCore::KelvraNode>& node, const Tarvo::CString& ns,
               const Tarvo::CString& property, const Tarvo::CString& value, int32_t kind);
  void SetProperty(const boost::shared_ptr<KelvraCore::KelvraNode>& node, const Tarvo::CString& ns,
                   const Tarvo::CString& property, const Tarvo::CString& value);
  void ReplaceXMP(const boost::shared_ptr<KelvraCore::KelvraNode>& node, const Tarvo::CString& packet);
  /// The keyword panel's addition: with writeHierarchicalSubject and a
  /// path, the path joins the hierarchical subjects; the flat keyword is
  /// the path with its "|" written as separator (writeFullPath; "" or "|"
  /// keep it), else the keyword.
  void AddKeyword(const boost::shared_ptr<KelvraCore::KelvraNode>& node, const Tarvo::CString& keyword,
                  const Tarvo::CString& path, bool writeFullPath, const Tarvo::CString& separator,
                  bool writeHierarchicalSubject);
  /// The removal: the path from the hierarchical subjects, the keyword,
  /// and with removePathForms the path itself and written with each
  /// separator.
  void RemoveKeyword(const boost::shared_ptr<KelvraCore::KelvraNode>& node, const Tarvo::CString& keyword,
                     const Tarvo::CString& path, bool removePathForms,
                     const std::vector<Tarvo::CString>& separators, bool writeHierarchicalSubject);

  /// Commits 2.0 s from now; a countdown already running starts again and
  /// keeps its window.
  void ScheduleCommit(Tarvo::CWindow* window);
  /// Commits at once for window; the operator (empty: nothing written).
  KelvraCore::OperatorRef CommitNow(Tarvo::CWindow* window);
  /// Merges the queued edits and hands the write to the undo stack.
  KelvraCore::OperatorRef Commit();

  bool HasQueuedEdits() const { return !fEdits.empty(); }
  bool IsCommitPending() const { return fCommitPending; }
  size_t Count() const { return fEdits.size(); }
  /// Forgets the queued edits (tests).
  void Clear() { fEdits.clear(); }
  const std::list<MetadataEdit>& GetEdits() const { return fEdits; }

  /// At exit, before the core stops: commits what is queued and waits for
  /// the write, skipping every file it cannot write.
  void CommitBeforeExit();

private:
  PendingMetadataEdits() = default;
  static void OnCommitTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                            const Tarvo::CSystemTime& elapsed, void* data);
  /// Merges the edits of one file, [first, end) of the list; false when
  /// its metadata could not be had (the edits stay).
  bool MergeFile(std::list<MetadataEdit>::iterator first, std::list<MetadataEdit>::iterator end);
  /// The window of the countdown while its document is open, else null.
  Tarvo::CWindow* OwnerWindow() const;
  void SetOwner(Tarvo::CWindow* window);

  std::list<MetadataEdit> fEdits;
  std::vector<MetadataEditResult> fResults;
  bool fCommitPending = false;
  std::unique_ptr<Tarvo::CTimer> fTimer;
  /// The document of the countdown's window (a window may close meanwhile).
  BrowserDocument* fOwnerDocument = nullptr;
};

} // namespace KelvraUI

#endif
