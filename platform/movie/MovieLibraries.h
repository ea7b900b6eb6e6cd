//===- platform/movie/MovieLibraries.h - FFmpeg and the sound server's API -===//
//
// The movie code calls FFmpeg and PulseAudio's simple API through these
// tables, filled the first time one is asked for: the program does not
// link either, so that a start that opens no movie and plays no sound
// loads none of their libraries nor the many libraries those pull in.
// Each library is opened by the name of the major version that the
// headers here were compiled against, from the system's library path as
// the dynamic linker would have found it; it stays loaded.
//
// Private to platform/movie. Thread-safe.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_MOVIE_MOVIELIBRARIES_H
#define PLATFORM_MOVIE_MOVIELIBRARIES_H

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
#include <pulse/simple.h>
}

// The calls used, by the library that exports them.
#define PLAT_MOVIE_AVUTIL_CALLS(X)                                                                       \
  X(av_channel_layout_compare) X(av_channel_layout_copy) X(av_channel_layout_default)                    \
  X(av_channel_layout_uninit) X(av_dict_free) X(av_dict_set) X(av_frame_alloc) X(av_frame_free)          \
  X(av_frame_move_ref) X(av_frame_unref) X(av_free) X(av_freep) X(av_log_set_level) X(av_malloc)         \
  X(av_max_alloc) X(av_pix_fmt_desc_get) X(av_rescale) X(av_rescale_q)
#define PLAT_MOVIE_AVCODEC_CALLS(X)                                                                      \
  X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(avcodec_alloc_context3)                      \
  X(avcodec_default_get_buffer2) X(avcodec_find_decoder) X(avcodec_flush_buffers) X(avcodec_free_context) \
  X(avcodec_open2) X(avcodec_parameters_to_context) X(avcodec_receive_frame) X(avcodec_send_packet)
#define PLAT_MOVIE_AVFORMAT_CALLS(X)                                                                     \
  X(av_find_best_stream) X(av_read_frame) X(av_seek_frame) X(avformat_alloc_context)                     \
  X(avformat_close_input) X(avformat_find_stream_info) X(avformat_open_input) X(avformat_seek_file)      \
  X(avio_alloc_context) X(avio_context_free)
#define PLAT_MOVIE_SWRESAMPLE_CALLS(X)                                                                   \
  X(swr_alloc_set_opts2) X(swr_convert) X(swr_free) X(swr_get_out_samples) X(swr_init)
#define PLAT_MOVIE_SWSCALE_CALLS(X) X(sws_freeContext) X(sws_getCachedContext) X(sws_scale)
#define PLAT_MOVIE_PULSE_CALLS(X)                                                                        \
  X(pa_simple_flush) X(pa_simple_free) X(pa_simple_get_latency) X(pa_simple_new) X(pa_simple_write)

namespace plat::movie {

#define PLAT_MOVIE_CALL_SLOT(name) decltype(&::name) name = nullptr;

/// The FFmpeg calls, each named as the library names it.
struct FfmpegCalls {
  PLAT_MOVIE_AVUTIL_CALLS(PLAT_MOVIE_CALL_SLOT)
  PLAT_MOVIE_AVCODEC_CALLS(PLAT_MOVIE_CALL_SLOT)
  PLAT_MOVIE_AVFORMAT_CALLS(PLAT_MOVIE_CALL_SLOT)
  PLAT_MOVIE_SWRESAMPLE_CALLS(PLAT_MOVIE_CALL_SLOT)
  PLAT_MOVIE_SWSCALE_CALLS(PLAT_MOVIE_CALL_SLOT)
};

/// The sound server's simple API.
struct PulseCalls {
  PLAT_MOVIE_PULSE_CALLS(PLAT_MOVIE_CALL_SLOT)
};

#undef PLAT_MOVIE_CALL_SLOT

/// FFmpeg's libraries, loaded on the first call, with their logging
/// quiet and their allocations capped at maxBlock bytes (the cap of the
/// first call holds); null when one of them or one of its calls is
/// missing, then and on every later call.
const FfmpegCalls* LoadFfmpeg(std::size_t maxBlock);
/// The sound server's client library, loaded on the first call; null when
/// it or one of its calls is missing.
const PulseCalls* LoadPulse();

} // namespace plat::movie

#endif
