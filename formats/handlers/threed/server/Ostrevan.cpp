//===- formats/handlers/threed/server/Ostrevan.cpp - The 3D render server -===//
//
// The program's 3D render server. Started with "-renderserver", it reads
// one command a line on standard input and answers each but quit with one
// line on standard output, "OK ..." on success and "FAIL ..." otherwise:
//
//   load "PATH"                      reads the file's meshes (assimp)
//   render image W H "PATH"          draws them into a W x H binary PPM
//   render movie W H "PATH" A B C    a QuickTime movie of A frames at B a
//                                    second, each turned C degrees more
//   unload                           forgets the meshes
//   quit                             ends the server
//
// Its first line, once started, is "Ostrevan 1.0 OK ready". Whatever the
// importer prints goes to standard error, never into the replies.
//
//===----------------------------------------------------------------------===//
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "MeshImport.h"
#include "MeshRaster.h"
#include "TurntableMovie.h"

namespace {

std::FILE* gReplies = nullptr;

void Reply(const std::string& line) {
  std::fputs((line + "\n").c_str(), gReplies);
  std::fflush(gReplies);
}

/// The text between the line's first two double quotes; false without two.
bool QuotedPath(const std::string& line, std::string& path, std::string& rest) {
  const size_t open = line.find('"');
  const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
  if (close == std::string::npos)
    return false;
  path = line.substr(open + 1, close - open - 1);
  rest = line.substr(close + 1);
  return !path.empty();
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) != "-renderserver") {
    std::fprintf(stderr, "usage: %s -renderserver\n", argc > 0 ? argv[0] : "Ostrevan");
    return 2;
  }
  // The replies keep the pipe the program reads; anything else written to
  // standard output lands on standard error.
  const int replies = ::dup(1);
  if (replies < 0 || ::dup2(2, 1) != 1 || !(gReplies = ::fdopen(replies, "w")))
    return 1;

  Reply("Ostrevan 1.0 OK ready");
  Ostrevan::Mesh mesh;
  bool loaded = false;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::string path, rest;
    if (command == "quit") {
      break;
    } else if (command == "load") {
      loaded = QuotedPath(line, path, rest) && Ostrevan::ImportFile(path, mesh);
      if (!loaded)
        mesh.clear();
      Reply(loaded ? "OK loaded" : "FAIL cannot read the file");
    } else if (command == "unload") {
      mesh.clear();
      loaded = false;
      Reply("OK unloaded");
    } else if (command == "render") {
      std::string kind;
      int width = 0, height = 0;
      words >> kind >> width >> height;
      if (!words || width < 1 || height < 1 || width > 4096 || height > 4096 || !QuotedPath(line, path, rest))
        Reply("FAIL bad render command");
      else if (kind == "movie") {
        // The three numbers after the path.
        std::istringstream turns(rest);
        int frames = 0, rate = 0;
        float degrees = 0;
        turns >> frames >> rate >> degrees;
        if (!turns)
          Reply("FAIL bad render command");
        else if (!loaded)
          Reply("FAIL nothing loaded");
        else if (!Ostrevan::WriteTurntableMovie(mesh, width, height, frames, rate, degrees, path))
          Reply("FAIL cannot write the movie");
        else
          Reply("OK rendered");
      } else if (kind != "image")
        Reply("FAIL bad render command");
      else if (!loaded)
        Reply("FAIL nothing loaded");
      else if (!Ostrevan::WritePPM(Ostrevan::Draw(mesh, width, height), path))
        Reply("FAIL cannot write the image");
      else
        Reply("OK rendered");
    } else {
      Reply("FAIL unknown command");
    }
  }
  return 0;
}
