//===- application/panels/tests/FileTaskRecorder.h ------------------------===//
//
// Records the file tasks the panels hand to the application's task stack:
// the runs of the content pane's move, copy and delete tasks (taken, so no
// operator starts) and the operators of folder renames (their task does
// nothing). Installed for the recorder's life, with the core's file
// operators, which make the operators the tasks run.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_TESTS_FILETASKRECORDER_H
#define APPLICATION_PANELS_TESTS_FILETASKRECORDER_H

#include <vector>

#include "application/content/FileTasks.h"
#include "application/panels/FoldersList.h"
#include "core/operators/files/FileOperators.h"
#include "framework/runtime/CTask.h"

namespace KelvraUI::testing {

class FileTaskRecorder {
public:
  FileTaskRecorder()
      : fRunner(SetFileTaskRunner(&Run)), fMaker(SetFolderRenameTaskMaker(&MakeRename)) {
    KelvraCore::InstallFileOperators();
    runs.clear();
    folderRenames.clear();
    lastRename = nullptr;
  }
  ~FileTaskRecorder() {
    SetFileTaskRunner(fRunner);
    SetFolderRenameTaskMaker(fMaker);
    runs.clear();
    folderRenames.clear();
    lastRename = nullptr;
  }
  FileTaskRecorder(const FileTaskRecorder&) = delete;
  FileTaskRecorder& operator=(const FileTaskRecorder&) = delete;

  static inline std::vector<FileTaskRun> runs;
  static inline std::vector<KelvraCore::OperatorRef> folderRenames;
  /// The folder-rename task made last (the stack owns it).
  static inline Tarvo::CTask* lastRename = nullptr;

private:
  static bool Run(const FileTaskRun& run) {
    runs.push_back(run);
    return true;
  }
  static Tarvo::CTask* MakeRename(BrowserWindow*, const KelvraCore::OperatorRef& op) {
    struct Recorded : Tarvo::CTask {
      Recorded() : Tarvo::CTask(false) {}
      void DoUndo() override {}
      void DoRedo() override {}
    };
    folderRenames.push_back(op);
    lastRename = new Recorded;
    return lastRename;
  }

  FileTaskRunner fRunner;
  FolderRenameTaskMaker fMaker;
};

} // namespace KelvraUI::testing

#endif
