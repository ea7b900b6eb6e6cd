// Tests of the 3D handler, its render-server client and job queue, with
// the test server of tests/threed.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "formats/handlers/tests/HandlerTestSupport.h"
#include "formats/handlers/ChildLimits.h"
#include "formats/handlers/StoppedFiles.h"
#include "formats/handlers/threed/FB3DFormat.h"
#include "formats/handlers/threed/Render3DClient.h"
#include "platform/movie/PlatMovie.h"

using namespace Velmira;
using namespace handlers_test;

namespace {

struct Result {
  std::string file, movie;
  PixelsPtr image;
  bool movieRendered;
};

std::mutex gResultsLock;
std::condition_variable gResultsChanged;
std::vector<Result> gResults;

void Collect(const ZFileSpec& file, const ZFileSpec& movie, boost::shared_ptr<Pixels> image, bool movieRendered) {
  Tarvo::CString a, b;
  file.GetFullPath(a, true, true, false);
  movie.GetFullPath(b, true, true, false);
  std::lock_guard<std::mutex> hold(gResultsLock);
  gResults.push_back({a.UTF8String(), b.UTF8String(), image, movieRendered});
  gResultsChanged.notify_all();
}

std::vector<Result> WaitForResults(size_t count, int ms = 5000) {
  std::unique_lock<std::mutex> hold(gResultsLock);
  gResultsChanged.wait_for(hold, std::chrono::milliseconds(ms), [&] { return gResults.size() >= count; });
  return gResults;
}

/// Server mode, log and path for one test; undone at the end.
struct ServerSetup {
  std::string log;
  explicit ServerSetup(const std::string& mode, const std::string& server = OSTREVAN_TEST_SERVER) {
    static int n = 0;
    log = SandboxRoot() + "/server-" + std::to_string(++n) + ".log";
    ::setenv("OSTREVAN_MODE", mode.c_str(), 1);
    ::setenv("OSTREVAN_LOG", log.c_str(), 1);
    Render3DClient::SetRenderServerPath(server);
    std::lock_guard<std::mutex> hold(gResultsLock);
    gResults.clear();
  }
  ~ServerSetup() {
    ::unsetenv("OSTREVAN_MODE");
    ::unsetenv("OSTREVAN_LOG");
    Render3DClient::SetRenderServerPath(std::string());
  }
  /// What the server read, without its first line (arguments and folder).
  std::string Received() const {
    const std::string all = ReadWholeFile(log);
    const size_t end = all.find('\n');
    return end == std::string::npos ? std::string() : all.substr(end + 1);
  }
  std::string Arguments() const {
    const std::string all = ReadWholeFile(log);
    return all.substr(0, all.find('\n'));
  }
};

std::string Folder(const std::string& path) { return path.substr(0, path.rfind('/')); }

void WaitForLog(const ServerSetup& setup, const std::string& text) {
  for (int i = 0; i < 200 && setup.Received().find(text) == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

TEST(ThreeDFormat, Registration) {
  FBFileFormat& f = *FB3DFormat::Instance();
  EXPECT_TRUE(f.GetTypes().empty());
  const std::vector<Tarvo::CString> expected = {"obj", "kmz", "dae", "3ds", "u3d", "stl", "ply", "gltf", "glb"};
  ASSERT_EQ(f.GetExtensions().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(f.GetExtensions()[i].Equals(expected[i]));
  EXPECT_TRUE(f.GetName().Equals(Tarvo::CString("3D CT image")));
  EXPECT_FALSE(f.CanGenerateDraftThumbnail());
}

// ReadFile hands back the server's still at the asked size (a default for
// a full-size request), renders no movie, and gives nothing, without
// hanging, for a file the server is never sent.
TEST(ThreeDFormat, ReadFileWaitsForTheServersStill) {
  ServerSetup setup("");
  FBFileFormat& f = *FB3DFormat::Instance();
  ThumbnailMetaInfo info;
  const ZFileSpec model = SpecFor(WriteFile("model.obj", "v 0 0 0\n"));
  const struct {
    long size;
    uint32_t width;
  } cases[] = {{40, 40}, {-1, 2048}, {9000, 4096}};
  for (const auto& c : cases) {
    PixelsPtr image = f.ReadFile(model, c.size, info);
    ASSERT_TRUE(image) << c.size;
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.width);
  }
  EXPECT_FALSE(f.ReadFile(SpecFor(WriteFile("odd\"name.obj", "v 0 0 0\n")), 40, info));
  EXPECT_EQ(setup.Received().find("movie"), std::string::npos);
  EXPECT_EQ(setup.Received().find("odd"), std::string::npos);
  // The program's queue lives as long as the process, as in the program:
  // only its server ends, and the next test's job starts its own.
  Render3DJobQueue::Instance().Thread().client.EndServer(200);
}

TEST(ThreeDFormat, AFileThatSpinsTheServerIsStoppedAndTheNextOneDrawn) {
  StoppedFiles::Clear();
  ServerSetup setup("spin-on=spinning");
  const std::string spinning = WriteFile("spinning.obj", "x");
  struct rusage before;
  ::getrusage(RUSAGE_CHILDREN, &before);
  testing::internal::CaptureStderr();
  ThumbnailMetaInfo info;
  EXPECT_FALSE(FB3DFormat::Instance()->ReadFile(SpecFor(spinning), 64, info));
  EXPECT_FALSE(FB3DFormat::Instance()->ReadFile(SpecFor(spinning), 512, info));
  const std::string log = testing::internal::GetCapturedStderr();
  struct rusage after;
  ::getrusage(RUSAGE_CHILDREN, &after);
  // Ended by its processor share of this file.
  EXPECT_LE(double(after.ru_utime.tv_sec - before.ru_utime.tv_sec) +
                double(after.ru_utime.tv_usec - before.ru_utime.tv_usec) / 1e6,
            double(ChildLimits::kBaseCPUSeconds) + 1.0);
  EXPECT_TRUE(StoppedFiles::Stopped(spinning));
  EXPECT_NE(log.find(spinning), std::string::npos) << log;
  EXPECT_EQ(log.find(spinning), log.rfind(spinning)) << log;
  // The next file gets a new server.
  PixelsPtr next = FB3DFormat::Instance()->ReadFile(SpecFor(WriteFile("next.obj", "x")), 16, info);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->width, 16u);
  // The program's queue lives as long as the process, as in the program:
  // only its server ends, and the next test's job starts its own.
  Render3DJobQueue::Instance().Thread().client.EndServer(200);
}

TEST(ThreeDFormat, ReadFileGivesNothingWithoutAServer) {
  ServerSetup setup("", SandboxRoot() + "/absent-server");
  ThumbnailMetaInfo info;
  EXPECT_FALSE(FB3DFormat::Instance()->ReadFile(SpecFor(WriteFile("model.obj", "v 0 0 0\n")), 40, info));
  // Later reads find the server missing and do not wait for ever.
  EXPECT_FALSE(FB3DFormat::Instance()->ReadFile(SpecFor(WriteFile("model.obj", "v 0 0 0\n")), 40, info));
}

TEST(ThreeDClient, CommandsAreSentAsExactLines) {
  ServerSetup setup("greet=x OK y");
  Render3DClient client;
  ASSERT_EQ(client.Initialize(), 0);
  EXPECT_EQ(setup.Arguments(), std::string("args: ostrevan-test-server -renderserver cwd: ") +
                                   Folder(OSTREVAN_TEST_SERVER));
  const std::string model = WriteFile("model.dae", "<COLLADA/>");
  EXPECT_EQ(client.LoadFile(SpecFor(model)), 0);
  const std::string still = SandboxRoot() + "/still.ppm";
  EXPECT_EQ(client.Render(Tarvo::CString::FromUTF8(still), 64, 48, false), 0);
  EXPECT_EQ(client.Render("/p", 512, 512, true), 0);
  EXPECT_EQ(client.UnloadFile(), 0);
  // A path the protocol cannot carry is never sent.
  EXPECT_EQ(client.Render("/tmp/a\"b.ppm", 5, 5, false), kRender3DFailed);
  EXPECT_EQ(client.Render("/tmp/a\nrender image 1 1 \"/x\"", 5, 5, false), kRender3DFailed);
  EXPECT_EQ(client.Render(Tarvo::CString::FromUTF8("/" + std::string(5000, 'a')), 5, 5, false), kRender3DFailed);
  client.Quit();
  WaitForLog(setup, "quit\n");
  EXPECT_EQ(setup.Received(), "load \"" + model + "\"\nrender image 64 48 \"" + still +
                                  "\"\nrender movie 512 512 \"/p\" 36 15 10\nunload\nquit\n");
  PixelsPtr image = RawImageToPixelsRef(const_cast<char*>(still.c_str()));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 64u);
  EXPECT_EQ(image->height, 48u);
}

TEST(ThreeDClient, StartFailuresAreFinal) {
  {
    ServerSetup setup("greet=FAIL");
    Render3DClient client;
    EXPECT_EQ(client.Initialize(), kRender3DNoServer);
    EXPECT_EQ(client.Initialize(), kRender3DNoServer);
    const std::string log = ReadWholeFile(setup.log);
    EXPECT_EQ(log.find("args:"), log.rfind("args:")); // started once
  }
  {
    ServerSetup setup("", SandboxRoot() + "/no-such-server");
    Render3DClient client;
    EXPECT_EQ(client.Initialize(), kRender3DNoServer);
    EXPECT_TRUE(client.initFailed);
  }
}

TEST(ThreeDClient, ResultImages) {
  const struct {
    const char* name;
    std::string bytes;
    uint32_t width, height; // 0: empty
  } cases[] = {
      {"one line", "P6\n3 2 255\n" + std::string(18, 'a'), 3, 2},
      {"comment, three lines, 65535", "P6\n# comment\n3\n# another\n2\n65535\n" + std::string(18, 'a'), 3, 2},
      {"numbers split over two lines", "P6\n3 2\n255\n" + std::string(18, 'a'), 3, 2},
      {"short samples", "P6\n3 2 255\n" + std::string(17, 'a'), 0, 0},
      {"header ends early", "P6\n3 2\n", 0, 0},
      {"no numbers", "P6\n# only comments\n", 0, 0},
      {"not a number", "P6\nthree 2 255\n" + std::string(18, 'a'), 0, 0},
      {"huge announced", "P6\n100000 100000 255\n" + std::string(18, 'a'), 0, 0},
      {"long comment", "P6\n#" + std::string(200, 'c') + "\n3 2 255\n" + std::string(18, 'a'), 3, 2},
  };
  for (const auto& c : cases) {
    std::string path = WriteFile("result.ppm", c.bytes);
    PixelsPtr image = RawImageToPixelsRef(path.data());
    if (c.width == 0) {
      EXPECT_FALSE(image) << c.name;
      continue;
    }
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ(image->width, c.width) << c.name;
    EXPECT_EQ(image->height, c.height) << c.name;
    EXPECT_EQ(image->colorSpace, kRGB) << c.name;
    EXPECT_EQ(image->Base()[0], 'a') << c.name;
  }
  std::string missing = SandboxRoot() + "/missing.ppm";
  EXPECT_FALSE(RawImageToPixelsRef(missing.data()));
}

TEST(ThreeDClient, DescriptorsMoveOntoStandardInputAndOutput) {
  // Each case runs in a child: it moves a pipe's ends, then copies one
  // line from standard input to standard output.
  const struct {
    const char* name;
    bool swap; // in on 1, out on 0
  } cases[] = {{"above", false}, {"swapped", true}};
  for (const auto& c : cases) {
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(in[1]);
      ::close(out[0]);
      int a = in[0], b = out[1];
      if (c.swap) {
        // Put the read end on 1 and the write end on 0 first.
        ::dup2(a, 1);
        ::dup2(b, 0);
        ::close(a);
        ::close(b);
        a = 1;
        b = 0;
      }
      if (!remap_pipe_stdin_stdout(a, b))
        ::_exit(3);
      char buffer[16];
      const ssize_t n = ::read(0, buffer, sizeof buffer);
      ::_exit(n > 0 && ::write(1, buffer, size_t(n)) == n ? 0 : 4);
    }
    ::close(in[0]);
    ::close(out[1]);
    ASSERT_EQ(::write(in[1], "ping\n", 5), 5);
    ::close(in[1]);
    char buffer[16] = {};
    EXPECT_EQ(::read(out[0], buffer, sizeof buffer), 5) << c.name;
    EXPECT_STREQ(buffer, "ping\n") << c.name;
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
  }
}

