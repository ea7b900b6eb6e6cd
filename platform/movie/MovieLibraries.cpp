//===- platform/movie/MovieLibraries.cpp - FFmpeg and the sound server's API -===//
#include "platform/movie/MovieLibraries.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace plat::movie {

namespace {

/// What goes without a library, for the standard error: "movies: ...; no
/// movie opens".
struct Need {
  const char* what;
  const char* without;
};

/// The library named "lib<name>.so.<major>", or null, said on the
/// standard error.
void* OpenLibrary(const char* name, int major, const Need& need) {
  const std::string file = std::string("lib") + name + ".so." + std::to_string(major);
  // RTLD_NOW makes a library with unresolved symbols fail here, where it can be reported, not at
  // some later call. The handle is never closed, so the pointers taken from it stay valid until
  // the program ends.
  void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = ::dlerror();
    std::fprintf(stderr, "%s: %s could not be loaded (%s); %s\n", need.what, file.c_str(),
                 why != nullptr ? why : "unknown error", need.without);
  }
  return library;
}

// Puts the address of name in slot, cast to the type the slot was declared with. A null library
// gives false without a message, since OpenLibrary has already printed one.
template <class Function> bool Find(void* library, const char* name, Function& slot, const Need& need) {
  if (library == nullptr) {
    slot = nullptr;
    return false;
  }
  slot = reinterpret_cast<Function>(::dlsym(library, name));
  if (slot == nullptr)
    std::fprintf(stderr, "%s: the library loaded lacks %s; %s\n", need.what, name, need.without);
  return slot != nullptr;
}

// Find stands left of && so that it still runs once found is false: every slot gets set and every
// absent name is reported. It relies on locals called library, calls, need and found.
#define PLAT_MOVIE_FIND(name) found = Find(library, #name, calls.name, need) && found;

FfmpegCalls LoadFfmpegCalls(bool& found) {
  FfmpegCalls calls;
  found = true;
  const Need need{"movies", "no movie opens"};
  // One variable holds each handle in turn, so a list of calls must be looked up before the next
  // library is opened.
  void* library = OpenLibrary("avutil", LIBAVUTIL_VERSION_MAJOR, need);
  PLAT_MOVIE_AVUTIL_CALLS(PLAT_MOVIE_FIND)
  library = OpenLibrary("avcodec", LIBAVCODEC_VERSION_MAJOR, need);
  PLAT_MOVIE_AVCODEC_CALLS(PLAT_MOVIE_FIND)
  library = OpenLibrary("avformat", LIBAVFORMAT_VERSION_MAJOR, need);
  PLAT_MOVIE_AVFORMAT_CALLS(PLAT_MOVIE_FIND)
  library = OpenLibrary("swresample", LIBSWRESAMPLE_VERSION_MAJOR, need);
  PLAT_MOVIE_SWRESAMPLE_CALLS(PLAT_MOVIE_FIND)
  library = OpenLibrary("swscale", LIBSWSCALE_VERSION_MAJOR, need);
  PLAT_MOVIE_SWSCALE_CALLS(PLAT_MOVIE_FIND)
  return calls;
}

PulseCalls LoadPulseCalls(bool& found) {
  PulseCalls calls;
  found = true;
  const Need need{"sound", "nothing is played aloud"};
  // The simple API's library has kept major version 0 since it was made.
  void* library = OpenLibrary("pulse-simple", 0, need);
  PLAT_MOVIE_PULSE_CALLS(PLAT_MOVIE_FIND)
  return calls;
}

#undef PLAT_MOVIE_FIND

} // namespace

const FfmpegCalls* LoadFfmpeg(std::size_t maxBlock) {
  static bool found = false;
  // The initializer of a local static runs once, with other threads waiting for it, so found is
  // settled before anyone reads it below.
  static const FfmpegCalls calls = [maxBlock] {
    FfmpegCalls loaded = LoadFfmpegCalls(found);
    // With anything missing, these two slots may themselves be null.
    if (found) {
      loaded.av_log_set_level(AV_LOG_QUIET);
      loaded.av_max_alloc(maxBlock);
    }
    return loaded;
  }();
  return found ? &calls : nullptr;
}

const PulseCalls* LoadPulse() {
  static bool found = false;
  static const PulseCalls calls = LoadPulseCalls(found);
  // A partly filled table is never handed out, and a failed load is not tried again.
  return found ? &calls : nullptr;
}

} // namespace plat::movie
