// CQuixClient.h - the download worker's one entry to devices: plug-in folder, sink, sources, folders and media.
#ifndef FETCHORA_ENGINE_CQUIXCLIENT_H
#define FETCHORA_ENGINE_CQUIXCLIENT_H

#include "fetchora/engine/CQuixManager.h"
#include "fetchora/engine/PtQuixSource.h"
#include "fetchora/engine/CQXFLogWriter.h"

#include <QString>

#include <string>
#include <vector>

// The source-manager id given to a placeholder for a wanted device that is
// not connected (the volume source's id).
extern unsigned char UIdUSBManager[16];

// Finds the plug-in folder, starts the source managers, opens the sink and
// lists and opens sources. Owns the host and the download-log writer. Used
// only on the download worker thread; every call into plug-in code is
// guarded, a plug-in exception reads as a failure.
class CQuixClient {
public:
  CQuixClient() = default;
  // uninit when started, then unloads every plug-in.
  ~CQuixClient();
  CQuixClient(const CQuixClient&) = delete;
  CQuixClient& operator=(const CQuixClient&) = delete;

  // The plug-in folder: the application folder joined with the common
  // setting "QuixPluginsPath" when the settings file gives one that stays
  // inside the application folder, else with "./quixplugins"; cleaned.
  static QString pluginFolder();

  // Starts the plug-in layer and opens the sink. The bool and char outputs
  // are only ever set, never cleared. False on any failure; what was loaded
  // stays loaded.
  bool init(PtQuixSource& sink, QString& appName, QString& sinkName, ISource*& sinkSource,
            ISinkStateInfo*& stateInfo, ISinkUtilHandler*& utilHandler, ISinkUICapabilities*& uiCapabilities,
            ISinkAdvancedCapabilities*& advancedCapabilities, IQXFPostProcessing*& postProcessing,
            ISinkManager*& sinkManager, bool& capability1, bool& capability2, bool& capability4, bool& capability8,
            bool& capability16, bool& sequenceNumbersOffered, char& nameSeparator, char& dateSeparator,
            QString& namingText);
  int32_t uninit();

  bool getPutPlugin(PtQuixSource& out);
  // The connected sources of every device manager (scanners left out);
  // found tells whether wanted was among them (always true for an empty
  // wanted).
  bool getConnectedCameraList(std::vector<PtQuixSource>& list, QString wanted, bool& found);
  // Adds a volume placeholder for a wanted device that is not connected.
  bool getConnectedCameraList(std::vector<PtQuixSource>& list, QString wanted);
  bool checkDeviceExists(PtQuixSource& source);
  // The enumerators in *out belong to the caller.
  bool getTopLevelMediaAtSource(PtQuixSource source, IEnumMediaItem** out, bool flag);
  bool getFoldersAtSource(PtQuixSource source, IEnumMediaItem** out, bool flag);
  int32_t getAllMediaAtSource(PtQuixSource source, IEnumMediaItem** out, uint32_t& count);
  int32_t showUI(PtQuixSource source, IEnumMediaItem** items, void* parentWindow);
  // Lets the managers that list launch folders list this one too.
  bool addLaunchFolder(const QString& path);

  int32_t LogImport(std::basic_string<unsigned short>) { return 0; }
  int32_t RemapLogEntry(std::basic_string<unsigned short>, std::basic_string<unsigned short>) { return 1; }
  int32_t CopyCurrentLoggFile() { return 0; }
  int32_t ClearLoggingInterfaces() { return 1; }

  bool isInitialised() const { return initialised; }
  CQuixManager& getManager() { return manager; }
  CQXFLogWriter& getLogWriter() { return logWriter; }

private:
  // The source created for a record, or null.
  ISource* createSource(PtQuixSource& source, int32_t& result);

  CQXFLogWriter logWriter;
  CQuixManager manager;
  bool initialised = false;
};

#endif
