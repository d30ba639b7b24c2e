#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gnu_rand.h"

// The native build runs on the GNU C library: its rand() is the reference
// the browser build's copy must follow draw for draw.
#if defined(__GLIBC__)
TEST(GnuRand, DrawsWhatTheCLibraryDraws) {
  for (uint32_t seed : {1u, 0u, 7u, 12345u, 0x80000000u, 0xFFFFFFFFu}) {
    std::srand(seed);
    platform::GnuRand g(seed);
    for (int i = 0; i < 20000; i++) {
      const int expected = std::rand();
      ASSERT_EQ(g.Next(), expected) << "seed " << seed << ", draw " << i;
    }
  }
}

TEST(GnuRand, ReseedingStartsTheSequenceAgain) {
  platform::GnuRand g;
  for (int i = 0; i < 100; i++) g.Next();
  g.Seed(1);
  std::srand(1);
  for (int i = 0; i < 100; i++) ASSERT_EQ(g.Next(), std::rand());
}
#endif
