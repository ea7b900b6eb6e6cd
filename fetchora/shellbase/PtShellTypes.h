// PtShellTypes.h - small types that the download program's interfaces name before their owners define them.
#ifndef FETCHORA_SHELLBASE_PTSHELLTYPES_H
#define FETCHORA_SHELLBASE_PTSHELLTYPES_H

// Enumerations are declared opaque over int so that the subsystem that owns
// one can complete it with its values; records are only named here.
enum eLogFileLevel : int;
enum eResolveOfflineMediaAction : int;
enum HistoryTagType : int;
enum PhotoBasketOptionMode : int;
namespace IQESDK {
enum eMediaSearchType : int;
}

typedef unsigned int tRequestId;
typedef unsigned int tActionId;

class CParams;
class IPtTagDepot;
class PtModelCompletionEvent;
class PtTnCache;
class PtView;
struct _t_MetadataPool;

// A database's identity; the shell's file model has none (all zeros).
struct PtGuid {
  unsigned char bytes[16] = {};
};

// What a media item holds.
enum ModelMediaType : int { kMediaPicture = 0, kMediaVideo = 1, kMediaAudio = 2, kMediaProject = 3 };

#endif
