#include "machine/render_ahead.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <vector>

namespace {
// A build without threads (the browser page's) renders on the caller's thread, when asked.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kRenderThread = false;
#else
constexpr bool kRenderThread = true;
#endif
// One second of music per chunk; at most two hours are kept (the run is a few minutes).
constexpr std::size_t kChunkSeconds = 1;
constexpr std::size_t kMaxChunks = 7200;
// How far ahead of what was asked for the thread renders on its own.
constexpr std::uint64_t kAheadSeconds = 30;

// The rendering: the chunks, the frames rendered so far (whole chunks; published after the
// chunk is written) and the frame rendering is asked to reach. The device's thread reads the
// chunks below `rendered`; the render thread writes only above it.
std::vector<std::unique_ptr<std::uint8_t[]>> chunks;
std::atomic<std::uint64_t> rendered{0};
std::uint64_t wanted = 0;  // under `lock`
std::size_t chunkFrames = 0, bytesPerFrame = 0;
// Frames of one second of music.
std::uint64_t second = 0;
RenderSource from = nullptr;
std::thread renderer;
std::mutex lock;
std::condition_variable changed;
bool stopping = false;  // under `lock`
// True in a copy of the process made by fork (the player's look-ahead): the render thread did
// not come along, and the lock and the condition may stand as the thread left them.
bool threadLeftBehind = false;

// Renders the next chunk (at most kMaxChunks in all); false when none is left to render. Only a
// build without the render thread calls it.
[[maybe_unused]] bool RenderChunk() {
  const std::size_t index = static_cast<std::size_t>(rendered.load() / chunkFrames);
  if (index >= kMaxChunks || !from) return false;
  chunks[index] = std::make_unique<std::uint8_t[]>(chunkFrames * bytesPerFrame);
  from(chunks[index].get(), chunkFrames);
  rendered += chunkFrames;
  return true;
}

// Asks the thread to render up to `upto`, without waiting; nothing when the lock is busy (the
// next call asks again).
void AskFor(std::uint64_t upto) {
  if (threadLeftBehind || !lock.try_lock()) return;
  wanted = std::max(wanted, upto);
  lock.unlock();
  changed.notify_one();
}

// The thread is asked for more once fewer than this many seconds are rendered ahead.
constexpr std::uint64_t kRefillSeconds = 10;

// The render thread's loop; a build without threads never starts it.
[[maybe_unused]] void Render() {
  std::unique_lock<std::mutex> hold(lock);
  for (;;) {
    changed.wait(hold, [] { return stopping || rendered.load() < wanted; });
    if (stopping) return;
    const std::size_t index = static_cast<std::size_t>(rendered.load() / chunkFrames);
    if (index >= kMaxChunks) {
      wanted = 0;
      continue;
    }
    hold.unlock();
    chunks[index] = std::make_unique<std::uint8_t[]>(chunkFrames * bytesPerFrame);
    from(chunks[index].get(), chunkFrames);
    hold.lock();
    rendered += chunkFrames;
    changed.notify_all();
  }
}
}  // namespace

void StartRenderAhead(RenderSource source, std::size_t frameBytes, unsigned rate) {
  StopRenderAhead();
  from = source;
  bytesPerFrame = frameBytes;
  chunkFrames = static_cast<std::size_t>(rate) * kChunkSeconds;
  second = rate;
  chunks.clear();
  chunks.resize(kMaxChunks);
  rendered = 0;
  stopping = false;
  wanted = static_cast<std::uint64_t>(rate) * kAheadSeconds;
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
  chunks.clear();
  rendered = 0;
}

void RenderUpTo(std::uint64_t frame) {
  if constexpr (!kRenderThread) {
    while (rendered.load() <= frame && RenderChunk()) {
    }
    return;
  }
  if (!renderer.joinable()) return;
  std::unique_lock<std::mutex> hold(lock);
  wanted = std::max(wanted, frame + second * kAheadSeconds);
  changed.notify_all();
  changed.wait(hold, [frame] { return stopping || rendered.load() > frame || wanted == 0; });
}

void RenderAheadOf(std::uint64_t frame) {
  if (!kRenderThread || !renderer.joinable()) return;
  if (rendered.load() < frame + second * kRefillSeconds) AskFor(frame + second * kAheadSeconds);
}

void CopyRendered(std::uint64_t frame, std::uint8_t* out, std::size_t frames, int bits, int gain) {
  if constexpr (!kRenderThread) {
    while (rendered.load() < frame + frames && RenderChunk()) {
    }
  }
  const std::uint64_t have = rendered.load();
  const std::uint8_t silence = bits == 8 ? 128 : 0;
  for (std::size_t done = 0; done < frames;) {
    const std::uint64_t at = frame + done;
    const std::size_t inChunk = static_cast<std::size_t>(at % chunkFrames);
    const std::size_t n = std::min(frames - done, chunkFrames - inChunk);
    std::uint8_t* to = out + done * bytesPerFrame;
    if (at + n <= have) {
      std::memcpy(to, chunks[static_cast<std::size_t>(at / chunkFrames)].get() + inChunk * bytesPerFrame,
                  n * bytesPerFrame);
    } else {
      std::memset(to, silence, n * bytesPerFrame);
    }
    done += n;
  }
  // Keep rendering ahead of the device as it plays.
  if (kRenderThread && have < frame + frames + second * kRefillSeconds)
    AskFor(frame + frames + second * kAheadSeconds);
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
