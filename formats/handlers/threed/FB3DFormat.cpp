//===- formats/handlers/threed/FB3DFormat.cpp - The 3D handler ------------===//

#include "formats/handlers/threed/FB3DFormat.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "formats/handlers/ChildLimits.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/StoppedFiles.h"
#include "platform/fs/PlatFS.h"

namespace Velmira {

namespace {

/// A new, unique, empty file for a result image; empty when none can be made.
std::string NewResultPath() {
  plat::fs::Ref ref;
  std::string folder = "/tmp";
  if (plat::fs::FindFolder(plat::fs::kUserDomain, 0x74656D70 /* 'temp' */, true, ref) == 0 && !ref.IsNull())
    folder = ref.path;
  std::string templ = folder + "/3d-XXXXXX.ppm";
  const int fd = ::mkstemps(templ.data(), 4);
  if (fd < 0)
    return std::string();
  ::close(fd);
  return templ;
}

std::string PathOf(const ZFileSpec& file) {
  Tarvo::CString path;
  return file.GetFullPath(path, true, true, false) == 0 ? path.UTF8String() : std::string();
}

/// Logs (once) a file whose drawing the server's limits ended.
void NoteIfStopped(Render3DClient& client, const std::string& path) {
  if (!client.ServerAlive() && EndedByLimit(client.endStatus.load()))
    StoppedFiles::Note(path, "3D");
}

} // namespace

// --- The worker ---------------------------------------------------------------------------------

Render3DThread::~Render3DThread() { Terminate(0, true); }

long Render3DThread::Run() {
  Execute();
  return 0;
}

void Render3DThread::Execute() {
  if (client.Initialize() != 0) {
    serverReady = false;
    fQueue.ClearJobs();
    client.pipesInUse = false;
    doneSignal.Signal();
    return;
  }
  serverReady = true;
  while (true) {
    if (fQueue.JobCount() == 0)
      wakeSignal.Wait(0);
    if (stopRequested)
      break;
    Render3DJob job;
    if (!fQueue.GetNextJob(job))
      continue;
    // A server its limits ended (or that left) gives way to a new one.
    if ((client.serverGone || !client.ServerAlive()) && client.Restart() != 0)
      continue; // dropped without a callback
    const std::string path = PathOf(job.file);
    const int side = std::clamp(int(job.size), 1, int(Render3DClient::kMaxRenderSide));
    client.LimitNextDrawing(FileBytes(path), uint64_t(side) * uint64_t(side) * 4);
    int32_t loaded = client.LoadFile(job.file);
    // A pipe that ended before the server was reaped: reap it first, so
    // that a server its limits ended is told from one that left by itself.
    if (loaded != 0 && client.serverGone)
      client.ReapEndedServer();
    if (loaded != 0 && !client.ServerAlive() && !EndedByLimit(client.endStatus.load()) && client.Restart() == 0) {
      // The server left as the job began (by itself, or at the end of the
      // last file): the job gets one new server.
      client.LimitNextDrawing(FileBytes(path), uint64_t(side) * uint64_t(side) * 4);
      loaded = client.LoadFile(job.file);
    }
    if (loaded != 0) {
      NoteIfStopped(client, path);
      continue;
    }
    const std::string still = NewResultPath();
    PixelsPtr image;
    bool movieRendered = false;
    if (!still.empty() && client.Render(Tarvo::CString::FromUTF8(still), job.size, job.size, false) == 0) {
      movieRendered = !job.moviePath.IsEmpty() && client.Render(job.moviePath, 512, 512, true) == 0;
      std::string path = still;
      image = RawImageToPixelsRef(path.data());
    }
    client.UnloadFile();
    NoteIfStopped(client, path);
    if (!still.empty())
      ::unlink(still.c_str());
    if (job.still)
      job.still->set_value(image);
    if (job.callback)
      job.callback(job.file, ZFileSpec(job.moviePath), image, movieRendered);
  }
  client.pipesInUse = false;
  doneSignal.Signal();
}

// --- The queue -----------------------------------------------------------------------------------

Render3DJobQueue::Render3DJobQueue() : thread(*this) {}

Render3DJobQueue::~Render3DJobQueue() { Terminate(); }

Render3DJobQueue& Render3DJobQueue::Instance() {
  static Render3DJobQueue* queue = new Render3DJobQueue;
  return *queue;
}

bool Render3DJobQueue::AddJob(const Render3DJob& job, bool atFront) {
  bool start = false;
  {
    Tarvo::CMutexLocker hold(jobsLock);
    if (terminated)
      return true;
    start = threadNotStarted;
    threadNotStarted = false;
    if (atFront)
      jobs.push_front(job);
    else
      jobs.push_back(job);
  }
  if (start)
    thread.Start(0);
  if (thread.serverReady)
    thread.wakeSignal.Signal();
  return true;
}

bool Render3DJobQueue::GetNextJob(Render3DJob& job) {
  Tarvo::CMutexLocker hold(jobsLock);
  if (jobs.empty())
    return false;
  job = jobs.front();
  jobs.pop_front();
  return true;
}

void Render3DJobQueue::ClearJobs() {
  Tarvo::CMutexLocker hold(jobsLock);
  jobs.clear();
}

size_t Render3DJobQueue::JobCount() {
  Tarvo::CMutexLocker hold(jobsLock);
  return jobs.size();
}

void Render3DJobQueue::Terminate() {
  bool started = false;
  {
    Tarvo::CMutexLocker hold(jobsLock);
    jobs.clear();
    if (terminated)
      return;
    terminated = true;
    started = !threadNotStarted;
  }
  if (!started)
    return;
  Render3DClient& client = thread.client;
  thread.stopRequested = true;
  client.pipesInUse = true;
  thread.wakeSignal.Signal();
  if (client.initialized) {
    client.initialized = false;
    client.initFailed = false;
    client.Quit();
  }
  bool done = thread.doneSignal.Wait(100);
  // A worker still waiting for a reply (or for the server's first line)
  // gets the end of the pipe once the server is gone: the server has a
  // grace to leave by itself, then it is ended by its pid.
  client.EndServer(done ? 500 : 200);
  while (!done) {
    done = thread.doneSignal.Wait(100);
    if (!done)
      client.EndServer(0);
  }
  thread.Terminate(0, true);
  client.pipesInUse = false;
  client.ClosePipesAndHandles();
}

// --- The handler -------------------------------------------------------------------------------

FB3DFormat::FB3DFormat() {
  priority = 0;
  // The five 3D kinds of old, then the mesh files the render server's
  // reader takes as well.
  for (const char* extension : {"OBJ", "KMZ", "DAE", "3DS", "U3D", "STL", "PLY", "GLTF", "GLB"})
    AddExtension(extension);
}

FBFileFormatPtr FB3DFormat::Instance() {
  static const FBFileFormatPtr sInstance(new FB3DFormat);
  return sInstance;
}

void FB3DFormat::Initialize() { FileFormatManager::Instance()->AddFormat(Instance()); }

void FB3DFormat::Shutdown() { Render3DJobQueue::Instance().Terminate(); }

Tarvo::CString FB3DFormat::GetName() const {
  return Tarvo::CString("$$$/Kelvra/FileKind/3D=3D CT image").ConvertZString();
}

PixelsPtr FB3DFormat::ReadFile(const ZFileSpec& file, long size, ThumbnailMetaInfo&) {
  if (StoppedFiles::Stopped(PathOf(file)))
    return PixelsPtr();
  Render3DJob job;
  job.file = file;
  job.size = int32_t(size > 0 ? std::min(size, 4096L) : 2048L);
  job.still = std::make_shared<std::promise<PixelsPtr>>();
  std::future<PixelsPtr> image = job.still->get_future();
  Render3DJobQueue& queue = Render3DJobQueue::Instance();
  queue.AddJob(job, true);
  job.still.reset();
  // A server that could not be started leaves later jobs in the queue.
  while (image.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready)
    if (queue.Thread().client.initFailed)
      return PixelsPtr();
  try {
    return image.get();
  } catch (const std::future_error&) {
    return PixelsPtr(); // dropped: no server, the file did not load, or shutdown
  }
}

void FB3DFormat::Queue3DFile(const ZFileSpec& file, const Tarvo::CString& moviePath, long size,
                             Render3DCallback callback, bool atFront) {
  Render3DJob job;
  job.file = file;
  job.moviePath = moviePath;
  job.size = int32_t(size);
  job.callback = callback;
  Render3DJobQueue::Instance().AddJob(job, atFront);
}

} // namespace Velmira
