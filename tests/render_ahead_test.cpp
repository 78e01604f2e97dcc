// SPDX-License-Identifier: MIT
// The device's music rendered ahead: after any pause or seek, forward or back, near or far, it
// plays exactly the music of the run at its place, while what it holds stays a short stretch.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/render_ahead.hpp"
#include "services/module_player.hpp"

namespace {

// A source whose every frame is its own index from the start: what is played shows where it
// comes from.
constexpr unsigned kCountRate = 1000;
std::uint32_t counted = 0;
int rewinds = 0;
// While closed, the source gives nothing after a rewind: what plays then is what was kept.
std::mutex gateLock;
std::condition_variable gateOpened;
bool gateClosed = false;
void CountFrames(std::uint8_t* out, std::size_t frames) {
  {
    std::unique_lock<std::mutex> hold(gateLock);
    gateOpened.wait(hold, [] { return !gateClosed; });
  }
  for (std::size_t i = 0; i < frames; ++i, ++counted) std::memcpy(out + 4 * i, &counted, 4);
}
void RewindCount() {
  counted = 0;
  ++rewinds;
}
void Gate(bool closed) {
  {
    std::lock_guard<std::mutex> hold(gateLock);
    gateClosed = closed;
  }
  gateOpened.notify_all();
}

// What the device plays from `from` for `frames` frames, a block at a time, each rendered first.
std::vector<std::uint8_t> Play(std::uint64_t from, std::uint64_t frames, std::size_t frameBytes) {
  constexpr std::size_t kBlock = 256;
  std::vector<std::uint8_t> out(frames * frameBytes);
  for (std::uint64_t done = 0; done < frames;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, frames - done));
    RenderUpTo(from + done + n - 1);
    CopyRendered(from + done, out.data() + done * frameBytes, n, 16, 100);
    done += n;
  }
  return out;
}

TEST(RenderAhead, EverySeekPlaysTheMusicInPlaceAndLittleIsHeld) {
  // At most this much music is held at once, however long the run (the steps play minutes).
  constexpr std::uint64_t kHeldLimit = 40 * kCountRate;
  constexpr std::uint64_t s = kCountRate;
  // A scene start, passed early on.
  constexpr std::uint64_t kMark = 30 * s + 17;
  struct Step {
    const char* what;
    bool follow;         // the run is computed up to `to` before the place is known
    bool gated;          // from there the source renders nothing until a second has played
    std::uint64_t to;    // the frame the music plays from next
    std::uint64_t play;  // seconds played from there
    int rewindsAfter;    // the source's rewinds so far
  };
  const Step steps[] = {
      {"from the start", false, false, 0, 4, 0},
      {"on, after a pause", false, false, 4 * s, 56, 0},
      {"a step back within what is kept", false, false, 55 * s, 4, 0},
      {"far forward", false, false, 150 * s, 4, 0},
      {"back to the scene start: at once, rendered again meanwhile", false, true, kMark, 4, 1},
      {"far back: rendered again", false, false, 5 * s, 4, 2},
      {"back to the start", false, false, 0, 4, 2},
      {"to a later start the run arrives at", true, false, 90 * s + 17, 4, 2},
      {"back by a frame", false, false, 94 * s + 16, 2, 2},
  };
  counted = 0;
  rewinds = 0;
  StartRenderAhead(CountFrames, RewindCount, 4, kCountRate);
  MarkRendered(kMark);
  std::uint64_t at = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.follow) {
      RenderForSeek(-1);
      for (; at <= step.to; at += 100) RenderAheadOf(at);
    } else {
      RenderForSeek(static_cast<std::int64_t>(step.to));
    }
    at = step.to;
    std::vector<std::uint8_t> got(step.play * s * 4);
    if (step.gated) {
      Gate(true);
      RenderForSeek(static_cast<std::int64_t>(at));
      CopyRendered(at, got.data(), s, 16, 100);
      Gate(false);
      const std::vector<std::uint8_t> rest = Play(at + s, (step.play - 1) * s, 4);
      std::memcpy(got.data() + 4 * s, rest.data(), rest.size());
    } else {
      got = Play(at, step.play * s, 4);
    }
    std::uint64_t wrong = 0, first = 0;
    for (std::uint64_t i = 0; i < step.play * s; ++i) {
      std::uint32_t v;
      std::memcpy(&v, got.data() + 4 * i, 4);
      if (v != at + i && wrong++ == 0) first = at + i;
    }
    EXPECT_EQ(wrong, 0u) << "from frame " << first;
    EXPECT_LE(RenderedFramesHeld(), kHeldLimit);
    EXPECT_EQ(rewinds, step.rewindsAfter);
    at += step.play * s;
  }
  StopRenderAhead();
}

// The real module: the music played after seeks far back and forward is, byte for byte, the
// music of a run played straight through.
TEST(RenderAhead, TheModuleRenderedAgainPlaysAsTheFirstTime) {
  std::ifstream in(std::string(DEMO_DATA_DIR) + "/zelk2.S3M", std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  PcmFormat format;
  format.rate = 20000;
  format.bits = 16;
  format.channels = 2;
  const std::size_t frameBytes = FrameBytes(format);
  constexpr std::uint64_t kSeconds = 70;
  static Module* module = nullptr;
  static PcmFormat played;
  played = format;
  const auto start = [&] {
    std::string error;
    module = LoadModule(bytes, error);
    if (module)
      StartRenderAhead(
          [](std::uint8_t* out, std::size_t frames) { RenderModule(module, played, out, frames); },
          [] { RewindModule(module); }, frameBytes, 20000);
    return module != nullptr;
  };
  const auto stop = [] {
    StopRenderAhead();
    FreeModule(module);
  };
  ASSERT_TRUE(start());
  const std::vector<std::uint8_t> whole = Play(0, kSeconds * 20000, frameBytes);
  stop();
  ASSERT_TRUE(start());
  struct Stretch {
    std::uint64_t from, seconds;
  };
  for (const Stretch s :
       {Stretch{0, 2}, Stretch{40, 2}, Stretch{3, 2}, Stretch{61, 3}, Stretch{12, 1}}) {
    SCOPED_TRACE(s.from);
    RenderForSeek(static_cast<std::int64_t>(s.from * 20000));
    const std::vector<std::uint8_t> got = Play(s.from * 20000, s.seconds * 20000, frameBytes);
    EXPECT_EQ(std::memcmp(got.data(), whole.data() + s.from * 20000 * frameBytes, got.size()), 0);
  }
  stop();
}

}  // namespace
