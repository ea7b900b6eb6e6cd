//===- formats/pluginhost/QZHostErrors.cpp - Suite providers and errors ---===//
#include "formats/pluginhost/QZHostErrors.h"

#include <map>
#include <mutex>
#include <new>
#include <typeinfo>

#include "formats/pluginruntime/RuntimeInternal.h"

namespace Velmira {

void QZErrException::ThrowErr(int32_t code) {
  if (code == kQZCancel || code == kQZUserCancel)
    throw Tarvo::CAbort(true, false);
  throw QZErrException(code);
}

int32_t ConvertExceptionToQZErr(const Tarvo::CException& e) {
  if (typeid(e) == typeid(Tarvo::CAbort) || e.IsSilent())
    return kQZUserCancel;
  if (typeid(e) == typeid(QZErrException))
    return static_cast<const QZErrException&>(e).Code();
  return kQZGeneral;
}

int32_t ConvertExceptionToQZErr(const std::exception& e) {
  return typeid(e) == typeid(std::bad_alloc) ? kQZMemFull : kQZGeneral;
}

void SSuiteProvider::Startup() {
  if (QZErr err = qz::kSuitesSuite.AddSuite(nullptr, nullptr, fName, fAPIVersion, fInternalVersion,
                                            fTable, &fRef))
    QZErrException::ThrowErr(err);
}

// Message info ----------------------------------------------------------------

namespace {

std::mutex& StoreMutex() {
  static std::mutex m;
  return m;
}
std::map<QZMessageData*, std::map<uint32_t, void*>>& Store() {
  static auto* s = new std::map<QZMessageData*, std::map<uint32_t, void*>>;
  return *s;
}

int32_t AddData(QZMessageData* message, uint32_t key, void* value) {
  if (!message)
    return -1;
  return QZGuard([&] {
    std::lock_guard hold(StoreMutex());
    Store()[message][key] = value;
    return 0;
  });
}
QZBool HasData(QZMessageData* message, uint32_t key) {
  std::lock_guard hold(StoreMutex());
  auto m = Store().find(message);
  return m != Store().end() && m->second.count(key) != 0;
}
int32_t GetData(QZMessageData* message, uint32_t key, void** value) {
  if (!message || !value)
    return -1;
  std::lock_guard hold(StoreMutex());
  auto m = Store().find(message);
  if (m == Store().end())
    return kQZDataNotFound;
  auto k = m->second.find(key);
  if (k == m->second.end())
    return kQZDataNotFound;
  *value = k->second;
  return 0;
}
int32_t RemoveData(QZMessageData* message, uint32_t key) {
  if (!message)
    return -1;
  std::lock_guard hold(StoreMutex());
  auto m = Store().find(message);
  if (m != Store().end()) {
    m->second.erase(key);
    if (m->second.empty())
      Store().erase(m);
  }
  return 0;
}
int32_t RemoveAllData(QZMessageData* message) {
  if (!message)
    return -1;
  std::lock_guard hold(StoreMutex());
  Store().erase(message);
  return 0;
}

const XJMessageInfoSuite kMessageInfo = {AddData, HasData, GetData, RemoveData, RemoveAllData};

} // namespace

const XJMessageInfoSuite* sXJMessageInfo = &kMessageInfo;
SSuiteProvider sXJMessageInfoSuite(kXJMessageInfoSuite, 1, &kMessageInfo);

std::size_t MessageInfoEntryCount() {
  std::lock_guard hold(StoreMutex());
  std::size_t n = 0;
  for (auto& [m, keys] : Store())
    n += keys.size();
  return n;
}

StMessageInfo::~StMessageInfo() {
  if (fOwner)
    sXJMessageInfo->RemoveAllData(fMessage);
}

void StMessageInfo::Associate(uint32_t key, void* value) {
  if (int32_t err = sXJMessageInfo->AddData(fMessage, key, value))
    QZErrException::ThrowErr(err);
}

int32_t StMessageInfo::SendMessage(QZPlugin* plugin, const char* caller, const char* selector) {
  char errorText[256] = {0};
  Associate(QZ_FOURCC('e', 'r', 'r', ' '), errorText);
  QZWord callerWord = nullptr, selectorWord = nullptr;
  QZStringPool* pool = nullptr;
  qz::kRuntimeSuite.GetRuntimeStringPool(&pool);
  if (QZErr err = qz::kStringsSuite.MakeWord(pool, caller, &callerWord))
    QZErrException::ThrowErr(err);
  if (QZErr err = qz::kStringsSuite.MakeWord(pool, selector, &selectorWord))
    QZErrException::ThrowErr(err);
  QZErr result = 0;
  const QZErr err =
      qz::kInterfaceSuite.SendMessage(plugin, callerWord, selectorWord, fMessage, &result);
  sXJMessageInfo->RemoveData(fMessage, QZ_FOURCC('e', 'r', 'r', ' '));
  if (err)
    QZErrException::ThrowErr(err);
  return result;
}

} // namespace Velmira
