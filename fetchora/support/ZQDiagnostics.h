// Support layer: can't-happen reports, assertion failures and debug text.
//
// Every impossible state the layer or the DCT codec detects ends here, and a
// report never returns to the code that made it. Once the hooks below have
// run, the process ends: the report in flight (or the failed assertion) is
// written to standard error and the process aborts, so a core dump keeps the
// state for inspection. When a debugger is attached, the debugger-break hook
// stops in it first.
//
// The hooks are process-wide and set during single-threaded start-up. Debug
// text goes to `pWriteDebugChannel` only; with no channel it is discarded.
#pragma once

#include <cstdint>

// Hooks --------------------------------------------------------------------

typedef void (*ZQCantHappenProc)(const char* file, int line);
typedef void (*ZQProductCantHappenProc)(uint64_t errorIdOrAddress);
typedef void (*ZQWriteDebugChannelProc)(const char* text);
// Fills `addresses` with up to `max` return addresses, skipping `skip`
// frames; returns how many it stored.
typedef int (*ZQTraceStackProc)(void** addresses, int max, int skip);
typedef void (*ZQExitPrinterProc)();

extern ZQCantHappenProc pchProc;
extern ZQProductCantHappenProc productCantHappen;
extern ZQWriteDebugChannelProc pWriteDebugChannel;
extern ZQTraceStackProc traceStack;
extern ZQExitPrinterProc exitPrinter;

void ZQRegisterCantHappenProc(ZQCantHappenProc proc);
void RgstCantHappenProc(ZQProductCantHappenProc proc);

// Reports --------------------------------------------------------------------

void XXXPS2CHP(uint64_t errorIdOrAddress);
[[noreturn]] void ZQCantHappenCalled();
[[noreturn]] void ZQAssertionFailureDebug(const char* file, int line, const char* expression);
void CantHappen();
[[noreturn]] void CantHappenPrintf(const char* file, int line, uint32_t errorId, const char* format, ...);
[[noreturn]] void cpfDefaultHandler(int32_t code, const char* message);
[[noreturn]] void FinishDevelopAbort(uint32_t errorId, const char* text);

// Stops in the debugger when one is attached; otherwise does nothing.
void ZQDebuggerBreak();

#define ZQAssert(condition, text)                                          \
  do {                                                                     \
    if (!(condition)) ZQAssertionFailureDebug(__FILE__, __LINE__, (text)); \
  } while (0)

// Debug text -----------------------------------------------------------------

// A set of enabled message bits; bits 1 and 2 (mask 0x6) switch on at the
// first debug call that names the class.
struct ZQDebugMsgClass {
  uint32_t enabled;
  bool initialised;
};

extern ZQDebugMsgClass mcDebugPrintf;

void DebugMsgClassOn(ZQDebugMsgClass* msgClass, uint32_t bits);
void DebugWriteString(ZQDebugMsgClass* msgClass, uint32_t bits, const char* text);
// Formats at most 256 characters; returns the number handed to the channel
// (0 when nothing was written).
int DebugPrintf(ZQDebugMsgClass* msgClass, uint32_t bits, const char* format, ...);
int DebugSprintf(char* buffer, const char* format, ...);
