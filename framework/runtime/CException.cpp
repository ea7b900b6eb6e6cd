//===- framework/runtime/CException.cpp - Exception texts and throwing ----===//
#include "framework/support/CException.h"

#include "framework/text/CString.h"
#include "platform/mem/PlatMem.h"
#include "platform/res/PlatRes.h"
#include "platform/rgn/PlatRgn.h"

namespace Tarvo {

namespace {

// This wrapper and the one below it give the throwing helpers at the end a single place to read
// each manager's last error code.
int16_t ResError() { return plat::res::ResError(); }
int16_t ExceptionQDError() { return plat::QDError(); }

// Pairs a system result code with its text. The key holds a path, then '=', then the English
// wording, so one string serves both as lookup key and as default text.
struct CodeText {
  int32_t code;
  const char* key;
};

// Ordered by code; ErrorKey searches it linearly (35 entries).
constexpr CodeText kSystemErrorTexts[] = {
    {-1410, "$$$/Tarvo/SystemError/Mac/errFSNameTooLong=The file name is too long."},
    {-500,
     "$$$/Tarvo/SystemError/Mac/rgnTooBigErr=The bitmap is too complex to be made into a region."},
    {-193, "$$$/Tarvo/SystemError/Mac/resFNotFound=The resource file could not be found."},
    {-192, "$$$/Tarvo/SystemError/Mac/resNotFound=The resource could not be found."},
    {-147, "$$$/Tarvo/SystemError/Mac/rgnTooBigError=The region is too big or complex."},
    {-124, "$$$/Tarvo/SystemError/Mac/volGoneErr=The server volume has been disconnected."},
    {-123, "$$$/Tarvo/SystemError/Mac/wrgVolTypErr=The volume is not a compatible type."},
    {-122, "$$$/Tarvo/SystemError/Mac/badMovErr=An attempt was made to move a directory into an "
           "enclosing directory."},
    {-120, "$$$/Tarvo/SystemError/Mac/dirNFErr=The directory could not be found."},
    {-108, "$$$/Tarvo/SystemError/Mac/memFullErr=There is not enough memory."},
    {-61, "$$$/Tarvo/SystemError/Mac/wrPermErr=A write permissions error has occurred."},
    {-59, "$$$/Tarvo/SystemError/Mac/fsRnErr=An internal file system error has occurred."},
    {-58, "$$$/Tarvo/SystemError/Mac/extFSErr=An external file system error has occurred."},
    {-57, "$$$/Tarvo/SystemError/Mac/noMacDskErr=The disk is not a Macintosh disk."},
    {-56, "$$$/Tarvo/SystemError/Mac/nsDrvErr=The specified disk drive could not be found."},
    {-54, "$$$/Tarvo/SystemError/Mac/permErr=The file is locked."},
    {-53, "$$$/Tarvo/SystemError/Mac/volOffLinErr=The specified volume is off-line."},
    {-49, "$$$/Tarvo/SystemError/Mac/opWrErr=The file is already open for writing."},
    {-48,
     "$$$/Tarvo/SystemError/Mac/dupFNErr=A file or directory already exists with the same name."},
    {-47, "$$$/Tarvo/SystemError/Mac/fBsyErr=The file is busy."},
    {-46, "$$$/Tarvo/SystemError/Mac/vLckdErr=The disk volume is locked."},
    {-45, "$$$/Tarvo/SystemError/Mac/fLckdErr=The file is locked."},
    {-44, "$$$/Tarvo/SystemError/Mac/wPrErr=The disk volume is locked."},
    {-43, "$$$/Tarvo/SystemError/Mac/fnfErr=The file or directory could not be found."},
    {-42, "$$$/Tarvo/SystemError/Mac/tmfoErr=Too many files are open at the same time."},
    {-39, "$$$/Tarvo/SystemError/Mac/eofErr=The end of the file was prematurely reached."},
    {-38, "$$$/Tarvo/SystemError/Mac/fnOpnErr=The file is not open."},
    {-37,
     "$$$/Tarvo/SystemError/Mac/bdNamErr=The file name is invalid or contains illegal characters."},
    {-36, "$$$/Tarvo/SystemError/Mac/ioErr=A file system I/O error has occurred."},
    {-35, "$$$/Tarvo/SystemError/Mac/nsvErr=The specified volume could not be found."},
    {-34, "$$$/Tarvo/SystemError/Mac/dskFulErr=The disk is full."},
    {-33, "$$$/Tarvo/SystemError/Mac/dirFulErr=The directory is full."},
    {-27, "$$$/Tarvo/SystemError/Mac/abortErr=The I/O operation was aborted."},
    {-23,
     "$$$/Tarvo/SystemError/Mac/openErr=The requested read or write permission is not allowed."},
};

// Used for codes missing from the table, so ErrorKey has a string to return for every input and
// its callers need no null test.
constexpr const char* kUnknownSystemError =
    "$$$/Tarvo/SystemError/Mac/Unknown=An unknown operating system error has occurred.";

} // namespace

// CException ----------------------------------------------------------------

bool CException::IsSilent() const { return false; }
bool CException::ShowAlert() const { return true; }

// Returns by value what the virtual GetTask writes, so a subclass changes both forms by overriding
// GetTask alone. Error() is built the same way on GetError.
CString CException::Task() const {
  CString text;
  GetTask(text);
  return text;
}

void CException::GetTask(CString& text) const {
  text = "$$$/Tarvo/Exception/Task=The operation could not be completed.";
}

// The base class has no storage for texts, so the argument is dropped and GetTask keeps answering
// the default. A subclass that wants settable texts must override getter and setter together, as
// CError does.
void CException::SetTask(const CString&) {}

CString CException::Error() const {
  CString text;
  GetError(text);
  return text;
}

// Clears rather than leaving text alone, because the caller may pass a string that still holds an
// earlier message. An empty result means there is no specific reason to show.
void CException::GetError(CString& text) const { text.Clear(); }

// Ignored for the same reason as SetTask: there is nowhere to keep the text.
void CException::SetError(const CString&) {}

// CAbort ----------------------------------------------------------------------

void CAbort::GetTask(CString& text) const {
  text = "$$$/Tarvo/Abort/Task=The operation was not completed.";
}

// The wording is fixed: CAbort's getters replace the base texts without consulting any stored
// value.
void CAbort::GetError(CString& text) const {
  text = "$$$/Tarvo/Abort/Error=The operation has been canceled.";
}

// CSystemError ----------------------------------------------------------------

const char* CSystemError::ErrorKey(int32_t code) {
  // The scan compares each code exactly, so the result doesn't depend on the table's order. Code
  // -108, for example, yields the memFullErr text, while a positive code matches nothing and falls
  // through to the unknown text. The pointer refers to a string literal, so callers must not free
  // it.
  for (const CodeText& entry : kSystemErrorTexts)
    if (entry.code == code)
      return entry.key;
  return kUnknownSystemError;
}

// The text is looked up on each call from the stored code. The number itself isn't part of the
// message, so a caller that needs it must ask for the code.
void CSystemError::GetError(CString& text) const { text = ErrorKey(fCode); }

// Throwing functions ------------------------------------------------------------

void RSThrow(long result) {
  // Any value other than 0 counts as failure, positive ones included, so this must not be given
  // results where a positive number means success, such as a count.
  if (result != 0)
    throw CSystemError(result);
}

// Reports memory-full without consulting any manager, which suits pointers whose allocator doesn't
// record its failure in MemError.
void RSThrowNull(const void* p) {
  if (p == nullptr)
    throw CSystemError(kMemFullErr);
}

void RSThrowMemNull(const void* p) {
  if (p == nullptr) {
    // Read at once, before any other call can overwrite the manager's last error.
    int16_t err = plat::MemError();
    // A null pointer must not become an error with code 0, which means success elsewhere. With
    // MemError at 0, the exception carries -108.
    throw CSystemError(err != 0 ? err : kMemFullErr);
  }
}

void RSThrowResNull(const void* p) {
  if (p == nullptr) {
    int16_t err = ResError();
    // The Resource Manager can return null for a missing resource while its error stays 0, so that
    // case is reported as not found rather than as success.
    throw CSystemError(err != 0 ? err : kResNotFound);
  }
}

void RSThrowQDNull(const void* p) {
  if (p == nullptr) {
    int16_t err = ExceptionQDError();
    // Falls back to memory-full as RSThrowMemNull does, so a null result always throws a nonzero
    // code even when no drawing error was recorded.
    throw CSystemError(err != 0 ? err : kMemFullErr);
  }
}

} // namespace Tarvo
