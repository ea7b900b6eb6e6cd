//===- formats/handlers/threed/FB3DFormat.h - The 3D handler --------------===//
//
// 3D files (OBJ, KMZ, DAE, 3DS, U3D, and the STL, PLY and glTF meshes) are
// not decoded by the program: the handler only claims them, and their
// still images and preview movies come from the render server
// (Render3DClient.h) through a queue of jobs that one worker thread works
// through. ReadFile queues a job at the front and waits for its image. The worker starts with the first
// job; when the server cannot be started it drops every job and ends, and
// later jobs wait in the queue until Terminate clears it. Callbacks run on
// the worker thread.
//
// Terminate ends everything without killing a thread: it asks the worker
// to stop, sends quit, waits up to 100 ms for the worker to leave its loop,
// then ends the server by its pid after a grace (which also ends a reply
// the worker still waits for), joins the worker and closes the pipes.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_THREED_FB3DFORMAT_H
#define FORMATS_HANDLERS_THREED_FB3DFORMAT_H

#include <atomic>
#include <deque>
#include <future>
#include <memory>

#include "formats/handlers/FBFileFormat.h"
#include "formats/handlers/threed/Render3DClient.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/CThread.h"

namespace Velmira {

using Render3DCallback = void (*)(const ZFileSpec& file, const ZFileSpec& movie, boost::shared_ptr<Pixels> image,
                                  bool movieRendered);

struct Render3DJob {
  ZFileSpec file;
  Tarvo::CString moviePath;
  int32_t size = 0;
  Render3DCallback callback = nullptr;
  /// A caller waiting for the still image (ReadFile): it gets the image,
  /// or a broken promise when the job is dropped.
  std::shared_ptr<std::promise<PixelsPtr>> still;
};

class Render3DJobQueue;

class Render3DThread : public Tarvo::CThread {
public:
  explicit Render3DThread(Render3DJobQueue& queue) : fQueue(queue) {}
  ~Render3DThread() override;
  long Run() override;
  void Execute();

  Tarvo::CSemaphore wakeSignal;
  Tarvo::CSemaphore doneSignal;
  std::atomic<bool> stopRequested{false};
  Render3DClient client;
  std::atomic<bool> serverReady{false};

private:
  Render3DJobQueue& fQueue;
};

class Render3DJobQueue {
public:
  Render3DJobQueue();
  virtual ~Render3DJobQueue();
  Render3DJobQueue(const Render3DJobQueue&) = delete;
  Render3DJobQueue& operator=(const Render3DJobQueue&) = delete;

  /// The process's queue.
  static Render3DJobQueue& Instance();

  bool AddJob(const Render3DJob& job, bool atFront);
  bool GetNextJob(Render3DJob& job);
  /// Drops every job without a callback.
  void ClearJobs();
  size_t JobCount();
  void Terminate();

  Render3DThread& Thread() { return thread; }

private:
  std::deque<Render3DJob> jobs;
  Tarvo::CMutex jobsLock;
  Render3DThread thread;
  bool threadNotStarted = true; // under jobsLock
  bool terminated = false;      // under jobsLock
};

class FB3DFormat : public FBFileFormat {
public:
  static FBFileFormatPtr Instance();
  static void Initialize();
  void Shutdown();
  void Queue3DFile(const ZFileSpec& file, const Tarvo::CString& moviePath, long size, Render3DCallback callback,
                   bool atFront);

  Tarvo::CString GetName() const override;
  bool CanGenerateDraftThumbnail() override { return false; }
  PixelsPtr ReadDraftThumbnail(const ZFileSpec&, ThumbnailMetaInfo&) override { return PixelsPtr(); }
  /// The server's still image of the model, size pixels square (2,048
  /// when size is not above 0; at most 4,096); waits for the render worker.
  PixelsPtr ReadFile(const ZFileSpec& file, long size, ThumbnailMetaInfo&) override;

private:
  FB3DFormat();
};

} // namespace Velmira

#endif
