// SPDX-License-Identifier: MIT
#include "machine/render_ahead.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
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
constexpr std::uint64_t kAheadSeconds = 15;
constexpr std::uint64_t kRefillSeconds = 10;
// How much is kept behind the music's place: a step back of a frame or of five seconds plays
// from memory. A build without threads cannot render the music again beside the run computed up
// to a seek's target, so it keeps all it rendered: a seek back plays at once there too.
constexpr std::uint64_t kBehindSeconds = 10;
constexpr bool kKeepAll = !kRenderThread;

// The places marked (scene starts, where a seek back lands with the run's state at hand): the
// music from each is kept a few seconds more beside the stretch around the place, so that a seek
// back to one plays at once while the rest is rendered again from the start. The newest marks.
constexpr std::size_t kMaxMarks = 8;
constexpr std::uint64_t kMarkChunks = 2;

using Chunk = std::unique_ptr<std::uint8_t[]>;

// The rendering, all under `lock` but for `rendered`'s reads. The chunks kept run from frame
// `low` up to `rendered`, the frames the source has given since its start (whole chunks); the
// buffers of chunks dropped wait in `spare` for the next ones, so that what is held never
// grows past the longest stretch kept at once.
std::deque<Chunk> kept;
std::vector<Chunk> spare;
// The marks (frames), oldest first, and the chunks kept for them, by index from the start.
std::deque<std::uint64_t> marks;
std::map<std::uint64_t, Chunk> marked;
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

bool Marked(std::uint64_t index) {
  for (const std::uint64_t frame : marks)
    if (index >= frame / chunkFrames && index < frame / chunkFrames + kMarkChunks) return true;
  return false;
}

// Chunk `index`, no longer in the stretch kept: kept for a mark that covers it, or a spare.
void Release(std::uint64_t index, Chunk chunk) {
  if (Marked(index) && marked.count(index) == 0) {
    marked.emplace(index, std::move(chunk));
  } else {
    spare.push_back(std::move(chunk));
  }
}

// Chunk `index` if it is held, else null.
const std::uint8_t* ChunkAt(std::uint64_t index) {
  if (!rewinding && index >= low / chunkFrames && index < rendered.load() / chunkFrames)
    return kept[static_cast<std::size_t>(index - low / chunkFrames)].get();
  const auto it = marked.find(index);
  return it == marked.end() ? nullptr : it->second.get();
}

// Drops the chunks that lie wholly more than kBehindSeconds behind the place.
void DropBehind() {
  if (kKeepAll) return;
  const std::uint64_t keepFrom =
      place > second * kBehindSeconds ? place - second * kBehindSeconds : 0;
  while (!kept.empty() && low + chunkFrames <= keepFrom) {
    Release(low / chunkFrames, std::move(kept.front()));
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
    for (std::size_t i = 0; i < kept.size(); ++i)
      Release(low / chunkFrames + i, std::move(kept[i]));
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

void StartRenderAhead(RenderSource source, RenderRewind rewind, std::size_t frameBytes,
                      unsigned rate) {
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
    static const bool watchForks =
        pthread_atfork(nullptr, nullptr, [] { threadLeftBehind = true; }) == 0;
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
  marks.clear();
  marked.clear();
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
  // A marked place plays at once from what is kept for it, while the rest is rendered.
  changed.wait(hold, [frame] { return stopping || ChunkAt(frame / chunkFrames) != nullptr; });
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
      if (const std::uint8_t* chunk = ChunkAt(at / chunkFrames)) {
        std::memcpy(to, chunk + inChunk * bytesPerFrame, n * bytesPerFrame);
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
    for (std::size_t i = 0; i < bytes; ++i)
      out[i] = static_cast<std::uint8_t>(128 + (out[i] - 128) * gain / 100);
  } else {
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
      std::int16_t s;
      std::memcpy(&s, out + i, 2);
      s = static_cast<std::int16_t>(s * gain / 100);
      std::memcpy(out + i, &s, 2);
    }
  }
}

void MarkRendered(std::uint64_t frame) {
  if (kKeepAll || !Started()) return;
  std::lock_guard<std::mutex> hold(lock);
  // The first chunks come at once after a rewind anyway.
  if (frame / chunkFrames < kMarkChunks) return;
  for (const std::uint64_t m : marks)
    if (m == frame) return;
  marks.push_back(frame);
  if (marks.size() <= kMaxMarks) return;
  marks.pop_front();
  for (auto it = marked.begin(); it != marked.end();) {
    if (Marked(it->first)) {
      ++it;
    } else {
      spare.push_back(std::move(it->second));
      it = marked.erase(it);
    }
  }
}

std::uint64_t RenderedFramesHeld() {
  if (threadLeftBehind) return 0;
  std::lock_guard<std::mutex> hold(lock);
  return (kept.size() + spare.size() + marked.size()) * chunkFrames;
}
