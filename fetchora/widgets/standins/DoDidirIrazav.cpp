// DoDidirIrazav.cpp - STAND-IN dialog: a group's folder description is empty and takes a custom
// name.
#include "fetchora/widgets/standins/DoDidirIrazav.h"

inline namespace PtGridStandIns {

QString DoDidirIrazav::getCustomGroupFolderDescription(unsigned long, bool& needsCustomName,
                                                       QString& dateTimeText) {
  needsCustomName = true;
  dateTimeText.clear();
  return QString();
}

} // namespace PtGridStandIns
