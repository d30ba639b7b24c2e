// vornres: looks into and builds resource archives.
//
//   vornres list ARCHIVE                 index, name, sizes, method, picture size and depth
//   vornres extract ARCHIVE NAME OUT.bmp the entry's data (decompressed) as a file
//   vornres pack [-z] OUT.res FILE...    one entry per file, named by the file's base
//                                        name without ".bmp"; -z stores zlib streams
//   vornres sheet ARCHIVE OUT.bmp        every picture on one contact sheet, named
//   vornres wav ARCHIVE NAME OUT.wav     a sound entry (16-bit mono PCM, "sound.res") as a WAV file
//
// Exit status 0 on success, 1 on bad input or a failed write, 2 on bad usage.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wav.h"
#include "resource/archive_format.h"
#include "resource/archive_writer.h"
#include "resource/sound_format.h"
#include "tools/common/image.h"
#include "tools/vornres/sheet.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: vornres list ARCHIVE\n"
               "       vornres extract ARCHIVE NAME OUT.bmp\n"
               "       vornres pack [-z] OUT.res FILE...\n"
               "       vornres sheet ARCHIVE OUT.bmp\n"
               "       vornres wav ARCHIVE NAME OUT.wav\n");
  return 2;
}

// Errors go to stderr, apart from the table that list prints on stdout.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vornres: %s\n", message.c_str());
  return 1;
}

// Any value other than the zlib method prints as raw.
const char* MethodName(int32_t method) { return method == ArchiveMethodZlib ? "zlib" : "raw"; }

// Goes through the whole index even when entries are damaged: a failed read is reported in its own
// row and turns the exit status to 1. Data that reads well but has no usable BMP header is only
// noted and leaves the status alone.
int List(const std::string& path) {
  TArchiveReader archive;
  if (const TArchiveError bad = archive.Open(path)) return Fail(archive.Describe(bad));
  std::printf("%5s  %-40s %9s %9s %-6s %s\n", "index", "name", "length", "stored", "method", "picture");
  int status = 0;
  const auto& entries = archive.Entries();
  for (size_t k = 0; k < entries.size(); ++k) {
    const TResourceEntry& e = entries[k];
    std::vector<uint8_t> data;
    TBmpInfo info;
    std::string picture, error;
    if (const TArchiveError bad = archive.Read(static_cast<int32_t>(k), &data)) {
      picture = "damaged: " + archive.Describe(bad);
      status = 1;
    } else if (!ParseBmpHeader(data, &info, &error)) {
      picture = "not a picture: " + error;
    } else {
      // These values come from the header alone; no pixels are decoded here, so a picture listed
      // with a size may still appear in a sheet as a bare name.
      picture = std::to_string(info.width) + " x " + std::to_string(info.height) + ", " +
                std::to_string(info.bitCount) + " bit";
    }
    std::printf("%5zu  %-40s %9d %9d %-6s %s\n", k, e.Name.c_str(), e.Length, e.ArchLength,
                MethodName(e.Method), picture.c_str());
  }
  return status;
}

// The data of the entry `name` (decompressed); 0, or the status of the failure reported.
int ReadEntry(const std::string& path, const std::string& name, std::vector<uint8_t>* data) {
  TArchiveReader archive;
  if (const TArchiveError bad = archive.Open(path)) return Fail(archive.Describe(bad));
  const int32_t index = archive.Find(name);
  if (index < 0) return Fail(path + ": no entry named \"" + name + "\"");
  if (const TArchiveError bad = archive.Read(index, data)) return Fail(archive.Describe(bad));
  return 0;
}

int Extract(const std::string& path, const std::string& name, const std::string& out) {
  std::vector<uint8_t> data;
  if (const int status = ReadEntry(path, name, &data)) return status;
  std::string error;
  if (!WriteWholeFile(out, data, &error)) return Fail(error);
  return 0;
}

int Wav(const std::string& path, const std::string& name, const std::string& out) {
  std::vector<uint8_t> data;
  if (const int status = ReadEntry(path, name, &data)) return status;
  if (data.size() % 2 != 0) return Fail(path + ": \"" + name + "\" is not 16-bit samples (odd length)");
  const auto head = platform::WavHeader(SoundRate, 1, uint32_t(data.size() / 2));
  data.insert(data.begin(), head.begin(), head.end());
  std::string error;
  if (!WriteWholeFile(out, data, &error)) return Fail(error);
  return 0;
}

// "art/tree.bmp" gives "tree". The suffix match is case-sensitive, so "TREE.BMP" keeps its ending,
// and a file called just ".bmp" keeps its name instead of ending up with an empty one.
std::string EntryNameOf(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".bmp") == 0) base.resize(base.size() - 4);
  return base;
}

// Files are added in argument order. Each must pass the header check, although its bytes are
// handed to the writer unchanged. Write is reached only when all files have been accepted, so the
// first failure ends the command before it.
int Pack(const std::vector<std::string>& args) {
  size_t at = 0;
  int8_t method = ArchiveMethodRaw;
  // The switch counts only in first place; further on, "-z" is taken as a file name.
  if (at < args.size() && (args[at] == "-z" || args[at] == "--zlib")) {
    method = ArchiveMethodZlib;
    ++at;
  }
  // at is 0 or 1 here and never above the size, so the unsigned subtraction cannot wrap. "-z
  // OUT.res a.bmp" gives 3 - 1 = 2, the least allowed: one output and one input.
  if (args.size() - at < 2) return Usage();
  const std::string out = args[at++];
  TArchiveWriter writer;
  for (; at < args.size(); ++at) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(args[at], &bytes, &error)) return Fail(error);
    TBmpInfo info;
    if (!ParseBmpHeader(bytes, &info, &error)) return Fail(args[at] + ": " + error);
    if (!writer.Add(EntryNameOf(args[at]), bytes, method)) return Fail(args[at] + ": " + writer.LastError());
  }
  if (!writer.Write(out)) return Fail(writer.LastError());
  return 0;
}

int Sheet(const std::string& path, const std::string& out) {
  TArchiveReader archive;
  if (const TArchiveError bad = archive.Open(path)) return Fail(archive.Describe(bad));
  TImage sheet;
  std::string error;
  if (!MakeContactSheet(&archive, &sheet, &error)) return Fail(error);
  if (!WriteSheetBmp(sheet, out, &error)) return Fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  const std::string cmd = args[0];
  if (cmd == "list" && args.size() == 2) return List(args[1]);
  if (cmd == "extract" && args.size() == 4) return Extract(args[1], args[2], args[3]);
  if (cmd == "pack") return Pack(std::vector<std::string>(args.begin() + 1, args.end()));
  if (cmd == "sheet" && args.size() == 3) return Sheet(args[1], args[2]);
  if (cmd == "wav" && args.size() == 4) return Wav(args[1], args[2], args[3]);
  return Usage();
}
