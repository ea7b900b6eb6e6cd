//===- formats/pluginhost/QZHostErrors.h - Suite providers and errors -----===//
//
// The machinery shared by the host's suites: a provider registers one
// procedure table with the runtime; QZErrException carries a plug-in error
// code; ConvertExceptionToQZErr turns whatever was thrown into the code a
// suite procedure answers (no exception ever leaves a procedure); the
// "XJ Message Info" suite keeps named data for a message while it is sent,
// and StMessageInfo attaches it and sends the message.
//
// The message-info store has its own mutex (messages to different
// plug-ins may be built on several threads).
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PLUGINHOST_QZHOSTERRORS_H
#define FORMATS_PLUGINHOST_QZHOSTERRORS_H

#include <cstdint>
#include <exception>

#include "formats/pluginruntime/QZPluginInterface.h"
#include "framework/support/CException.h"

namespace Velmira {

enum : int32_t {
  kQZUserCancel = QZ_FOURCC('S', 'T', 'O', 'P'),
  kQZPluginStop = QZ_FOURCC('s', 't', 'o', 'p'),
  kQZCancel = -128,
  kQZMemFull = -148,
  kQZGeneral = -1,
  kQZDataNotFound = QZ_FOURCC('M', 'd', 'F', '!'),
  kQZNotImplemented = QZ_FOURCC('!', 'I', 'M', 'P'),
};

class QZErrException : public Tarvo::CException {
public:
  explicit QZErrException(int32_t code) : fCode(code) {}
  int32_t Code() const { return fCode; }
  /// -128 and 'STOP' throw the user's cancel (CAbort(true, false)); any
  /// other code a QZErrException.
  [[noreturn]] static void ThrowErr(int32_t code);

private:
  int32_t fCode;
};

int32_t ConvertExceptionToQZErr(const Tarvo::CException& e);
int32_t ConvertExceptionToQZErr(const std::exception& e);

/// The exception boundary of a suite procedure.
template <class Fn> int32_t QZGuard(Fn&& fn) noexcept {
  try {
    return fn();
  } catch (const Tarvo::CException& e) {
    return ConvertExceptionToQZErr(e);
  } catch (const std::exception& e) {
    return ConvertExceptionToQZErr(e);
  } catch (...) {
    return kQZGeneral;
  }
}

/// Registers one suite table with the runtime.
class SSuiteProvider {
public:
  SSuiteProvider(const char* name, int32_t version, const void* table)
      : SSuiteProvider(name, version, version, table) {}
  SSuiteProvider(const char* name, int32_t apiVersion, int32_t internalVersion, const void* table)
      : fName(name), fAPIVersion(apiVersion), fInternalVersion(internalVersion), fTable(table) {}
  virtual ~SSuiteProvider() = default;
  /// AddSuite with the runtime's list and the host as owner; throws.
  virtual void Startup();
  virtual void Shutdown() {}

  const char* Name() const { return fName; }
  int32_t APIVersion() const { return fAPIVersion; }
  const void* Table() const { return fTable; }
  QZSuite* Ref() const { return fRef; }

private:
  const char* fName;
  int32_t fAPIVersion;
  int32_t fInternalVersion;
  const void* fTable;
  QZSuite* fRef = nullptr;
};

template <class T> class TSuiteProvider : public SSuiteProvider {
public:
  TSuiteProvider(const char* name, int32_t version, const T* table)
      : SSuiteProvider(name, version, table) {}
};

// Message info ----------------------------------------------------------------

#define kXJMessageInfoSuite "XJ Message Info"

struct XJMessageInfoSuite {
  int32_t (*AddData)(QZMessageData* message, uint32_t key, void* value);
  QZBool (*HasData)(QZMessageData* message, uint32_t key);
  int32_t (*GetData)(QZMessageData* message, uint32_t key, void** value);
  int32_t (*RemoveData)(QZMessageData* message, uint32_t key);
  int32_t (*RemoveAllData)(QZMessageData* message);
};

extern const XJMessageInfoSuite* sXJMessageInfo;
extern SSuiteProvider sXJMessageInfoSuite;
/// Entries of the store (tests).
std::size_t MessageInfoEntryCount();

class StMessageInfo {
public:
  StMessageInfo(QZMessageData* message, bool owner) : fMessage(message), fOwner(owner) {}
  ~StMessageInfo();
  StMessageInfo(const StMessageInfo&) = delete;
  StMessageInfo& operator=(const StMessageInfo&) = delete;

  void Associate(uint32_t key, void* value);
  /// Sends with an 'err ' text buffer attached; a runtime error is thrown;
  /// answers the plug-in's result.
  int32_t SendMessage(QZPlugin* plugin, const char* caller, const char* selector);

private:
  QZMessageData* fMessage;
  bool fOwner;
};

} // namespace Velmira

#endif
