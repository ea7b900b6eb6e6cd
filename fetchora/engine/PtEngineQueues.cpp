// PtEngineQueues.cpp - the engine's request lists and maps, empty at start.
#include "fetchora/engine/PtEngineQueues.h"

PtPoolQueues gBackgroundPoolQueues;
PtPoolQueues gXqvWorkPoolQueues;
std::map<int, PtImagePending*> PtImageStatics::g_pending;
std::map<XqvCacheKey, PtThumbnailGeneration*> PtImageThumbnailGeneratorMaps::g_mapKeyInfo_;
