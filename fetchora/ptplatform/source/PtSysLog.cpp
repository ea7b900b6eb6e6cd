//===- fetchora/ptplatform/source/PtSysLog.cpp ----------------------------===//
//
// Message tables and formatting of the platform's system-log events.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/public/includes/PtSysLog.h"
#include "fetchora/ptplatform/public/includes/PtPlatform.h"
#include "fetchora/ptplatform/public/includes/PtUcs.h"

#include <cstdio>
#include <string>
#include <syslog.h>

namespace {

// Turns an event code and its arguments into one line of text and sends it to syslog or to stderr.
// LookupMessage finds the format and level in a table chosen by the top two bits of the code;
// PtSysLogEventArgs then fills the placeholders through appendArgument, cuts the result and writes
// it. Codes without a text are dropped silently.
#define PT_SUPPORT_LINE "\n %s \nIf the problem persists, contact Tovik technical support."

const char* const ErrorTexts[] = {
    "Thread %d has terminated with exception:" PT_SUPPORT_LINE,
    "Internal Exception in I/O Library when Issuing a I/O new request." PT_SUPPORT_LINE,
    "Exception in I/O completion notification!" PT_SUPPORT_LINE,
    "Exception accepting a socket!" PT_SUPPORT_LINE,
};

const char* const SuccessTexts[] = {
    "The service has started.",
    "The service has been paused.",
    "The service has continued.",
    "The service has shut down.",
};

struct MessageTable {
  const char* const* texts;
  int count;
  int level;
};

// Indexed by the top two bits of a code; the two middle tables have no texts, so their codes are
// not found.
const MessageTable Tables[4] = {
    {SuccessTexts, 4, LOG_NOTICE},
    {nullptr, 0, LOG_INFO},
    {nullptr, 0, LOG_WARNING},
    {ErrorTexts, 4, LOG_ERR},
};

const std::size_t MaxEventBytes = 4095;

void appendArgument(std::string& out, const PtSysLogArg& arg) {
  switch (arg.kind) {
  case PtSysLogArg::Number:
    out += arg.isSigned ? std::to_string(static_cast<long long>(arg.number))
                        : std::to_string(arg.number);
    break;
  case PtSysLogArg::Utf16:
    if (arg.utf16) {
      const unsigned int bytes = (ptucslen(arg.utf16) + 1) * 2;
      // The size includes the terminating 0 byte, which pop_back removes again below.
      std::string text(UTF16HostEndianToUTF8(arg.utf16, bytes, nullptr), '\0');
      UTF16HostEndianToUTF8(arg.utf16, bytes, reinterpret_cast<unsigned char*>(text.data()));
      text.pop_back();
      out += text;
    }
    break;
  case PtSysLogArg::Utf8:
    if (arg.utf8)
      out += arg.utf8;
    break;
  }
}

} // namespace

const char* LookupMessage(int code, int* level) {
  const unsigned int c = static_cast<unsigned int>(code) >> 30;
  // Each table's codes start 1000 higher than the last. 0xC0000FA0 has c = 3 and a low part of
  // 4000, so the index is 4000 - 1000 - 3000 = 0, the first error text.
  const int index = static_cast<int>(code & 0xFFFF) - 1000 - 1000 * static_cast<int>(c);
  const MessageTable& table = Tables[c];
  if (level)
    *level = table.level;
  if (index < 0 || index >= table.count)
    return nullptr;
  return table.texts[index];
}

void PtSysLogEventArgs(int code, const PtSysLogArg* args, int count) {
  int level = LOG_ERR;
  const char* format = LookupMessage(code, &level);
  if (!format)
    return;
  std::string out;
  int next = 0;
  for (const char* p = format; *p; ++p) {
    // The letter only marks the place; the argument's kind decides how it prints. A placeholder
    // without an argument prints nothing.
    if (*p == '%' && (p[1] == 'd' || p[1] == 's')) {
      if (next < count)
        appendArgument(out, args[next++]);
      ++p;
    } else {
      out += *p;
    }
  }
  if (out.size() > MaxEventBytes) {
    // A 3-byte character at 4094 to 4096 moves the cut from 4095 back to 4094, its lead byte.
    std::size_t cut = MaxEventBytes;
    // Never leave half a UTF-8 sequence at the end.
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
      --cut;
    out.resize(cut);
  }
  if (UseEventLogging) {
    // The text goes in as an argument, so a percent sign in it is not taken as a format.
    syslog(level, "%s", out.c_str());
  } else {
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
  }
}
