// PtComponentLoad.h - start-up and shut-down of the imaging components, and the imaging library's application hook.
//
// While the application object starts, InitializeComponents starts in order
// the image-block host, the colour engine with the colour manager, the
// plug-in support library, the support layer, the image services' extension
// list, the metadata library's XMP and the metadata-template library;
// TerminateComponents stops the plug-in support library, the support layer,
// the colour engine and the host. Both run on the thread that starts and
// stops the application object; the globals here are neither locked nor
// atomic.
#pragma once

#include "fetchora/imagelibrary/imaging/YCXEngine.h"
#include "fetchora/ptplatform/public/includes/PtException.h"

#include <QString>

class IPtApplication;
class PtColorMgr;
struct PtBundle;

namespace ImageLibrary {
// The application interface; null until main hands it over.
extern IPtApplication* gPtApp;
void setPtApplication(IPtApplication* app);
IPtApplication* getPtApplication();
} // namespace ImageLibrary

// A component that cannot be started: the thrower's localised text, a blank
// and "Error:" with the code in at least four lower-case hexadecimal digits.
class PtExComponent : public PtException {
public:
  PtExComponent(const QString& message, int32_t code, const PtExWhere& where, const PtException* cause);
  PtExComponent(const PtExComponent& other);
  ~PtExComponent() override;

  const unsigned short* what() const override;
  PtExComponent* cloneMe() const override;

  int32_t code() const { return mCode; }

private:
  int32_t mCode;
  QString mMessage;
};

class PtComponentLoad {
public:
  // Throws PtExComponent or PtExColor when a component cannot be started;
  // the steps after it do not run and nothing started before is stopped.
  static void InitializeComponents();
  // Does nothing unless InitializeComponents ran to its end.
  static void TerminateComponents();
  static bool isFileInfoInited() { return mbFileInfoInited; }

  // The steps, each also callable alone.
  static void InitZIBHost();
  static void InitPelkoComponents();
  static void FiniPelkoComponents();
  static void InitVQPlugin();
  // The library's stop result, 0 when the library or its entry is missing.
  static int UnInitVQPlugin();
  static void InitFileInfo();
  // Handed to the image-block host; the message is dropped.
  static void ZIBErrorProc(const char* message);

  // "./Locales/" + the formed locale token + "/Plug-Ins/File Formats".
  static QString get_locale_specific_path();
  // ja_jp -> ja_JP; a token without "_" gives its lower case and "_".
  static QString util_form_locale_string(const QString& token);

  static ZIBAddressProc gm_ZIBAddressProc;
  static PtColorMgr* gm_pColorMgr;
  // The plug-in support library is loaded (the plug-in support code holds
  // its handle, so that start-up and every later read use one module).
  static bool mhVQPluginLib;
  static PtBundle* mhFileInfoLib;
  static bool mbFileInfoInited;
  static bool gm_isComponentLoadInited;
};

// The plug-in library's status and log procedures: texts starting with "$"
// are localised; the level passes on unchanged.
void updateSplash(const char* text);
void updateLog(int level, const char* text);
