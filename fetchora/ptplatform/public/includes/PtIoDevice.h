//===- fetchora/ptplatform/public/includes/PtIoDevice.h -------------------===//
//
// Devices that serve asynchronous positioned reads and writes, and the file I/O
// pool.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_PTIODEVICE_H
#define FETCHORA_PTPLATFORM_PTIODEVICE_H

#include "fetchora/ptplatform/public/includes/PtIoRequest.h"
#include "fetchora/ptplatform/public/includes/PtMutex.h"

#include <cstdint>

// Accepts requests, keeps at most a fixed number in flight per direction and
// parks the rest in three priority queues. A submitted request holds a
// reference on the device until it completes. Lock order: the device mutex
// is never held together with the pool's, nor while a request is issued or
// a notification runs.
class PtIoDevice : public PtSmartPointerBase {
public:
  // Submit a request and return at once; exceptions of the issue reach the
  // caller with the request withdrawn.
  void read(const PtSmartPointer<PtIoRequest>& request);
  void write(const PtSmartPointer<PtIoRequest>& request);

  // Called when the system finished a request: admits the next waiting one
  // of the same direction, then runs the notification. Exceptions of the
  // notification are logged and swallowed.
  void completeRequest_(PtIoRequest* request, int error, int bytes);
  // Admits the highest-priority waiting request of the direction while
  // fewer than the limit are in flight.
  void issueNext_(bool reads, bool writes);

  int getHandle() const { return handle; }

protected:
  PtIoDevice(int maxActiveReads, int maxActiveWrites);
  ~PtIoDevice() override;

  virtual void issueRead_(PtIoRequest* request) = 0;
  virtual void issueWrite_(PtIoRequest* request) = 0;
  virtual void issueControl_(PtIoRequest*) {}

  // Queues, guarded by mutex.
  PtIoQueue pendingReads[3];
  PtIoQueue pendingWrites[3];
  PtIoQueue activeReads;
  PtIoQueue activeWrites;
  PtIoQueue activeControls;
  PtMutex mutex;

  int handle; // file descriptor, -1 while closed
  int maxActiveReads;
  int maxActiveWrites;

private:
  void submit(const PtSmartPointer<PtIoRequest>& request, bool reads);
};

// A file served by the I/O pool, 512 reads and 512 writes in flight.
class PtIoDeviceFile : public PtIoDevice {
public:
  enum Flags {
    OpenOrCreate = 0, // read-write, created when missing
    ReadOnly = 1,
    ReadWrite = 2,      // the file must exist
    CreateTruncate = 3, // read-write, created or emptied
    Temporary = 4,      // a new file (never an existing one), deleted when the device closes
    CreateNew = 5,      // read-write, created exclusively: fails with EEXIST when the name is taken
  };

  // Opens path (at most 255 units; longer fails with ENAMETOOLONG) with
  // mode 0666 before the umask. Throws PtExSystem when it cannot be opened.
  static PtSmartPointer<PtIoDeviceFile> Create(const unsigned short* path, Flags flags);
  // A Temporary device on a new file made by mkstemp in folder, or in the
  // process's private temporary folder when folder is null.
  static PtSmartPointer<PtIoDeviceFile> CreateTemporary(const unsigned short* folder);

  std::int64_t getSize() const { return size; }
  const unsigned short* getPath() const { return path; }
  Flags getFlags() const { return flags; }

protected:
  // Closes the file (and deletes a Temporary one). A destructor cannot
  // throw: a failure is handed to the posting queue when the platform runs.
  ~PtIoDeviceFile() override;
  void issueRead_(PtIoRequest* request) override;
  void issueWrite_(PtIoRequest* request) override;

private:
  PtIoDeviceFile();
  void open(const unsigned short* path, Flags flags);

  std::int64_t size;
  unsigned short path[256];
  Flags flags;
};

// Starts min(threads, 8) I/O threads; returns their number.
int PtIoFileInit(int threads);
// Serves the requests still queued, then stops and deletes the threads.
void PtIoFileUninit();
// The number of running I/O threads.
int PtIoFileThreadCount();

#endif
