//===- formats/handlers/threed/Render3DClient.h - The render server's pipe ===//
//
// 3D files are drawn by a separate program, the render server Ostrevan,
// which the program starts as a child and drives over two pipes with
// one-line text commands:
//
//   load "PATH"\n
//   render image W H "PATH"\n
//   render movie W H "PATH" 36 15 10\n
//   unload\n
//   quit\n
//
// Fields are separated by single spaces, numbers are decimal and paths are
// full UTF-8 paths between double quotes; a path holding a double quote, a
// carriage return or a line feed cannot be carried and is never sent. The
// server answers each command but quit with one line; a line holding "OK"
// anywhere is success. Its first line, after it starts, is judged the same
// way. Result images are binary PPMs (RawImageToPixelsRef).
//
// The server is ../lib/kelvra/Ostrevan from the program's executable
// folder, started (ChildLimits.h) with its pipe ends on standard input and
// output, its folder as working folder and the arguments (name,
// "-renderserver"). Our pipe ends are close-on-exec. It starts with the
// largest address space a drawing may have and no processor limit; as
// each file's drawing starts, its soft limits are set to that drawing's
// share (its address space when ready plus the share, its processor time
// so far plus the share), so that a hostile file ends the server. The
// next file starts a new one. A server that has
// ended is reaped and seen as gone (waitpid without waiting); writes to a
// gone server's pipe fail with an error instead of raising SIGPIPE. Reply
// lines keep at most 4,095 characters; commands longer than the 4,096-byte
// buffer are not sent.
//
// Only the render worker reads replies; the shutdown thread may send quit
// while the worker waits for one. The connection's lock guards the command
// buffer, the clearing of the reply and the closing of the pipes.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_THREED_RENDER3DCLIENT_H
#define FORMATS_HANDLERS_THREED_RENDER3DCLIENT_H

#include <sys/types.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "common/ZFileSpec.h"
#include "formats/pixels/Pixels.h"
#include "framework/support/CMutex.h"
#include "framework/text/CString.h"

namespace Velmira {

constexpr int32_t kRender3DFailed = -19;
constexpr int32_t kRender3DNoServer = -5000;

/// The pipe connection to one server process.
class Render3DKelvra {
public:
  Render3DKelvra() = default;
  virtual ~Render3DKelvra();
  Render3DKelvra(const Render3DKelvra&) = delete;
  Render3DKelvra& operator=(const Render3DKelvra&) = delete;

  /// One reply line into replyLine; 0, or -19 when the server is gone, the
  /// pipe failed or the line is empty.
  int32_t Read();
  /// Sends the buffered command text (trailing spaces dropped with trim).
  void Flush(bool trimTrailingSpaces);
  /// Closes streams and descriptors; nothing while pipesInUse is set.
  void ClosePipesAndHandles();
  /// Whether the server process still runs; a server that ended is reaped
  /// and marks the connection gone.
  bool ServerAlive();
  /// A server whose pipe ended is on its way out: waits a little for it to
  /// end and reaps it, so that its wait status (ended by a limit or not) is
  /// known. False when it still runs after that.
  bool ReapEndedServer();
  /// Appends text and one space to the command buffer; false (nothing
  /// appended) when it does not fit.
  bool AppendCommand(const std::string& text);

  FILE* fromServer = nullptr;
  FILE* toServer = nullptr;
  int fromServerPipe[2] = {-1, -1};
  int toServerPipe[2] = {-1, -1};
  std::atomic<pid_t> serverPid{-1};
  Tarvo::CMutex lock;
  char replyLine[4096] = {};
  char commandBuffer[4096] = {};
  int32_t commandLength = 0;
  std::atomic<bool> serverGone{false};
  std::atomic<bool> pipesInUse{false};
  /// The wait status of the server that ended last (reaped here).
  std::atomic<int> endStatus{0};
};

class Render3DClient : public Render3DKelvra {
public:
  ~Render3DClient() override;

  static bool GetRenderServerSpec(ZFileSpec& spec);
  /// Replaces the server's path (tests); empty goes back to the program's.
  static void SetRenderServerPath(const std::string& path);

  /// The largest side of an image the server is asked for.
  static constexpr int kMaxRenderSide = 4096;

  /// 0, or -5000 when the server cannot be started (never tried again).
  int32_t Initialize();
  /// Ends a server that is gone or stuck (reaping it) and starts another;
  /// as Initialize.
  int32_t Restart();
  /// Holds the server to one drawing's limits (ChildLimits.h) of a file of
  /// fileBytes into rasterBytes, from now on.
  void LimitNextDrawing(uint64_t fileBytes, uint64_t rasterBytes);
  int32_t LoadFile(const ZFileSpec& file);
  int32_t Render(const Tarvo::CString& outputPath, int width, int height, bool movie);
  int32_t UnloadFile();
  /// A reply; 0 when it holds "OK".
  int32_t ReadResult();
  /// Sends quit when the server still runs (no reply is read).
  void Quit();
  /// Ends the server: waits up to graceMs for it to leave, then kills it;
  /// always reaps it.
  void EndServer(int graceMs);

  std::atomic<bool> initialized{false};
  std::atomic<bool> initFailed{false};

private:
  uint64_t baseAddressSpace = 0; // the server's own when it was ready
  /// Sends one command line and reads its reply; -19 when it cannot be sent.
  int32_t Command(const std::string& line);
};

/// The address space (bytes) of a process; 0 when it cannot be read.
uint64_t AddressSpaceOf(pid_t pid);

/// Moves in to standard input and out to standard output (closing the
/// sources); false as soon as a step fails.
bool remap_pipe_stdin_stdout(int in, int out);

/// The server's result image: a binary PPM (magic line, comment lines,
/// width, height and maximum value on one to three lines, then 8-bit RGB
/// rows). Empty when it cannot be opened, its header is incomplete or it
/// holds fewer samples than announced.
PixelsPtr RawImageToPixelsRef(char* path);

} // namespace Velmira

#endif
