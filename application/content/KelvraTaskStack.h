//===- application/content/KelvraTaskStack.h - The browser's undo stack ---===//
//
// KelvraTaskStack is the application's one undo stack: the framework's
// stack with its one level of undo, and with the Edit menu's rules of the
// browser. Undo and Redo are offered only while the front window shows
// the file system, a collection or the recent files; a file operation
// (duplicate, copy, move, delete) can be undone once its operator has
// succeeded and is never redone from the menu; and a task whose undo or
// redo did not take place stays on the list it was on.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_KELVRATASKSTACK_H
#define APPLICATION_CONTENT_KELVRATASKSTACK_H

#include "framework/runtime/CTask.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserServices;
class DocumentHost;

/// Marks a task that the Edit menu never undoes (the metadata writes): it
/// is kept like any task, so the next one replaces it, but while it is
/// the newest the menu's Undo item is disabled and its key does nothing.
class MenuUndoBarred {
public:
  virtual ~MenuUndoBarred() = default;
};

class KelvraTaskStack : public Tarvo::CTaskStack {
public:
  /// browser answers which document is in front, a show's by the
  /// presentations of documents (none: every host unset); without a
  /// browser (a program with no browser windows) the menu always may undo.
  explicit KelvraTaskStack(BrowserServices* browser = nullptr, const DocumentHost* documents = nullptr)
      : fBrowser(browser), fDocuments(documents) {}

  bool CanMenuUndo(Tarvo::CString& text) const override;
  bool CanMenuRedo(Tarvo::CString& text) const override;
  /// Moves the newest undo to the redo list only when it is no longer
  /// done afterwards.
  void Undo() override;
  /// Moves the newest redo to the undo list only when it is done
  /// afterwards.
  void Redo() override;

  /// Whether the front window lets the Edit menu undo: true unless the
  /// current document is a browser document whose shown node belongs to
  /// an extension other than "fileSystem", "collection" and "recentFile".
  bool FrontWindowAllowsUndo() const;

private:
  BrowserServices* fBrowser;
  const DocumentHost* fDocuments;
};

/// A new KelvraTaskStack asking browser for the front window by the
/// presentations of documents, for the browser services' task-stack maker.
Tarvo::CTaskStack* MakeKelvraTaskStack(BrowserServices& browser, const DocumentHost& documents);

/// The stack every undoable task of the program goes on, and the one the
/// Edit menu's Undo and Redo work on: the process's. A program without a
/// process (a demo, a component's test) keeps one KelvraTaskStack of its
/// own, so a task is always done and kept the same way.
Tarvo::CTaskStack& GetUndoStack();

} // namespace KelvraUI

#endif