TEST(ThreeDQueue, JobsRenderInOrderWithFrontJobsFirst) {
  ServerSetup setup("slow-start,ppm=comment3");
  Render3DJobQueue queue;
  auto job = [](const std::string& name, int32_t size) {
    Render3DJob j;
    j.file = SpecFor(WriteFile(name, "o"));
    j.moviePath = Tarvo::CString::FromUTF8(SandboxRoot() + "/" + name + ".mov");
    j.size = size;
    j.callback = &Collect;
    return j;
  };
  queue.AddJob(job("a.obj", 16), false);
  queue.AddJob(job("b.obj", 16), false);
  queue.AddJob(job("c.obj", 24), true);
  const std::vector<Result> results = WaitForResults(3);
  ASSERT_EQ(results.size(), 3u);
  const char* order[] = {"/c.obj", "/a.obj", "/b.obj"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(results[i].file, SandboxRoot() + order[i]);
    EXPECT_EQ(results[i].movie, SandboxRoot() + order[i] + ".mov");
    EXPECT_TRUE(results[i].movieRendered);
    ASSERT_TRUE(results[i].image);
    EXPECT_EQ(results[i].image->width, i == 0 ? 24u : 16u);
    EXPECT_EQ(results[i].image->Base()[0], 0x20); // 8-bit samples despite the maximum of 65535
    EXPECT_EQ(results[i].image->Base()[1], 0x40);
  }
  queue.Terminate();
  EXPECT_NE(setup.Received().find("quit\n"), std::string::npos);
}

