#include "machine/render_ahead.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>

namespace {
// A build without threads (the browser page's) renders on the caller's thread, when asked.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kRenderThread = false;
#else
constexpr bool kRenderThread = true;
#endif
// One second of music per chunk.
constexpr std::size_t kChunkSeconds = 1;
// How far ahead of what was asked for the thread renders on its own, and how little may be left
// ahead before it is asked for more.
constexpr std::uint64_t kAheadSeconds = 20;
constexpr std::uint64_t kRefillSeconds = 10;
// How much is kept behind the music's place: a step back of a frame or of five seconds plays
// from memory. A build without threads cannot render the music again beside the run computed up
// to a seek's target, so it keeps all it rendered: a seek back plays at once there too.
constexpr std::uint64_t kBehindSeconds = 10;
constexpr bool kKeepAll = !kRenderThread;

using Chunk = std::unique_ptr<std::uint8_t[]>;

// The rendering, all under `lock` but for `rendered`'s reads. The chunks kept run from frame
// `low` up to `rendered`, the frames the source has given since its start (whole chunks); the
// buffers of chunks dropped wait in `spare` for the next ones, so that what is held never
// grows past the longest stretch kept at once.
std::deque<Chunk> kept;
std::vector<Chunk> spare;
std::uint64_t low = 0;
std::atomic<std::uint64_t> rendered{0};
// The frame rendering is asked to reach.
std::uint64_t wanted = 0;
// The music's place: where the device plays, or where a seek is to play from; kept stays
// within kBehindSeconds of it. While a run is computed up to a place not known yet (a later
// start, the next scene) it follows the run.
std::uint64_t place = 0;
bool placeFollowsRun = true;
// Set when the place lies before what is kept: the source is put back at its start and the
// music rendered again from there (what lies behind the place is dropped as it comes).
bool rewinding = false;
std::size_t chunkFrames = 0, bytesPerFrame = 0;
// Frames of one second of music.
std::uint64_t second = 0;
RenderSource from = nullptr;
RenderRewind rewindSource = nullptr;
std::thread renderer;
std::mutex lock;
std::condition_variable changed;
bool stopping = false;  // under `lock`
// True in a copy of the process made by fork (the player's look-ahead): the render thread did
// not come along, and the lock and the condition may stand as the thread left them.
bool threadLeftBehind = false;

// Drops the chunks that lie wholly more than kBehindSeconds behind the place.
void DropBehind() {
  if (kKeepAll) return;
  const std::uint64_t keepFrom = place > second * kBehindSeconds ? place - second * kBehindSeconds : 0;
  while (!kept.empty() && low + chunkFrames <= keepFrom) {
    spare.push_back(std::move(kept.front()));
    kept.pop_front();
    low += chunkFrames;
  }
}

// The music is to play from `frame` on; behind what is kept, it is rendered again from the start.
void MovePlace(std::uint64_t frame) {
  place = frame;
  if (frame < low && !rewinding) {
    rewinding = true;
    wanted = frame + second * kAheadSeconds;
  }
}

// One step of the rendering, with `hold` locked: the rewind when one is due, else the next
// chunk. The source is called with the lock let go.
void RenderStep(std::unique_lock<std::mutex>& hold) {
  if (rewinding) {
    rewinding = false;
    for (Chunk& chunk : kept) spare.push_back(std::move(chunk));
    kept.clear();
    low = 0;
    rendered = 0;
    hold.unlock();
    rewindSource();
    hold.lock();
    return;
  }
  DropBehind();
  Chunk chunk;
  if (spare.empty()) {
    chunk = std::make_unique<std::uint8_t[]>(chunkFrames * bytesPerFrame);
  } else {
    chunk = std::move(spare.back());
    spare.pop_back();
  }
  hold.unlock();
  from(chunk.get(), chunkFrames);
  hold.lock();
  // A rewind asked for meanwhile makes this chunk the old music's.
  if (rewinding || stopping) {
    spare.push_back(std::move(chunk));
    return;
  }
  kept.push_back(std::move(chunk));
  rendered += chunkFrames;
  DropBehind();
}

// Asks the thread to render up to `upto`, with `hold` locked.
void AskFor(std::uint64_t upto) { wanted = std::max(wanted, upto); }

// The render thread's loop; a build without threads never starts it.
[[maybe_unused]] void Render() {
  std::unique_lock<std::mutex> hold(lock);
  for (;;) {
    changed.wait(hold, [] { return stopping || rewinding || rendered.load() < wanted; });
    if (stopping) return;
    RenderStep(hold);
    changed.notify_all();
  }
}

// True when the rendering has been started in this process.
bool Started() { return from && !threadLeftBehind && (!kRenderThread || renderer.joinable()); }
}  // namespace

