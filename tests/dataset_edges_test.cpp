// SPDX-License-Identifier: MIT
// The generated data set over a whole run: no scene shows an edge row or column of its own, a
// line or two along the screen's border that stand apart from the picture beside them, unless
// the scene's kernels draw it so.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "driver/scenes.hpp"
#include "driver/sequence.hpp"
#include "machine/display.hpp"
#include "machine/display_events.hpp"
#include "services/data_files.hpp"
#include "tests/scene_fixture.hpp"

namespace {
enum Edge { kTop, kBottom, kLeft, kRight };
constexpr const char* kEdgeNames[] = {"top row", "bottom row", "left column", "right column"};

// How far one line of the screen differs from another, as the mean difference of their pixels'
// brightness (0 to 255) through the palette.
struct Lines {
  const std::uint8_t* screen;
  std::array<int, 256> grey;
  // The pixels of line `k` counted inward from `edge`.
  std::uint8_t At(Edge edge, int k, int i) const {
    switch (edge) {
      case kTop:
        return screen[k * kScreenWidth + i];
      case kBottom:
        return screen[(kScreenHeight - 1 - k) * kScreenWidth + i];
      case kLeft:
        return screen[i * kScreenWidth + k];
      case kRight:
        break;
    }
    return screen[i * kScreenWidth + kScreenWidth - 1 - k];
  }
  double Apart(Edge edge, int k) const {
    const int n = edge == kTop || edge == kBottom ? kScreenWidth : kScreenHeight;
    long sum = 0;
    for (int i = 0; i < n; ++i) sum += std::abs(grey[At(edge, k, i)] - grey[At(edge, k + 1, i)]);
    return static_cast<double>(sum) / n;
  }
};

// Per scene and edge: the frames in which the edge line, or the two lines along the edge,
// stand apart from the line inside them by far more than that line does from the next one in,
// as a border one or two pixels wide drawn in another colour would; and the largest such
// difference met.
struct EdgeCounter {
  static inline int scene = 0;
  static inline std::array<int, 8> frames{};
  static inline std::array<std::array<int, 4>, 8> standing{};
  static inline std::array<std::array<double, 4>, 8> widest{};
  static void Recorded(const DisplayEvent& e) {
    Lines lines{e.screen, {}};
    for (int c = 0; c < 256; ++c) {
      const std::uint8_t* p = e.palette + 3 * c;
      lines.grey[static_cast<std::size_t>(c)] =
          (77 * p[0] + 150 * p[1] + 29 * p[2]) * 255 / (63 * 256);
    }
    ++frames[static_cast<std::size_t>(scene)];
    for (const Edge edge : {kTop, kBottom, kLeft, kRight}) {
      double apart = 0;
      for (int depth = 0; depth < 2; ++depth) {
        const double here = lines.Apart(edge, depth), inside = lines.Apart(edge, depth + 1);
        if (here > 3 * inside + 8) apart = std::max(apart, here);
      }
      if (apart > 0) {
        ++standing[static_cast<std::size_t>(scene)][edge];
        double& w = widest[static_cast<std::size_t>(scene)][edge];
        w = std::max(w, apart);
      }
    }
  }
  static void SceneStarts(int number, const char*) { scene = number; }
  static inline const EventConsumer consumer{Recorded, nullptr, SceneStarts, nullptr};
};

class DatasetEdges : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    SetDataDirectory(DEMO_DATA_DIR);
    SetWarpPhases(0, 0, 0);
  }
};
}  // namespace

// The borders the scenes' kernels draw themselves, whatever the data: scene 2's shading never
// writes the frame's outer rows and columns, which keep colour 0 (no light); scene 3's glass
// never writes rows 0 and 199, and its column 0 takes its neighbours across the row ends (the
// end of the row above and the next pixel), where the ripple's slopes cancel, so it shows the
// texture unbent; scene 6 clears rows 0 and 199 to colour 0 before it warps the rows between.
const std::set<std::pair<int, Edge>> kKernelBorders = {{2, kTop},   {2, kBottom}, {2, kLeft},
                                                       {2, kRight}, {3, kTop},    {3, kBottom},
                                                       {3, kLeft},  {6, kTop},    {6, kBottom}};

TEST_F(DatasetEdges, NoSceneShowsABorderItsKernelsDoNotDraw) {
  AddEventConsumer(EdgeCounter::consumer);
  for (int n = 1; n <= 7; ++n) RunScene(n, SceneSequence()[n - 1]);
  for (int n = 1; n <= 7; ++n) {
    ASSERT_GT(EdgeCounter::frames[static_cast<std::size_t>(n)], 0) << "scene " << n;
    for (const Edge e : {kTop, kBottom, kLeft, kRight}) {
      const int seen = EdgeCounter::standing[static_cast<std::size_t>(n)][e];
      const std::string what = "scene " + std::to_string(n) + "'s " + kEdgeNames[e];
      if (kKernelBorders.count({n, e}) != 0) {
        EXPECT_GT(seen, 0) << what << ", which its kernels draw, never stands out";
      } else {
        EXPECT_EQ(seen, 0) << what << " stands apart from the picture beside it in " << seen
                           << " of " << EdgeCounter::frames[static_cast<std::size_t>(n)]
                           << " frames, by up to "
                           << std::lround(EdgeCounter::widest[static_cast<std::size_t>(n)][e])
                           << " levels of brightness";
      }
    }
  }
}
