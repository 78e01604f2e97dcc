// SPDX-License-Identifier: MIT
// The trace's CRC-32 against zlib's over every short length and the frame and palette sizes,
// in each form the machine can run.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/cpu_features.hpp"
#include "outputs/trace_crc.hpp"
#include "tests/scene_fixture.hpp"

TEST(TraceCrc, EqualsTheStandardCrcForEveryLengthAndForm) {
  const std::vector<std::uint8_t> bytes = Pattern(65536 + 16, 99);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (std::size_t n : {768u, 1000u, 4095u, 64000u, 65536u}) lengths.push_back(n);
#if DEMO_X86_DISPATCH
  for (bool baseline : {false, true}) {
    Avx2TurnedOff() = baseline;
#endif
    for (std::size_t start : {0u, 1u, 7u})  // unaligned starts too
      for (std::size_t n : lengths)
        ASSERT_EQ(TraceCrc32(bytes.data() + start, n), Crc32(bytes.data() + start, n))
            << "length " << n << " from " << start;
#if DEMO_X86_DISPATCH
  }
  Avx2TurnedOff() = false;
#endif
}