void StartRenderAhead(RenderSource source, RenderRewind rewind, std::size_t frameBytes, unsigned rate) {
  StopRenderAhead();
  from = source;
  rewindSource = rewind;
  bytesPerFrame = frameBytes;
  chunkFrames = static_cast<std::size_t>(rate) * kChunkSeconds;
  second = rate;
  rendered = 0;
  low = 0;
  place = 0;
  placeFollowsRun = true;
  rewinding = false;
  stopping = false;
  wanted = second * kAheadSeconds;
  if constexpr (kRenderThread) {
    static const bool watchForks = pthread_atfork(nullptr, nullptr, [] { threadLeftBehind = true; }) == 0;
    (void)watchForks;
    renderer = std::thread(Render);
  }
}

void StopRenderAhead() {
  if (renderer.joinable()) {
    {
      std::lock_guard<std::mutex> hold(lock);
      stopping = true;
    }
    changed.notify_all();
    renderer.join();
  }
  kept.clear();
  spare.clear();
  spare.shrink_to_fit();
  low = 0;
  rendered = 0;
  from = nullptr;
}

void RenderUpTo(std::uint64_t frame) {
  if (!Started()) return;
  std::unique_lock<std::mutex> hold(lock);
  placeFollowsRun = false;
  MovePlace(frame);
  AskFor(frame + second * kAheadSeconds);
  if constexpr (!kRenderThread) {
    while (rewinding || rendered.load() <= frame) RenderStep(hold);
    return;
  }
  changed.notify_all();
  changed.wait(hold, [frame] { return stopping || (!rewinding && rendered.load() > frame); });
}

void RenderForSeek(std::int64_t frame) {
  if (!Started()) return;
  {
    std::lock_guard<std::mutex> hold(lock);
    placeFollowsRun = frame < 0;
    if (frame < 0) return;
    const auto at = static_cast<std::uint64_t>(frame);
    MovePlace(at);
    AskFor(at + second * kAheadSeconds);
  }
  changed.notify_all();
}

void RenderAheadOf(std::uint64_t frame) {
  if (!kRenderThread || !Started()) return;
  // Nothing when the lock is busy: the next event asks again.
  if (!lock.try_lock()) return;
  if (placeFollowsRun) MovePlace(frame);
  const bool more = rendered.load() < frame + second * kRefillSeconds;
  if (more) AskFor(frame + second * kAheadSeconds);
  lock.unlock();
  if (more) changed.notify_all();
}

void CopyRendered(std::uint64_t frame, std::uint8_t* out, std::size_t frames, int bits, int gain) {
  const std::uint8_t silence = bits == 8 ? 128 : 0;
  if (!Started()) {
    std::memset(out, silence, frames * bytesPerFrame);
    return;
  }
  const std::uint64_t end = frame + frames;
  bool more = false;
  {
    std::unique_lock<std::mutex> hold(lock);
    if (!placeFollowsRun) place = end;
    if constexpr (!kRenderThread) {
      while (rewinding || rendered.load() < end) RenderStep(hold);
    }
    const std::uint64_t have = rendered.load();
    for (std::size_t done = 0; done < frames;) {
      const std::uint64_t at = frame + done;
      const std::size_t inChunk = static_cast<std::size_t>(at % chunkFrames);
      const std::size_t n = std::min(frames - done, chunkFrames - inChunk);
      std::uint8_t* to = out + done * bytesPerFrame;
      if (at >= low && at + n <= have && !rewinding) {
        std::memcpy(to, kept[static_cast<std::size_t>((at - low) / chunkFrames)].get() + inChunk * bytesPerFrame,
                    n * bytesPerFrame);
      } else {
        std::memset(to, silence, n * bytesPerFrame);
      }
      done += n;
    }
    // Keep rendering ahead of the device as it plays.
    more = kRenderThread && have < end + second * kRefillSeconds;
    if (more) AskFor(end + second * kAheadSeconds);
  }
  if (more) changed.notify_all();
  if (gain >= 100) return;
  const std::size_t bytes = frames * bytesPerFrame;
  if (bits == 8) {
    for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(128 + (out[i] - 128) * gain / 100);
  } else {
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
      std::int16_t s;
      std::memcpy(&s, out + i, 2);
      s = static_cast<std::int16_t>(s * gain / 100);
      std::memcpy(out + i, &s, 2);
    }
  }
}

std::uint64_t RenderedFramesHeld() {
  if (threadLeftBehind) return 0;
  std::lock_guard<std::mutex> hold(lock);
  return (kept.size() + spare.size()) * chunkFrames;
}
