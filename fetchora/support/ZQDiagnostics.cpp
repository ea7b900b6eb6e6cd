// Support layer: can't-happen reports, assertion failures and debug text.
#include "fetchora/support/ZQDiagnostics.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQFormat.h"

ZQCantHappenProc pchProc = nullptr;
ZQProductCantHappenProc productCantHappen = nullptr;
ZQWriteDebugChannelProc pWriteDebugChannel = nullptr;
ZQTraceStackProc traceStack = nullptr;
ZQExitPrinterProc exitPrinter = nullptr;

ZQDebugMsgClass mcDebugPrintf = {0, false};

namespace {

// Nested reports print nothing more.
int sReportNesting = 0;

// The report being made, kept so that the end of the process can show it even
// when a hook ends the process before the report reaches the debug channel.
char sPendingReport[1024];

constexpr int kMaxTraceAddresses = 15;
constexpr int kTraceSkipFrames = 3;

void SetPendingReport(const char* text) {
  std::snprintf(sPendingReport, sizeof sPendingReport, "%s", text != nullptr ? text : "");
}

[[noreturn]] void EndProcess() {
  if (sPendingReport[0] != '\0') std::fprintf(stderr, "%s\n", sPendingReport);
  std::fflush(stderr);
  std::abort();
}

bool DebuggerAttached() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return false;
  char line[256];
  bool attached = false;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      attached = std::strtol(line + 10, nullptr, 10) != 0;
      break;
    }
  }
  std::fclose(status);
  return attached;
}

void AutoInit(ZQDebugMsgClass* msgClass) {
  if (!msgClass->initialised) {
    msgClass->initialised = true;
    msgClass->enabled |= 0x6;
  }
}

bool Enabled(ZQDebugMsgClass* msgClass, uint32_t bits) {
  if (msgClass == nullptr) return false;
  AutoInit(msgClass);
  return (msgClass->enabled & bits) != 0;
}

void WriteChannel(const char* text) {
  if (pWriteDebugChannel != nullptr) pWriteDebugChannel(text);
}

}  // namespace

void ZQDebuggerBreak() {
  if (DebuggerAttached()) std::raise(SIGTRAP);
}

void ZQRegisterCantHappenProc(ZQCantHappenProc proc) {
  pchProc = proc;
  RgstCantHappenProc(XXXPS2CHP);
}

void RgstCantHappenProc(ZQProductCantHappenProc proc) {
  ZQSetDefaultExceptionHandler(cpfDefaultHandler);
  productCantHappen = proc;
}

void XXXPS2CHP(uint64_t) { ZQCantHappenCalled(); }

void ZQCantHappenCalled() {
  if (pchProc != nullptr) pchProc(nullptr, 0);
  ZQDebuggerBreak();
  EndProcess();
}

void ZQAssertionFailureDebug(const char* file, int line, const char* expression) {
  if (sPendingReport[0] == '\0') {
    std::snprintf(sPendingReport, sizeof sPendingReport, "Assertion failed: %s\n>>in %s at line %d",
                  expression != nullptr ? expression : "", file != nullptr ? file : "", line);
  }
  if (pchProc != nullptr) pchProc(file, line);
  ZQCantHappenCalled();
}

void CantHappen() {}

void CantHappenPrintf(const char* file, int line, uint32_t errorId, const char* format, ...) {
  CantHappen();
  char message[257];
  va_list args;
  va_start(args, format);
  os_vsnprintf_no_float(message, sizeof message, format, args);
  va_end(args);
  char text[600];
  char header[] = "CantHappenMsg Abort with ErrID 0x%x\n>>%.256s\n>>in %.200s at line %d";
  DebugSprintf(text, header, errorId, message, file, line);
  FinishDevelopAbort(errorId, text);
}

void cpfDefaultHandler(int32_t code, const char* message) {
  // The DCT codec raises with small numeric message values that are no text.
  const char* text = reinterpret_cast<uintptr_t>(message) > 0xFFFF ? message : "";
  CantHappenPrintf(__FILE__, __LINE__, kZQErrUncaughtException, "Uncaught exception: %d  %s", code, text);
}

void FinishDevelopAbort(uint32_t errorId, const char* text) {
  if (sReportNesting++ == 0) {
    SetPendingReport(text);
    void* addresses[kMaxTraceAddresses];
    int count = traceStack != nullptr ? traceStack(addresses, kMaxTraceAddresses, kTraceSkipFrames) : 0;
    if (count < 0) count = 0;
    if (count > kMaxTraceAddresses) count = kMaxTraceAddresses;
    if (productCantHappen != nullptr) {
      uint64_t id = errorId;
      if (errorId == 0 && count > 0) id = reinterpret_cast<uintptr_t>(addresses[0]);
      productCantHappen(id);
    }
    WriteChannel(text);
    WriteChannel("\n>>Called from: ");
    if (count == 0) WriteChannel("Unknown Address");
    for (int i = 0; i < count; ++i) {
      if (i == 7) WriteChannel("\n>>    ");
      char address[24];
      DebugSprintf(address, "%lx ", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(addresses[i])));
      WriteChannel(address);
    }
    WriteChannel("\n");
    if (exitPrinter != nullptr) exitPrinter();
  }
  EndProcess();
}

void DebugMsgClassOn(ZQDebugMsgClass* msgClass, uint32_t bits) {
  if (msgClass == nullptr) return;
  AutoInit(msgClass);
  msgClass->enabled |= bits;
}

void DebugWriteString(ZQDebugMsgClass* msgClass, uint32_t bits, const char* text) {
  if (pWriteDebugChannel != nullptr && Enabled(msgClass, bits)) pWriteDebugChannel(text);
}

int DebugPrintf(ZQDebugMsgClass* msgClass, uint32_t bits, const char* format, ...) {
  if (pWriteDebugChannel == nullptr || !Enabled(msgClass, bits)) return 0;
  char buffer[257];
  va_list args;
  va_start(args, format);
  int n = os_vsnprintf_no_float(buffer, sizeof buffer, format, args);
  va_end(args);
  pWriteDebugChannel(buffer);
  return n;
}

int DebugSprintf(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = os_vsprintf_no_float(buffer, format, args);
  va_end(args);
  return n;
}
