//===- application/panels/tests/FileTaskRecorder.h ------------------------===//
//
// Records the file tasks the panels hand to the application's task stack:
// the runs of the content pane's move, copy and delete tasks (taken, so no
// operator starts) and the operators of folder renames (their task does
// nothing), of the services it is attached to; the core's file operators,
// which make the operators the tasks run, are installed with it.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_TESTS_FILETASKRECORDER_H
#define APPLICATION_PANELS_TESTS_FILETASKRECORDER_H

#include <vector>

#include "application/content/FileTasks.h"
#include "application/panels/FoldersList.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/ShellAlerts.h"
#include "core/fileops/FileOperators.h"
#include "framework/runtime/CTask.h"

namespace KelvraUI::testing {

class FileTaskRecorder {
public:
  FileTaskRecorder() {
    KelvraCore::InstallFileOperators();
    runs.clear();
    folderRenames.clear();
    lastRename = nullptr;
  }
  ~FileTaskRecorder() {
    runs.clear();
    folderRenames.clear();
    lastRename = nullptr;
  }
  FileTaskRecorder(const FileTaskRecorder&) = delete;
  FileTaskRecorder& operator=(const FileTaskRecorder&) = delete;

  /// The file tasks' runs and folder renames of services (which must not
  /// outlive the recorder) are recorded from here on.
  void Attach(ApplicationServices& services) {
    services.SetFileTasks(&fRuns);
    services.SetFolderRenames(&fRenames);
  }

  static inline std::vector<FileTaskRun> runs;
  static inline std::vector<KelvraCore::OperatorRef> folderRenames;
  /// The folder-rename task made last (the stack owns it).
  static inline Tarvo::CTask* lastRename = nullptr;

private:
  struct Runs final : FileTaskServices {
    bool RunFileTask(const FileTaskRun& run) override {
      runs.push_back(run);
      return true;
    }
    void ShowTaskAlert(Tarvo::CWindow* window, const Tarvo::CString& message) override {
      ShowAlert(window, message, Tarvo::CString());
    }
  };
  struct Renames final : FolderRenameServices {
    Tarvo::CTask* MakeFolderRenameTask(BrowserWindow*, const KelvraCore::OperatorRef& op) override {
      struct Recorded : Tarvo::CTask {
        Recorded() : Tarvo::CTask(false) {}
        void DoUndo() override {}
        void DoRedo() override {}
      };
      folderRenames.push_back(op);
      lastRename = new Recorded;
      return lastRename;
    }
  };

  Runs fRuns;
  Renames fRenames;
};

} // namespace KelvraUI::testing

#endif
