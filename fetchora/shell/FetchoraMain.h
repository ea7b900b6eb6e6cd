// FetchoraMain.h - the download program's process entry: single copy, configuration, dictionary and start-up.
#ifndef FETCHORA_SHELL_FETCHORAMAIN_H
#define FETCHORA_SHELL_FETCHORAMAIN_H

#include <QString>

// What the entry takes from its surroundings; main passes the defaults.
struct FetchoraStartupOptions {
  // The program's folder; empty: the folder of /proc/self/exe.
  QString applicationFolder;
  // Opens the dictionary; null: PtZString::openZStringDict.
  bool (*openDictionary)(bool force) = nullptr;
};

// Runs the program and returns 0 in every case: a second copy hands its
// message to the running one and ends; a start-up failure ends in one alert;
// otherwise the event loop runs until the dialog closes.
int FetchoraMain(int& argc, char** argv, const FetchoraStartupOptions& options = FetchoraStartupOptions());

// The single-instance id and the message a later copy sends.
extern const QString kSingleInstanceId;
extern const QString kSingleInstanceMessage;

// True when the loaded common configuration holds "ForceDictionary" with
// exactly the four letters "true".
bool ReadForceDictionary();

// The built-in alert shown when the dictionary cannot be opened, in the
// language of localeId; the text begins with name.
void MissingFilesStartupTexts(int localeId, const QString& name, QString& caption, QString& text);

#endif