TEST(ThreeDQueue, FailedRendersStillCallBack) {
  const struct {
    const char* mode;
    bool image, movie;
  } cases[] = {{"image-fail", false, false}, {"movie-fail", true, false}, {"ppm=short", false, true}};
  for (const auto& c : cases) {
    ServerSetup setup(c.mode);
    Render3DJobQueue queue;
    Render3DJob j;
    j.file = SpecFor(WriteFile("m.kmz", "k"));
    j.moviePath = Tarvo::CString::FromUTF8(SandboxRoot() + "/m.mov");
    j.size = 8;
    j.callback = &Collect;
    queue.AddJob(j, false);
    const std::vector<Result> results = WaitForResults(1);
    ASSERT_EQ(results.size(), 1u) << c.mode;
    EXPECT_EQ(bool(results[0].image), c.image) << c.mode;
    EXPECT_EQ(results[0].movieRendered, c.movie) << c.mode;
    queue.Terminate();
  }
}

TEST(ThreeDQueue, ADeadServerGivesWayToANewOneForTheNextJob) {
  ServerSetup setup("die-after=1");
  Render3DJobQueue queue;
  Render3DJob j;
  j.file = SpecFor(WriteFile("first.3ds", "x"));
  j.moviePath = Tarvo::CString::FromUTF8(SandboxRoot() + "/first.mov");
  j.size = 8;
  j.callback = &Collect;
  queue.AddJob(j, false);
  ASSERT_EQ(WaitForResults(1).size(), 1u);
  // The server ends after its job; the next job starts another (which
  // ends in turn) instead of being dropped.
  j.file = SpecFor(WriteFile("second.3ds", "x"));
  queue.AddJob(j, false);
  const std::vector<Result> results = WaitForResults(2);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[1].image);
  EXPECT_EQ(queue.JobCount(), 0u);
  EXPECT_NE(setup.Received().find("second"), std::string::npos);
  queue.Terminate();
}

