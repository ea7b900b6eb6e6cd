// PtTagInfo.h - making, reading and comparing album records.
#ifndef FETCHORA_DIALOG_ALBUMS_PTTAGINFO_H
#define FETCHORA_DIALOG_ALBUMS_PTTAGINFO_H

#include "fetchora/engine/QuixInterfaces.h"

#include <QString>

// An album record crosses to the plug-ins as the fixed 2064-byte CPropTagInfo:
// value1 is the album's id in the catalogue (-1 for an album not in it, or
// when no album is named), value2 the id of the group that holds it (-1 for
// none). Every record made here carries the header 3, 2064.
namespace PtTagInfo {

// Name all zero, ids -1.
CPropTagInfo empty();
// A record of that id, name and group id; the name is cut to 1023 units.
CPropTagInfo make(int32_t id, const QString& name, int32_t parentId);
// A clean copy of a record that came from outside: the header rewritten and
// the name read only up to its last unit, so a name without its terminator
// is cut rather than read past the field.
CPropTagInfo copy(const CPropTagInfo& other);

QString name(const CPropTagInfo& record);
void setName(CPropTagInfo& record, const QString& name);

// Records are equal when their names are; the ids are not compared.
bool equal(const CPropTagInfo& a, const CPropTagInfo& b);

// A user creation: id -1 and a non-empty name.
bool isUserCreation(const CPropTagInfo& record);

} // namespace PtTagInfo

#endif
