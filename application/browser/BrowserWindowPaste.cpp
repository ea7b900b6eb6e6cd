//===- application/browser/BrowserWindowPaste.cpp - Paste, Copy To, Move To -===//
//
// Paste and the Copy To and Move To targets hand the application's node
// clipboard to the core: copies, moves or (into a collection) links into
// the target, each as an undoable task. A copy into the items' own folder
// takes copy names; whether an item lies in the target is decided with
// the letter case the target's volume gives names. Nothing here replaces
// a file: name conflicts go to the operator.
//
//===----------------------------------------------------------------------===//
#include "application/browser/BrowserWindow.h"

#include <string>

#include "application/browser/BrowserDocument.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/FileTasks.h"
#include "application/content/KelvraTaskStack.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/ShellAlerts.h"
#include "common/ZFileSpec.h"
#include "core/fs/FileSystemExtension.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/Operator.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CTask.h"
#include "platform/fs/PlatItems.h"

namespace KelvraUI {

using KelvraCore::KelvraNodeRef;
using KelvraCore::NodeList;
using Tarvo::CString;

namespace {

constexpr uint8_t kAnswerYes = 1;
constexpr uint8_t kAnswerNo = 0;

CString PasteText(const char* key) { return CString(key).ConvertZString(); }

/// The file URL without its last segment, ending with "/".
std::string ParentURL(const CString& url) {
  std::string text = url.UTF8String();
  while (text.size() > 1 && text.back() == '/')
    text.pop_back();
  const size_t slash = text.rfind('/');
  // Without any separator the result is empty. That equals no folder text from WithSeparator,
  // which ends with "/" in every case.
  return slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
}

// Brings the target's URL to the form ParentURL returns, so that the two can be compared as plain
// strings.
std::string WithSeparator(const CString& url) {
  std::string text = url.UTF8String();
  if (text.empty() || text.back() != '/')
    text += '/';
  return text;
}

/// Whether names in the target folder ignore letter case.
bool TargetIgnoresCase(const KelvraNodeRef& target) {
  // A path that can't be turned into a reference, or an exception on the way, counts as a
  // case-sensitive folder; the comparison in PasteInto is then exact.
  try {
    Tarvo::FSRef ref;
    if (ZFileSpec(target->GetFilePath()).AsFSRef(ref) == 0)
      return plat::fs::IsCaseInsensitiveFolder(ref);
  } catch (...) {
  }
  return false;
}

} // namespace

// Changes the name in place, putting the localized suffix between base and extension. With the
// default text, base "photo" and extension "jpg" become "photo copy.jpg".
void BrowserWindow::MakeCopyName(CString& name) {
  const CString suffix = PasteText("$$$/Kelvra/Copy= copy");
  CString base;
  CString extension;
  name.FileNameExtension(base, extension, true);
  const std::string b = base.UTF8String(), s = suffix.UTF8String();
  // A base that already ends with the suffix keeps its name, so suffixes don't pile up. The size
  // test must come first: for a base shorter than the suffix the unsigned subtraction would wrap
  // around.
  if (b.size() >= s.size() && b.compare(b.size() - s.size(), s.size(), s) == 0)
    return;
  CString made = base;
  made.Append(suffix);
  if (extension.NotEmpty()) {
    made.Append(CString("."));
    made.Append(extension);
  }
  name = made;
}

// Each path returns true, including those that paste nothing, so the result only says that the
// command was dealt with. CopyOrMoveToPath passes it on unchanged.
bool BrowserWindow::PasteInto(const KelvraNodeRef& target) {
  PApplication* app = GetServices().Application();
  if (!target || app == nullptr)
    return true;
  if (target->TestDescriptor(KelvraCore::kItemNeverWritable, KelvraCore::CallbackRef()) == kAnswerYes) {
    ShowAlert(this,
              PasteText("$$$/Kelvra/AlertText/kConflictFatalErrorAccessDenied=The operation cannot "
                        "be completed because you do not have sufficient permissions."),
              CString());
    return true;
  }
  if (app->IsClipboardEmpty())
    return true;
  const NodeList nodes = app->GetClipboardNodes();
  // Mode 1 copies and any other mode moves. Mode 0 also empties the clipboard once the paste has
  // been handed over, so that the same items can't be moved twice.
  const uint8_t mode = app->GetClipboardMode();
  const bool collection = target->IsArbitraryCollection(nullptr);
  KelvraCore::OperatorRef op;
  bool duplicating = false;
  if (mode == 1) {
    if (collection) {
      op = target->LinkFrom(nodes, KelvraCore::CallbackRef(), 0, false, CString(), {});
    } else {
      const std::string folder = WithSeparator(target->GetFileUrl());
      const bool ignoreCase = TargetIgnoresCase(target);
      // Holds copy names for the items that already lie in the target folder; it stays empty when
      // all of them come from elsewhere.
      std::vector<CString> names;
      for (const KelvraNodeRef& node : nodes) {
        if (!node)
          continue;
        const std::string parent = ParentURL(node->GetFileUrl());
        if (ignoreCase ? CString::FromUTF8(parent).CompareASCII(CString::FromUTF8(folder), false) == 0
                       : parent == folder) {
          CString name;
          node->GetFilePath().PathGetLastSegment(name);
          MakeCopyName(name);
          names.push_back(name);
          duplicating = true;
        }
      }
      op = target->CopyFrom(nodes, KelvraCore::CallbackRef(), 0, false, CString(), names);
    }
  } else {
    const std::string folder = WithSeparator(target->GetFileUrl());
    // Null nodes and items whose parent is the target are left out. If none remain, the operator
    // stays null and the paste ends below without a task.
    NodeList moving;
    for (const KelvraNodeRef& node : nodes)
      if (node && ParentURL(node->GetFileUrl()) != folder)
        moving.push_back(node);
    if (!moving.empty())
      op = collection ? target->LinkFrom(moving, KelvraCore::CallbackRef(), 0, false, CString(), {})
                      : target->MoveFrom(moving, KelvraCore::CallbackRef(), 0, false, CString(), {});
  }
  // An operator that is missing, in error or already completed is not wrapped in a task, so the
  // undo stack gains no entry for it.
  if (!op || op->GetOperationStatus() == KelvraCore::kOperationInError ||
      op->GetProcessingStatus() == KelvraCore::kProcessingCompleted) {
    if (mode == 0)
      app->SetClipboard(NodeList(), 0);
    return true;
  }
  // The collection test comes before the mode test because a collection receives links in either
  // mode, so copied and cut items both end up in a CollectionAddTask.
  Tarvo::CTaskStack& stack = GetUndoStack();
  if (collection) {
    stack.Do(new CollectionAddTask(op));
    WindowCommands().RedrawCollectionLists(*this);
  } else if (mode == 1) {
    stack.Do(new CopyTask(GetServices(), this, op, duplicating));
  } else {
    stack.Do(new MoveTask(GetServices(), this, op, mode == 0));
  }
  if (mode == 0)
    app->SetClipboard(NodeList(), 0);
  return true;
}

// Returns false only for an existing target that refuses drops. A target that can't be found is
// reported to the user here and counts as dealt with.
bool BrowserWindow::CopyOrMoveToPath(const CString& path) {
  PApplication* app = GetServices().Application();
  KelvraNodeRef node = KelvraCore::KelvraNode::GetNode(KelvraCore::MakeFileSystemUri(path));
  if (node && node->Exists()) {
    node->RequestInfoset(KelvraCore::kItemInfoset, KelvraCore::kPriorityNormal,
                         KelvraCore::kLevelUnlimited);
    // Only a definite no stops the paste; any other answer lets it go on to PasteInto, which makes
    // its own test for write access.
    if (node->TestCapability(KelvraCore::kItemCanBeDropTarget, KelvraCore::CallbackRef()) == kAnswerNo)
      return false;
    return PasteInto(node);
  }
  // The clipboard's mode picks the wording; without an application object the text about moving is
  // used.
  const bool copy = app != nullptr && app->GetClipboardMode() == 1;
  ShowAlert(this,
            copy ? PasteText("$$$/Kelvra/AlertText/MoveTo/CopyToTargetMovedOrDeleted=The items could "
                             "not be copied because the destination could not be found.")
                 : PasteText("$$$/Kelvra/AlertText/MoveTo/MoveToTargetMovedOrDeleted=The items could "
                             "not be moved because the destination could not be found."),
            CString());
  RemoveRecentFolder(app, path);
  return true;
}

} // namespace KelvraUI
