#include "map/level_catalogue.h"

namespace {

// A shipped level whose file carries no name of its own: "test.map" has no
// level part, so its bytes stay those every save of it holds.
struct TShipped {
  const char* file;
  const char* nameIfNone;
};
const TShipped Shipped[] = {
    {"test.map", "The great hall"},
    {"duel.map", ""},
    {"doors.map", ""},
    {"gallery.map", ""},
    {"keep.map", ""},
    {"crossroads.map", ""},
    {"catacombs.map", ""},
};

}  // namespace

const std::vector<std::string>& ShippedLevelFiles() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> f;
    for (const TShipped& s : Shipped) f.emplace_back(s.file);
    return f;
  }();
  return files;
}

std::vector<TLevelInfo> ShippedLevels(const std::string& dataDir) {
  std::vector<TLevelInfo> out;
  const std::string folder = dataDir.empty() || dataDir.back() == '/' ? dataDir : dataDir + "/";
  for (const TShipped& s : Shipped) {
    TLevelInfo info;
    if (!ReadLevelInfo(folder + s.file, &info)) continue;
    if (info.Name.empty()) info.Name = s.nameIfNone;
    out.push_back(std::move(info));
  }
  return out;
}
