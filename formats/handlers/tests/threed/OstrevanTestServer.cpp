// A render server for the tests of the 3D handler. It speaks the server's
// line protocol on standard input and output; OSTREVAN_MODE (a list of
// words separated by commas) chooses its behaviour:
//
//   greet=TEXT     the first line (default "Ostrevan 1.0 OK ready")
//   slow-start     waits 300 ms before the first line
//   silent         never answers
//   die-after=N    exits after the N-th unload
//   spin-on=TEXT   loading a path that holds TEXT spins without end
//   image-fail     answers FAIL to "render image"; movie-fail to "render movie"
//   ppm=comment3   images with a comment line, the numbers on three lines
//                  and maximum 65535; ppm=short with fewer samples than
//                  announced
//
// OSTREVAN_LOG names a file that receives its arguments and working folder
// on the first line and then every byte it reads.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string gMode;
std::FILE* gLog = nullptr;

bool Has(const std::string& word) { return ("," + gMode + ",").find("," + word + ",") != std::string::npos; }

std::string Value(const std::string& key, const std::string& fallback) {
  const std::string list = "," + gMode + ",";
  const size_t at = list.find("," + key + "=");
  if (at == std::string::npos)
    return fallback;
  const size_t start = at + key.size() + 2;
  return list.substr(start, list.find(',', start) - start);
}

void Reply(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string QuotedPath(const std::string& line) {
  const size_t open = line.find('"');
  const size_t close = line.find('"', open + 1);
  return open == std::string::npos || close == std::string::npos ? std::string()
                                                                 : line.substr(open + 1, close - open - 1);
}

void WriteImage(const std::string& path, int width, int height) {
  std::ofstream out(path, std::ios::binary);
  const std::string variant = Value("ppm", "plain");
  if (variant == "comment3")
    out << "P6\n# made by the test server\n" << width << "\n" << height << "\n65535\n";
  else
    out << "P6\n" << width << " " << height << " 255\n";
  long samples = long(width) * height;
  if (variant == "short")
    samples /= 2;
  for (long i = 0; i < samples; ++i)
    out.put(char(0x20)).put(char(0x40)).put(char(0x60));
}

} // namespace

int main(int argc, char** argv) {
  const char* mode = std::getenv("OSTREVAN_MODE");
  gMode = mode ? mode : "";
  if (const char* log = std::getenv("OSTREVAN_LOG")) {
    gLog = std::fopen(log, "ab");
    char cwd[4096] = {};
    if (::getcwd(cwd, sizeof cwd) == nullptr)
      cwd[0] = '\0';
    std::fprintf(gLog, "args:");
    for (int i = 0; i < argc; ++i)
      std::fprintf(gLog, " %s", argv[i]);
    std::fprintf(gLog, " cwd: %s\n", cwd);
    std::fflush(gLog);
  }
  if (Has("slow-start"))
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (!Has("silent"))
    Reply(Value("greet", "Ostrevan 1.0 OK ready"));

  const int dieAfter = std::atoi(Value("die-after", "0").c_str());
  int unloads = 0;
  std::string line;
  int c;
  while ((c = std::fgetc(stdin)) != EOF) {
    if (gLog) {
      std::fputc(c, gLog);
      std::fflush(gLog);
    }
    if (c != '\n') {
      line += char(c);
      continue;
    }
    const std::string command = line;
    line.clear();
    if (Has("silent"))
      continue;
    if (command == "quit")
      return 0;
    if (command.rfind("load ", 0) == 0) {
      const std::string spin = Value("spin-on", "");
      if (!spin.empty() && QuotedPath(command).find(spin) != std::string::npos)
        for (volatile unsigned long n = 0;; n = n + 1) {
        }
      Reply("OK loaded");
    } else if (command.rfind("render image ", 0) == 0) {
      int width = 0, height = 0;
      std::sscanf(command.c_str(), "render image %d %d", &width, &height);
      if (Has("image-fail")) {
        Reply("FAIL");
      } else {
        WriteImage(QuotedPath(command), width, height);
        Reply("OK");
      }
    } else if (command.rfind("render movie ", 0) == 0) {
      if (Has("movie-fail")) {
        Reply("FAIL");
      } else {
        std::ofstream(QuotedPath(command), std::ios::binary) << "movie";
        Reply("OK");
      }
    } else if (command == "unload") {
      Reply("OK");
      if (dieAfter > 0 && ++unloads >= dieAfter)
        return 0;
    } else {
      Reply("FAIL unknown");
    }
  }
  return 0;
}
