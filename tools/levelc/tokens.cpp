// The words of one source line: bare words, quoted names and comments.
#include <cmath>
#include <cstdlib>

#include "tools/levelc/level_parts.h"

// Columns are 1-based and a quoted name's column is that of its opening quote: floor . "A" gives
// columns 1, 7 and 9. After a missing end quote, the words before it stay in *out.
bool Tokenize(const std::string& line, int32_t lineNo, std::vector<TToken>* out,
              std::vector<TLevelError>* errors) {
  out->clear();
  size_t k = 0;
  while (k < line.size()) {
    if (line[k] == ' ' || line[k] == '\t' || line[k] == '\r') {
      ++k;
      continue;
    }
    const int32_t col = static_cast<int32_t>(k) + 1;
    if (line[k] == '"') {
      const size_t end = line.find('"', k + 1);
      if (end == std::string::npos) {
        errors->push_back({lineNo, col, "unterminated name (missing '\"')"});
        return false;
      }
      out->push_back({line.substr(k + 1, end - k - 1), true, col});
      k = end + 1;
      continue;
    }
    // Tested only where a word begins, so a#b stays one word.
    if (line[k] == '#') break;  // a comment to the end of the line
    size_t end = k;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    out->push_back({line.substr(k, end - k), false, col});
    k = end;
  }
  return true;
}

bool ParseInt(const std::string& s, int32_t* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long x = std::strtol(s.c_str(), &end, 10);
  // Rejects trailing characters as in 12x; strtol clamps overflowing input to the limits of long,
  // which the range test also refuses.
  if (*end != 0 || x < -1000000 || x > 1000000) return false;
  *v = static_cast<int32_t>(x);
  return true;
}

bool ParseFloat(const std::string& s, float* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  const float x = std::strtof(s.c_str(), &end);
  // strtof accepts inf and nan and turns overflow into infinity; isfinite refuses them.
  if (*end != 0 || !std::isfinite(x)) return false;
  *v = x;
  return true;
}
