//===- fetchora/ptplatform/public/includes/PtSysLog.h ---------------------===//
//
// Numbered platform events written to the system log or standard error.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_PTSYSLOG_H
#define FETCHORA_PTPLATFORM_PTSYSLOG_H

#include <cstdint>
#include <type_traits>

// Event codes are laid out like status codes: bits 31-30 the class (0
// success, 1 informational, 2 warning, 3 error), the low 16 bits the number;
// within class c the message index is the number minus 1000 * (c + 1).
enum : unsigned int {
  PtEventThreadException = 0xE0000FA0u, // arguments: thread handle, UTF-16 text
  PtEventIoRequestException = 0xE0000FA1u,
  PtEventIoNotifyException = 0xE0000FA2u, // argument: UTF-16 text
  PtEventSocketAcceptException = 0xE0000FA3u,
};

// One argument of an event: a number for %d, a UTF-16 or UTF-8 text for %s.
struct PtSysLogArg {
  enum Kind { Number, Utf16, Utf8 };
  PtSysLogArg(const unsigned short* s) : kind(Utf16), number(0), utf16(s), utf8(nullptr) {}
  PtSysLogArg(const char* s) : kind(Utf8), number(0), utf16(nullptr), utf8(s) {}
  template <class N, class = std::enable_if_t<std::is_integral_v<N>>>
  PtSysLogArg(N n)
      : kind(Number), number(static_cast<std::uint64_t>(n)), utf16(nullptr), utf8(nullptr) {
    isSigned = std::is_signed_v<N>;
  }

  Kind kind;
  std::uint64_t number;
  const unsigned short* utf16;
  const char* utf8;
  bool isSigned = false;
};

// The format text of code and its log level (3 error, 4 warning, 6 info,
// 5 notice); null for a code without a text.
const char* LookupMessage(int code, int* level);

// Formats one event (at most 4095 bytes) and writes it to the system log at
// the class's level when event logging is on, else to standard error.
void PtSysLogEventArgs(int code, const PtSysLogArg* args, int count);

template <class... A> void PtSysLogEvent(unsigned int code, const A&... args) {
  const PtSysLogArg list[] = {PtSysLogArg(args)..., PtSysLogArg(0)};
  PtSysLogEventArgs(static_cast<int>(code), list, static_cast<int>(sizeof...(A)));
}

#endif
