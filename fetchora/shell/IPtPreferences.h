// IPtPreferences.h - the preferences interface that a separate preferences module provides.
#ifndef FETCHORA_SHELL_IPTPREFERENCES_H
#define FETCHORA_SHELL_IPTPREFERENCES_H

#include "fetchora/shell/PtComponent.h"

// Obtained from the module's "PtModuleMain" entry by IPtPreferencesID. The
// first own operation tells the preferences where the program's data folder
// is (UTF-16 units and their count); the rest of the interface belongs to
// the preferences module.
class IPtPreferences : public IPtBase {
public:
  virtual void setDataFolder(const unsigned short* path, unsigned int length) = 0;

protected:
  ~IPtPreferences() = default;
};

#endif
