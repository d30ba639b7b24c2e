// The compiler's order: the legend, its checks against the archive, the
// grid and its checks, the level part, the picture records, the baked
// light, the file.
#include "tools/levelc/level.h"

#include "tools/levelc/level_parts.h"

namespace {
// Error() stores this many reports and then one closing notice.
constexpr size_t MaxErrors = 100;
}  // namespace

// With 100 entries stored, the next call adds the notice instead of its own report; at 101 neither
// branch matches, so later calls add nothing.
void TDiagnostics::Error(int32_t line, int32_t column, const std::string& what) {
  if (errors_->size() < MaxErrors)
    errors_->push_back({line, column, what});
  else if (errors_->size() == MaxErrors)
    errors_->push_back({line, column, "too many errors; stopping here"});
}

bool CompileLevel(const std::string& source, const std::vector<TPictureInfo>& pictures,
                  std::vector<uint8_t>* map, std::vector<TLevelError>* errors) {
  TDiagnostics diag(errors);
  TLegend legend;
  if (!ParseLegend(source, &legend, &diag)) return false;
  CheckLegend(legend, pictures, &diag);
  if (!diag.Empty()) return false;
  TLevelGrid grid;
  ReadGrid(&legend, &grid, &diag);
  if (!diag.Empty()) return false;
  SettleObjectFloors(&grid);
  CheckGridEdges(legend, grid, &diag);
  CheckUnits(legend, grid, &diag);
  TLevel part;
  if (legend.part.wanted) CheckLevelPart(legend, grid, pictures, &part, &diag);
  const TMapRecords records = CollectRecords(&legend, grid, &diag);
  if (!diag.Empty()) return false;
  TBakedLight light = BakeLight(grid, legend.lights, legend.ambient);
  SpreadLightToVoid(grid, &light);
  WriteMapFile(grid, records, light, legend.part.wanted ? &part : nullptr, map);
  return true;
}