TEST(ThreeDQueue, TerminateEndsASilentServer) {
  for (const char* mode : {"silent", "greet=x OK y"}) {
    ServerSetup setup(mode);
    auto queue = std::make_unique<Render3DJobQueue>();
    Render3DJob j;
    j.file = SpecFor(WriteFile("quiet.u3d", "x"));
    j.moviePath = Tarvo::CString::FromUTF8(SandboxRoot() + "/quiet.mov");
    j.size = 8;
    j.callback = &Collect;
    queue->AddJob(j, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    queue->Terminate();
    EXPECT_EQ(queue->Thread().client.serverPid.load(), -1) << mode;
    queue.reset();
  }
}

TEST(ThreeDQueue, NoServerDropsTheJobs) {
  ServerSetup setup("", SandboxRoot() + "/absent-server");
  Render3DJobQueue queue;
  Render3DJob j;
  j.file = SpecFor(WriteFile("lost.obj", "x"));
  j.size = 8;
  j.callback = &Collect;
  queue.AddJob(j, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(queue.JobCount(), 0u);
  EXPECT_EQ(WaitForResults(1, 50).size(), 0u);
  // Later jobs wait until the queue ends.
  queue.AddJob(j, false);
  EXPECT_EQ(queue.JobCount(), 1u);
  queue.Terminate();
  EXPECT_EQ(queue.JobCount(), 0u);
}

// The render server the program ships ------------------------------------------------------------

namespace {

const std::string kCubeObj =
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 5 1 4 8\n";

/// An ASCII STL of a flat square twice as wide as it is tall, far from
/// the origin: the server must still fit it to the picture.
const std::string kStripStl =
    "solid strip\n"
    "facet normal 0 0 1\nouter loop\nvertex 100 50 7\nvertex 104 50 7\nvertex 104 52 7\nendloop\nendfacet\n"
    "facet normal 0 0 1\nouter loop\nvertex 100 50 7\nvertex 104 52 7\nvertex 100 52 7\nendloop\nendfacet\n"
    "endsolid strip\n";

/// A PLY square and a glTF triangle whose buffer is inline.
const std::string kSquarePly = "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
                               "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                               "end_header\n0 0 0\n2 0 0\n2 1 0\n0 1 0\n4 0 1 2 3\n";
const std::string kTriangleGltf =
    R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
    R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"buffers":[{"byteLength":36,)"
    R"("uri":"data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAAAAQAAAAAAAAAAAAAAAAAAAgD8AAAAA"}],)"
    R"("bufferViews":[{"buffer":0,"byteLength":36}],"accessors":[{"bufferView":0,"componentType":5126,)"
    R"("count":3,"type":"VEC3","min":[0,0,0],"max":[2,1,0]}]})";

struct Drawn {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  std::set<uint32_t> colours;
};

/// The bounds and colours of what differs from the server's background.
Drawn Measure(const Pixels& image) {
  Drawn drawn;
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = image.Base() + y * image.rowBytes + x * 3;
      if (p[0] == 0x38 && p[1] == 0x38 && p[2] == 0x38)
        continue;
      drawn.left = std::min(drawn.left, int(x));
      drawn.right = std::max(drawn.right, int(x));
      drawn.top = std::min(drawn.top, int(y));
      drawn.bottom = std::max(drawn.bottom, int(y));
      drawn.colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  return drawn;
}

} // namespace

TEST(ThreeDServer, PLYsWhoseStatedSizesTheirBytesCannotHoldAreRefused) {
  ServerSetup setup("", OSTREVAN_SERVER);
  Render3DClient client;
  ASSERT_EQ(client.Initialize(), 0);
  const std::string head = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                           "property float z\nelement face 1\nproperty list uchar int vertex_indices\n";
  // A binary square: each corner three floats, its face a count byte and four ints.
  std::string binary = "ply\nformat binary_little_endian 1.0\nelement vertex 4\nproperty float x\n"
                       "property float y\nproperty float z\nelement face 1\n"
                       "property list uchar int vertex_indices\nend_header\n";
  const float corners[12] = {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0};
  const int32_t face[4] = {0, 1, 2, 3};
  binary += std::string(reinterpret_cast<const char*>(corners), sizeof corners) + char(4) +
            std::string(reinterpret_cast<const char*>(face), sizeof face);
  const struct {
    const char* name;
    std::string bytes;
    bool read;
  } cases[] = {
      {"square.ply", kSquarePly, true},
      {"binary.ply", binary, true},
      // The importer would read on for ever, or make room for what is not there.
      {"unended.ply", head + "0 0 0\n", false},
      {"unended-word.ply", head + "end_header.\n0 0 0\n", false},
      {"long-list.ply", head + "end_header\n0 0 0\n1 0 0\n0 1 0\n666666664 0 1 2\n", false},
      {"many.ply", "ply\nformat ascii 1.0\nelement vertex 36666666666666666\nend_header\n0\n", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(client.LoadFile(SpecFor(WriteFile(c.name, c.bytes))) == 0, c.read) << c.name;
}

TEST(ThreeDServer, DrawsModelsFittedAndCentred) {
  ServerSetup setup("", OSTREVAN_SERVER);
  Render3DClient client;
  ASSERT_EQ(client.Initialize(), 0);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"cube.obj", kCubeObj},
               {"strip.stl", kStripStl},
               {"square.ply", kSquarePly},
               {"triangle.gltf", kTriangleGltf}};
  for (const auto& c : cases) {
    ASSERT_EQ(client.LoadFile(SpecFor(WriteFile(c.name, c.bytes))), 0) << c.name;
    const std::string still = SandboxRoot() + "/server-still.ppm";
    ASSERT_EQ(client.Render(Tarvo::CString::FromUTF8(still), 128, 128, false), 0) << c.name;
    EXPECT_EQ(client.UnloadFile(), 0);
    PixelsPtr image = RawImageToPixelsRef(const_cast<char*>(still.c_str()));
    ASSERT_TRUE(image) << c.name;
    ASSERT_EQ(image->width, 128u);
    ASSERT_EQ(image->height, 128u);
    const Drawn drawn = Measure(*image);
    ASSERT_GE(drawn.right, 0) << c.name << ": nothing drawn";
    // Fitted: the wider side spans the square but for a small margin, and
    // centred on both axes.
    EXPECT_GE(std::max(drawn.right - drawn.left, drawn.bottom - drawn.top), 100) << c.name;
    EXPECT_LE(drawn.left, 128 - 1 - drawn.right + 2) << c.name;
    EXPECT_GE(drawn.left, 128 - 1 - drawn.right - 2) << c.name;
    EXPECT_LE(drawn.top, 128 - 1 - drawn.bottom + 2) << c.name;
    EXPECT_GE(drawn.top, 128 - 1 - drawn.bottom - 2) << c.name;
    EXPECT_GE(drawn.left, 2) << c.name;
    EXPECT_GE(drawn.top, 2) << c.name;
  }
  // The cube shows three faces, each lit differently.
  ASSERT_EQ(client.LoadFile(SpecFor(WriteFile("cube.obj", kCubeObj))), 0);
  const std::string still = SandboxRoot() + "/cube.ppm";
  ASSERT_EQ(client.Render(Tarvo::CString::FromUTF8(still), 64, 64, false), 0);
  PixelsPtr cube = RawImageToPixelsRef(const_cast<char*>(still.c_str()));
  ASSERT_TRUE(cube);
  const Pixels& c = *cube;
  auto at = [&](int x, int y) {
    const uint8_t* p = c.Base() + y * c.rowBytes + x * 3;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  };
  const Drawn drawn = Measure(c);
  const int midX = (drawn.left + drawn.right) / 2;
  // Top face above the middle, the two side faces left and right below it.
  const std::set<uint32_t> faces = {at(midX, drawn.top + 6), at(midX - 10, drawn.bottom - 10),
                                    at(midX + 10, drawn.bottom - 10)};
  EXPECT_EQ(faces.size(), 3u);
  EXPECT_EQ(faces.count(0x383838u), 0u);
  client.Quit();
}

// The movie turns the model about its vertical axis: the frames asked
// for, at the rate asked for, each turned further than the one before, and
// the last but one step short of the first again.
TEST(ThreeDServer, TheMovieTurnsTheModelOnceRound) {
  ServerSetup setup("", OSTREVAN_SERVER);
  Render3DClient client;
  ASSERT_EQ(client.Initialize(), 0);
  ASSERT_EQ(client.LoadFile(SpecFor(WriteFile("cube.obj", kCubeObj))), 0);
  const std::string path = SandboxRoot() + "/cube.mov";
  ASSERT_EQ(client.Render(Tarvo::CString::FromUTF8(path), 512, 512, true), 0);
  std::unique_ptr<plat::movie::Movie> movie;
  ASSERT_EQ(plat::movie::Movie::OpenFile(path, {}, movie), plat::movie::kMovieNoErr);
  int32_t width = 0, height = 0;
  ASSERT_TRUE(movie->GetBox(width, height));
  EXPECT_EQ(width, 512);
  EXPECT_EQ(height, 512);
  EXPECT_NEAR(double(movie->FrameTime(35)), 35 * 1e6 / 15, 1000) << "36 frames at 15 a second";
  EXPECT_EQ(movie->FrameTime(36), -1);
  // Frames a quarter turn apart differ; a cube a quarter turn on looks as
  // it did, and so does each frame and the one a whole turn on.
  std::vector<std::vector<uint8_t>> frames;
  for (const int n : {0, 4, 9}) {
    std::vector<uint8_t> pixels(size_t(64) * 64 * 4);
    ASSERT_EQ(movie->RenderFrame(movie->FrameTime(n), 64, 64, pixels.data(), 64 * 4), plat::movie::kMovieNoErr);
    frames.push_back(std::move(pixels));
  }
  const auto differ = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int far = 0;
    for (size_t i = 0; i < a.size(); ++i)
      far += std::abs(int(a[i]) - int(b[i])) > 40;
    return far;
  };
  EXPECT_GT(differ(frames[0], frames[1]), 200) << "frame 4 is turned 40 degrees on";
  EXPECT_LT(differ(frames[0], frames[2]), 200) << "frame 9 is a quarter turn on";
  // Nothing loaded: no movie.
  EXPECT_EQ(client.UnloadFile(), 0);
  EXPECT_EQ(client.Render(Tarvo::CString::FromUTF8(SandboxRoot() + "/none.mov"), 512, 512, true),
            kRender3DFailed);
  client.Quit();
}

// The program may open the movie at any time, also while the model is
// drawn again: the name shows only a whole movie, renamed into place, never
// one being written, and nothing else stays in the folder.
TEST(ThreeDServer, TheMovieShowsAtItsPathOnlyWhole) {
  ServerSetup setup("", OSTREVAN_SERVER);
  Render3DClient client;
  ASSERT_EQ(client.Initialize(), 0);
  ASSERT_EQ(client.LoadFile(SpecFor(WriteFile("cube.obj", kCubeObj))), 0);
  const std::string folder = SandboxRoot() + "/whole-movies";
  std::filesystem::create_directories(folder);
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_ALL_EVENTS), 0);
  // Into an empty folder, then over the movie already there.
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(client.Render(Tarvo::CString::FromUTF8(folder + "/cube.mov"), 64, 64, true), 0) << "render " << i;
  // The server answered: every event of its writing is queued.
  std::set<std::string> seen;
  int renamedInto = 0;
  alignas(inotify_event) char buffer[64 * 1024];
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
    for (char* p = buffer; p < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      p += sizeof(inotify_event) + event->len;
      if (event->len == 0 || std::string(event->name) != "cube.mov")
        continue;
      if (event->mask & IN_MOVED_TO)
        ++renamedInto;
      for (const auto& [mask, what] : {std::pair{IN_CREATE, "created"}, std::pair{IN_OPEN, "opened"},
                                       std::pair{IN_MODIFY, "written"}, std::pair{IN_CLOSE_WRITE, "closed"}})
        if (event->mask & mask)
          seen.insert(what);
    }
  ::close(watch);
  EXPECT_EQ(renamedInto, 2);
  std::string kinds;
  for (const std::string& what : seen)
    kinds += " " + what;
  EXPECT_TRUE(seen.empty()) << "cube.mov itself was" << kinds;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"cube.mov"});
  std::unique_ptr<plat::movie::Movie> movie;
  EXPECT_EQ(plat::movie::Movie::OpenFile(folder + "/cube.mov", {}, movie), plat::movie::kMovieNoErr);
  client.Quit();
}

