//===- framework/runtime/CApplication.h -----------------------------------===//
//
// The application and its documents.
//
// CApplication is the process object of a program with documents. To the
// process it adds the current document, the standard Apple events (open
// application, reopen, open documents, print documents, quit, and the
// program's own script event, which it only makes sure reaches the
// messenger chain) and the fixed life of the program: Main runs
// InitInstance, Initialize, Start and Exit inside the error boundary.
//
// CDocument is the executable that stands for one document; it becomes
// the current document when it becomes the target and stops being it when
// destroyed.
//
// The program derives its own application class and hands a factory to
// TarvoMain (TarvoMain.h). Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CAPPLICATION_H
#define FRAMEWORK_RUNTIME_CAPPLICATION_H

#include <cstdint>

#include "framework/runtime/CProcess.h"

namespace Tarvo {

class CAppleEventHandler;
class CAppleEventMessage;
class CDocument;
class CFile;
class CWindow;

class CApplication : public CProcess {
public:
  /// The process part; then the application becomes Get(), the process's
  /// event hooks are installed and the six Apple-event handlers made.
  CApplication();
  /// Deletes the handlers; Get() becomes null.
  ~CApplication() override;

  static CApplication* Get() { return gApplication; }
  static int GetArgc() { return gArgc; }
  static char** GetArgv() { return gArgv; }
  /// Records what main received.
  static void SetArguments(int argc, char** argv) {
    gArgc = argc;
    gArgv = argv;
  }

  // Virtual operations, in slot order
  virtual CDocument* GetCurrentDocument() const { return fCurrentDocument; }
  /// Stores doc and calls CurrentDocumentChanged when it differs.
  virtual void SetCurrentDocument(CDocument* doc);
  virtual void SelectDocument(CDocument* doc);
  /// Clears the current document when it is doc.
  virtual void VoidDocument(CDocument* doc);
  virtual void HandleOpenApplication() {}
  /// Un-collapses the current document's window when it is collapsed.
  virtual void HandleReopenApplication();
  /// Hands the quit command to the bullseye.
  virtual void HandleQuitApplication();
  virtual void HandleOpenFile(const CFile&) {}
  virtual void HandlePrintFile(const CFile&) {}
  /// True here; false when another copy of the program already runs.
  virtual bool InitInstance() { return true; }
  virtual void Initialize() {}
  /// Runs the application as an executable (Run).
  virtual void Start();
  virtual void Exit() {}
  /// The whole life of the application; never lets an exception out.
  virtual void Main();
  virtual bool HandleAEOpenApplication(const CAppleEventMessage& msg);
  virtual bool HandleAEQuitApplication(const CAppleEventMessage& msg);
  virtual bool HandleAEOpenDocuments(const CAppleEventMessage& msg);
  virtual bool HandleAEPrintDocuments(const CAppleEventMessage& msg);
  virtual bool HandleAEReopenApplication(const CAppleEventMessage& msg);
  /// The core events to the handlers above; the rest to the messenger.
  bool HandleApple(const CAppleEventMessage& msg) override;
  virtual void CurrentDocumentChanged(CDocument*, CDocument*) {}

  // Window classes and signatures of the framework's windows
  const char* GetWindowClassName(int kind) const override;
  uint32_t GetWindowSignature(int kind) const override;
  int GetFontTheme() const override { return 1; }
  /// The folder that holds the program's folder layout (the install prefix
  /// or the staged build tree).
  void GetExecutableDirectory(CDirectory& dir) const override;
  /// The application enables the preferences and quit commands.
  bool UpdateHICommand(const plat::HICommand& command, bool& enabled) override;

  // Overrides
  /// The current document, else the application.
  CExecutable* DefaultWindowOwner() override;
  CExecutable* DefaultFloaterOwner() override { return DefaultWindowOwner(); }
  CExecutable* DefaultDocumentOwner() override { return this; }
  CExecutable* DefaultDocModalOwner() override;
  void RunExecute() override;
  OSStatus HandleAppQuit(THandlerInfo& info) override;
  WindowRef OSWindowOwner() override;

private:
  enum { kOpenApp, kQuit, kOpenDocs, kPrintDocs, kReopen, kScript, kHandlerCount };

  /// Open or print: the files of the direct parameter, one by one.
  bool HandleFiles(const CAppleEventMessage& msg, bool print);

  CDocument* fCurrentDocument = nullptr;
  CAppleEventHandler* fHandlers[kHandlerCount] = {};

  static inline CApplication* gApplication = nullptr;
  static inline int gArgc = 0;
  static inline char** gArgv = nullptr;
};

class CDocument : public CExecutable {
public:
  /// Can be a target but not a bullseye; never deleted automatically.
  CDocument(CExecutable* owner, CObjID id, bool autoOpen);
  /// Closes, then leaves the application's current document.
  ~CDocument() override;

  /// Null here; the program's document answers its window.
  virtual CWindow* GetDocumentWindow() const { return nullptr; }

  WindowRef OSWindowOwner() override;
  /// Close: marks the document as closing.
  bool HandleCommand(const CCommandMessage& msg) override;
  /// Close: enabled.
  bool HandleMenu(const CMenuMessage& msg) override;
  /// Becomes the application's current document.
  void Target_Activate() override;
  CExecutable* DefaultWindowOwner() override { return this; }
};

} // namespace Tarvo

#endif
