// Choice of the blit path and the kernel table of each path.
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/diag.h"
#include "video/blit.h"
#include "video/blit_local.h"

namespace blit {
namespace {

// The initialisers are positional and must follow the field order of BlitKernels. Several
// neighbours share a signature (copy, copyKeyed and transp; shadow and alpha), so swapping two of
// them would still compile and draw wrongly.
constexpr BlitKernels ScalarKernels = {CopyRowScalar,     CopyKeyedRowScalar, TranspRowScalar,
                                       ShadowScalar,      AlphaScalar,        LRShadedScalar,
                                       FloorShadedScalar, FillRowScalar,      ClearTileScalar};
#if VORN_BLIT_SSE2
constexpr BlitKernels Sse2Kernels = {CopyRowSse2,  CopyKeyedRowSse2, TranspRowSse2, ShadowSse2,   AlphaSse2,
                                     LRShadedSse2, FloorShadedSse2,  FillRowSse2,   ClearTileSse2};
#endif
#if VORN_BLIT_AVX2
constexpr BlitKernels Avx2Kernels = {CopyRowAvx2,  CopyKeyedRowAvx2, TranspRowAvx2, ShadowAvx2,   AlphaAvx2,
                                     LRShadedAvx2, FloorShadedAvx2,  FillRowAvx2,   ClearTileAvx2};
#endif

// Null until the first blit or SetBlitPath.
const BlitKernels* Active = nullptr;
// Means something only once Active is set; SetBlitPath writes the two together.
BlitPath ActivePath = BlitPath::Scalar;

BlitPath FastestAvailable() {
  if (BlitPathAvailable(BlitPath::Avx2)) return BlitPath::Avx2;
  if (BlitPathAvailable(BlitPath::Sse2)) return BlitPath::Sse2;
  return BlitPath::Scalar;
}

// The path VORN_BLIT asks for, or the fastest one when it is unset. A value
// naming no available path is logged and the fastest path is used.
BlitPath FromEnvironment() {
  const char* env = std::getenv("VORN_BLIT");
  if (env == nullptr || *env == '\0') return FastestAvailable();
  // Auto is not in the list, so the value "auto" ends in the message below like an unknown name,
  // though the fastest path is still used. The match is exact, including case.
  for (BlitPath p : {BlitPath::Scalar, BlitPath::Sse2, BlitPath::Avx2}) {
    if (std::strcmp(env, BlitPathName(p)) == 0 && BlitPathAvailable(p)) return p;
  }
  const BlitPath best = FastestAvailable();
  const std::string msg =
      std::string("VORN_BLIT=") + env + " names no available blit path; using " + BlitPathName(best) + "\n";
  PrintMsg(msg.c_str());
  return best;
}

}  // namespace

const BlitKernels& KernelsFor(BlitPath path) {
#if VORN_BLIT_AVX2
  if (path == BlitPath::Avx2 && BlitPathAvailable(path)) return Avx2Kernels;
#endif
#if VORN_BLIT_SSE2
  // Needs no run-time test, unlike AVX2: the table exists only in builds whose target has these
  // instructions.
  if (path == BlitPath::Sse2) return Sse2Kernels;
#endif
  (void)path;
  return ScalarKernels;
}

const BlitKernels& Kernels() {
  // Auto is always available, so this call cannot be refused and Active is non-null afterwards.
  if (Active == nullptr) SetBlitPath(BlitPath::Auto);
  return *Active;
}

}  // namespace blit

bool BlitPathAvailable(BlitPath path) {
  switch (path) {
    case BlitPath::Auto:
    case BlitPath::Scalar:
      return true;
    case BlitPath::Sse2:
      return VORN_BLIT_SSE2 != 0;
    case BlitPath::Avx2:
#if VORN_BLIT_AVX2
      // Asks the running CPU, because the AVX2 kernels are compiled in by target attribute even
      // when the machine lacks them.
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
  }
  return false;
}

bool SetBlitPath(BlitPath path) {
  // A refused path leaves the current selection as it was. Auto is resolved before it is stored,
  // so ActivePath never holds Auto.
  if (!BlitPathAvailable(path)) return false;
  if (path == BlitPath::Auto) path = blit::FromEnvironment();
  blit::ActivePath = path;
  blit::Active = &blit::KernelsFor(path);
  return true;
}

BlitPath GetBlitPath() {
  // Forces the first choice, so that the path returned is the one blits really use.
  blit::Kernels();
  return blit::ActivePath;
}

const char* BlitPathName(BlitPath path) {
  switch (path) {
    case BlitPath::Auto:
      return "auto";
    case BlitPath::Scalar:
      return "scalar";
    case BlitPath::Sse2:
      return "sse2";
    case BlitPath::Avx2:
      return "avx2";
  }
  return "unknown";
}
