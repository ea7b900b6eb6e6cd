// PtComponent.h - the download program's reference-counted components and their 16-byte interface identifiers.
#ifndef FETCHORA_SHELL_PTCOMPONENT_H
#define FETCHORA_SHELL_PTCOMPONENT_H

#include <atomic>

class IPtApplication;
class PtArgList;
class PtModelMediaIdList;
class QString;
class QWidget;

// A component answers for its interfaces by identifier. QueryInterface adds
// one reference to the object it hands out; the caller releases it with
// DecrRefCount. An object dies when its last reference is released.
class IPtBase {
public:
  virtual bool QueryInterface(unsigned char* id, void** out) = 0;
  virtual int IncrRefCount() = 0;
  virtual int DecrRefCount() = 0;

protected:
  ~IPtBase() = default;
};

class IPtModule : public IPtBase {
public:
  // Writes at most size units (terminator included) of the module's name.
  virtual bool GetModuleName(unsigned short* buffer, unsigned int size) = 0;
  virtual bool GetModuleUID(unsigned char (&uid)[16]) = 0;
  virtual bool OnLoad() = 0;
  virtual bool OnUnload() = 0;

protected:
  ~IPtModule() = default;
};

class IPtModuleMgr : public IPtBase {
public:
  virtual bool showUI(QWidget* parent, PtModelMediaIdList& media, PtArgList& args) = 0;
  // The module's main widget, made from the launch arguments; null when it
  // cannot be made. The caller owns the widget.
  virtual QWidget* constructUIWidget(QWidget* parent, PtModelMediaIdList& media, PtArgList& args) = 0;

protected:
  ~IPtModuleMgr() = default;
};

class IFetchoraMgr : public IPtModuleMgr {
public:
  virtual void setPrimaryDeviceId(QString& id) = 0;
  virtual void setSecondaryDeviceId(QString& id) = 0;
  virtual void setTargetPath(QString& path) = 0;
  virtual void setDateTimeFolderPref(bool on) = 0;
  virtual void setForceLaunch() = 0;
  virtual void setReadPrefForDeviceId(bool on) = 0;

protected:
  ~IFetchoraMgr() = default;
};

class IPtComponentProperties : public IPtBase {
public:
  virtual void setIPtApplication(IPtApplication* app) = 0;
  virtual IPtApplication* getIPtApplication() const = 0;

protected:
  ~IPtComponentProperties() = default;
};

// Interface identifiers, compared byte for byte.
extern unsigned char IPtBaseID[16];
extern unsigned char IFetchoraMgrID[16];
extern unsigned char IPtModuleID[16];
extern unsigned char IPtModuleMgrID[16];
extern unsigned char IPtComponentPropertiesID[16];
extern unsigned char IPtPreferencesID[16];

bool PtIsSameID(const unsigned char* a, const unsigned char* b);

// Implements the counting of IPtBase over the interface I, with a second base
// B (which may itself be a CPtBaseImpl, whose count then goes unused: the
// derived object forwards every face to one count). The count starts at 1;
// the release that reaches 0 destroys the object. QueryInterface of the
// template answers no identifier.
struct PtNoBase {};

template <class I, class B = PtNoBase>
class CPtBaseImpl : public I, public B {
public:
  CPtBaseImpl() : mRefCount(1) {}
  virtual ~CPtBaseImpl() = default;

  bool QueryInterface(unsigned char*, void**) override { return false; }
  int IncrRefCount() override { return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  int DecrRefCount() override
  {
    const int now = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (now == 0)
      delete this;
    return now;
  }
  int getRefCount() const { return mRefCount.load(std::memory_order_relaxed); }

private:
  std::atomic<int> mRefCount;
};

// The entry that a module file exports under the name "PtModuleMain".
typedef bool (*PtModuleMainProc)(IPtBase** out);

#endif