TEST(ThreeDServer, FilesItCannotReadAnswerWithoutOK) {
  ServerSetup setup("", OSTREVAN_SERVER);
  Render3DClient client;
  ASSERT_EQ(client.Initialize(), 0);
  const std::string still = SandboxRoot() + "/bad-still.ppm";
  // Nothing loaded yet: no picture.
  EXPECT_EQ(client.Render(Tarvo::CString::FromUTF8(still), 32, 32, false), kRender3DFailed);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"garbage.obj", std::string("\x01\x02\x03 not a model \xff\xfe", 18)},
      {"empty.obj", ""},
      {"points.obj", "v 0 0 0\nv 1 1 1\n"},
      {"broken.dae", "<COLLADA><library_geometries>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(client.LoadFile(SpecFor(WriteFile(c.name, c.bytes))), kRender3DFailed) << c.name;
    EXPECT_EQ(client.Render(Tarvo::CString::FromUTF8(still), 32, 32, false), kRender3DFailed) << c.name;
  }
  EXPECT_EQ(client.LoadFile(SpecFor(SandboxRoot() + "/no-such-model.obj")), kRender3DFailed);
  // The server is still there for a good file.
  ASSERT_EQ(client.LoadFile(SpecFor(WriteFile("cube.obj", kCubeObj))), 0);
  EXPECT_EQ(client.Render(Tarvo::CString::FromUTF8(still), 32, 32, false), 0);
  // A picture that cannot be written is no success.
  EXPECT_EQ(client.Render(Tarvo::CString::FromUTF8(SandboxRoot() + "/no/such/folder/x.ppm"), 32, 32, false),
            kRender3DFailed);
  client.Quit();
}
