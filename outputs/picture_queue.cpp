// SPDX-License-Identifier: MIT
#include "outputs/picture_queue.hpp"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "machine/display.hpp"
#include "outputs/png_file.hpp"

namespace {
// One picture on its way: the frame copied in by the queuing thread, its PNG encoded by a worker.
struct Slot {
  std::uint8_t screen[kScreenWidth * kScreenHeight];
  std::uint8_t palette[768];
  std::string path;
  std::vector<std::uint8_t> png;
  std::vector<std::uint8_t> beside;  // handed to `after` once the picture is written
  AfterPicture after = nullptr;
  bool queued = false;   // holds a picture not written yet
  bool encoded = false;  // its PNG is ready (or failed: `png` empty and `ok` false)
  bool ok = false;
};

// The queue's state, made at the first picture: the slots form a ring taken in queue order;
// `nextQueued` and `nextWritten` are counted by the queuing thread, `nextEncoded` by the workers,
// all under `lock`. The workers live until the process ends (they only ever wait for work).
struct Queue {
  std::vector<Slot> slots;
  std::uint64_t nextQueued = 0, nextEncoded = 0, nextWritten = 0;
  unsigned workers = 0;  // threads started; with none (a build without threads) the queuing
                         // thread encodes each picture itself when it writes it
  std::mutex lock;
  std::condition_variable work, done;
};
Queue* queue = nullptr;  // the queue, once made; never freed, since its workers never end

void Work() {
  std::unique_lock<std::mutex> hold(queue->lock);
  for (;;) {
    queue->work.wait(hold, [] { return queue->nextEncoded < queue->nextQueued; });
    Slot& s = queue->slots[queue->nextEncoded++ % queue->slots.size()];
    hold.unlock();
    const bool ok = EncodeIndexedPng(s.png, s.screen, s.palette);
    hold.lock();
    s.ok = ok;
    s.encoded = true;
    queue->done.notify_all();
  }
}

// A WebAssembly build without threads can start none, and cannot catch the failure to start one
// either (it ends the program): its queuing thread encodes every picture itself.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kBuildHasThreads = false;
#else
constexpr bool kBuildHasThreads = true;
#endif

void Make() {
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  queue = new Queue;
  queue->slots = std::vector<Slot>(2 * std::size_t{workers});
  for (unsigned i = 0; kBuildHasThreads && i < workers; ++i) {
    try {
      std::thread(Work).detach();
      ++queue->workers;
    } catch (const std::system_error&) {
      break;
    }
  }
}

// Writes the oldest queued picture once it is encoded; false (and `png` says why) when it cannot.
bool WriteOldest(OutputFile& png) {
  Slot& s = queue->slots[queue->nextWritten % queue->slots.size()];
  if (queue->workers == 0) {
    s.ok = EncodeIndexedPng(s.png, s.screen, s.palette);
    s.encoded = true;
  }
  {
    std::unique_lock<std::mutex> hold(queue->lock);
    queue->done.wait(hold, [&] { return s.encoded; });
  }
  if (!s.ok) {
    png = OutputFile{};
    png.path = s.path;
    png.error = ENOMEM;
    return false;
  }
  if (!WriteEncodedPng(png, s.path, s.png)) return false;
  {
    std::lock_guard<std::mutex> hold(queue->lock);
    s.queued = s.encoded = false;
    ++queue->nextWritten;
  }
  if (s.after) s.after(s.beside);
  return true;
}
}  // namespace

void QueuePicture(const std::string& path, const std::uint8_t* screen, const std::uint8_t* palette6,
                  const std::vector<std::uint8_t>& beside, AfterPicture after) {
  if (!queue) Make();
  Slot& s = queue->slots[queue->nextQueued % queue->slots.size()];
  OutputFile png;
  if (s.queued && !WriteOldest(png)) EndOnPngFailure(png, "frame");
  std::memcpy(s.screen, screen, sizeof s.screen);
  std::memcpy(s.palette, palette6, sizeof s.palette);
  s.path = path;
  s.beside.assign(beside.begin(), beside.end());
  s.after = after;
  std::lock_guard<std::mutex> hold(queue->lock);
  s.queued = true;
  ++queue->nextQueued;
  queue->work.notify_one();
}

bool WriteQueuedPictures(OutputFile& failed) {
  while (queue && queue->nextWritten < queue->nextQueued)
    if (!WriteOldest(failed)) return false;
  return true;
}
