/*
 * Points both data and trace at one temporary directory and expects exit code 0.
 */
#include <gtest/gtest.h>

#include "tests/process.hpp"

TEST(Driver, EmptySequenceEndsWithExitZero) {
  TempDir dir;
  const auto r = RunDemoProcess({"--headless", "--data", dir.path.string(), "--trace",
                                 (dir.path / "trace").string()});
  EXPECT_EQ(r.exitCode, 0);
}
