// SPDX-License-Identifier: MIT
#include "services/segment_pool.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "machine/block_runs.hpp"
#include "machine/display.hpp"
#include "services/fatal_error.hpp"
#include "base/program_name.hpp"

namespace {
// First segment of the modelled heap; handles are the segment at which a block starts.
constexpr std::uint16_t kHeapSegment = 0x1000;

struct FreeBlock {
  std::uint32_t addr, size;
};

struct Slot {
  std::uint32_t addr = 0;
  std::uint16_t size = 0;  // as requested; released again with the same size
  std::uint16_t handle = 0;
  std::unique_ptr<Block> mem;
};

// The modelled heap's free blocks in address order; changed by GetSeg and FreeSeg only.
std::vector<FreeBlock>& FreeList() {
  static std::vector<FreeBlock> list{{0, kHeapCapacity}};
  return list;
}
// The pool table: the live buffers are slots 0 to count - 1; written by GetSeg and FreeSeg.
Slot slots[kPoolSlots];
int count = 0;

std::uint32_t Rounded(std::uint32_t size) { return (size + 7u) & ~7u; }

std::uint32_t Reserve(std::uint32_t size) {
  auto& list = FreeList();
  const std::uint32_t need = Rounded(size);
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->size < need) continue;
    const std::uint32_t addr = it->addr;
    it->addr += need;
    it->size -= need;
    if (it->size == 0) list.erase(it);
    return addr;
  }
  return kHeapCapacity;  // callers check the largest block first
}

void Release(std::uint32_t addr, std::uint32_t size) {
  auto& list = FreeList();
  const std::uint32_t len = Rounded(size);
  auto it = list.begin();
  while (it != list.end() && it->addr < addr) ++it;
  it = list.insert(it, FreeBlock{addr, len});
  // Merge with the following and the preceding free block.
  if (it + 1 != list.end() && it->addr + it->size == (it + 1)->addr) {
    it->size += (it + 1)->size;
    list.erase(it + 1);
  }
  if (it != list.begin() && (it - 1)->addr + (it - 1)->size == it->addr) {
    (it - 1)->size += it->size;
    list.erase(it);
  }
}

// A plain vector copy of a run. The library's copy takes a string-move path for buffers of this
// size that is many times slower when source and destination lie at nearly the same place
// within a page, as two pool buffers or a buffer and the screen often do.
void CopyRun(const std::uint8_t* from, std::uint8_t* to, unsigned len) {
  unsigned i = 0;
#if defined(__SSE2__)
  for (; i + 64 <= len; i += 64) {
    const auto* f = reinterpret_cast<const __m128i*>(from + i);
    auto* t = reinterpret_cast<__m128i*>(to + i);
    const __m128i a = _mm_loadu_si128(f), b = _mm_loadu_si128(f + 1), c = _mm_loadu_si128(f + 2),
                  e = _mm_loadu_si128(f + 3);
    _mm_storeu_si128(t, a);
    _mm_storeu_si128(t + 1, b);
    _mm_storeu_si128(t + 2, c);
    _mm_storeu_si128(t + 3, e);
  }
#endif
  std::memcpy(to + i, from + i, len - i);
}

// Where unknown handles read and write: never shown, never part of another buffer.
Block& Scratch() {
  static Block scratch{};
  return scratch;
}
}  // namespace

std::uint32_t HeapFreeTotal() {
  std::uint32_t total = 0;
  for (const auto& b : FreeList()) total += b.size;
  return total;
}

std::uint32_t HeapLargestFree() {
  std::uint32_t largest = 0;
  for (const auto& b : FreeList())
    if (b.size > largest) largest = b.size;
  return largest;
}

int PoolCount() { return count; }

std::uint16_t GetSeg(std::uint16_t size) {
  if (size > HeapLargestFree() || count == kPoolSlots) {
    FatalError("Not enough memory. " + std::to_string(size) + " needed, " +
               std::to_string(HeapFreeTotal()) + " free mem, " + std::to_string(HeapLargestFree()) +
               " biggest block\r\n");
  }
  Slot& s = slots[count];
  s.addr = Reserve(size);
  s.size = size;
  s.handle = static_cast<std::uint16_t>(kHeapSegment + (s.addr >> 4));
  s.mem = std::make_unique<Block>();  // zero-filled
  ++count;
  return s.handle;
}

namespace {
// The scene the release checks name: set by PoolSceneStarts, cleared by PoolSceneEnds; null
// while no scene runs under the driver.
const char* checkedScene = nullptr;
int checkedNumber = 0;

[[maybe_unused]] [[noreturn]] void PoolFault(const std::string& what) {
  std::fprintf(stderr, "%sscene %d (%s) %s\n", MessageLead().c_str(), checkedNumber, checkedScene,
               what.c_str());
  std::fflush(stderr);
  std::abort();
}
}  // namespace

void PoolSceneStarts(int number, const char* name) {
  checkedScene = name;
  checkedNumber = number;
}

void PoolSceneEnds() {
#ifdef DEMO_POOL_CHECKS
  if (checkedScene && count != 0)
    PoolFault("returned holding " + std::to_string(count) + (count == 1 ? " buffer" : " buffers") +
              " of the pool");
#endif
  checkedScene = nullptr;
}

void FreeSeg(std::uint16_t handle) {
  int i = 0;
  while (i < count && slots[i].handle != handle) ++i;
  if (i == count) return;
#ifdef DEMO_POOL_CHECKS
  if (checkedScene && i != count - 1)
    PoolFault("gave back buffer " + std::to_string(i + 1) + " of " + std::to_string(count) +
              " before the ones taken after it");
#endif
  Release(slots[i].addr, slots[i].size);
  slots[i].mem.reset();
  for (int j = i; j + 1 < count; ++j) slots[j] = std::move(slots[j + 1]);
  --count;
}

SegView Seg(std::uint16_t handle) {
  // The display window: Screen + k begins 16 x k bytes into the screen.
  if (handle >= Screen && handle < Screen + 0x1000)
    return SegView{ScreenMemory().data(), static_cast<std::uint16_t>((handle - Screen) << 4)};
  for (int i = 0; i < count; ++i)
    if (slots[i].handle == handle) return SegView{slots[i].mem->data(), 0};
  return SegView{Scratch().data(), 0};
}

void FillSeg(std::uint16_t handle, std::uint16_t bytes, std::uint16_t value) {
  const SegView d = Seg(handle);
  const auto lo = static_cast<std::uint8_t>(value & 0xFF),
             hi = static_cast<std::uint8_t>(value >> 8);
  ForEachRun(
      bytes & ~3u,
      [&](unsigned off, unsigned len) {
        std::uint8_t* to = At(d, off);
        if (lo == hi) return static_cast<void>(std::memset(to, lo, len));
        // Even offsets of the range get the low byte.
        for (unsigned i = 0; i < len; ++i) to[i] = ((off + i) & 1) ? hi : lo;
      },
      d);
}

void CopySeg(std::uint16_t source, std::uint16_t destination, std::uint16_t units4) {
  const SegView s = Seg(source), d = Seg(destination);
  ForEachRun(
      std::uint32_t{units4} * 4u,
      [&](unsigned off, unsigned len) {
        const std::uint8_t* from = At(s, off);
        std::uint8_t* to = At(d, off);
        if (from == to) return;  // a copy onto itself changes nothing
        // Overlapping runs of one block copy byte after byte, in ascending order.
        if (Straddles(from, to, len)) {
          for (unsigned i = 0; i < len; ++i) to[i] = from[i];
          return;
        }
        CopyRun(from, to, len);
      },
      s, d);
}

void FillSegPlain(std::uint16_t handle, std::uint16_t bytes, std::uint16_t value) {
  const SegView d = Seg(handle);
  const std::uint8_t lo = value & 0xFF, hi = value >> 8;
  const unsigned whole = bytes & ~3u;
  for (unsigned i = 0; i < whole; i += 2) {
    d[static_cast<std::uint16_t>(i)] = lo;
    d[static_cast<std::uint16_t>(i + 1)] = hi;
  }
}

void CopySegPlain(std::uint16_t source, std::uint16_t destination, std::uint16_t units4) {
  const SegView s = Seg(source), d = Seg(destination);
  const std::uint32_t bytes = std::uint32_t{units4} * 4u;
  for (std::uint32_t i = 0; i < bytes; ++i)
    d[static_cast<std::uint16_t>(i)] = s[static_cast<std::uint16_t>(i)];
}

void ReverseBlock(std::uint16_t handle, std::uint16_t n) {
  const SegView b = Seg(handle);
  for (unsigned i = 0; i < n / 2u; ++i) {
    const auto a = static_cast<std::uint16_t>(i), z = static_cast<std::uint16_t>(n - 1u - i);
    const std::uint8_t t = b[a];
    b[a] = b[z];
    b[z] = t;
  }
}

void GiveBackSegsAbove(int kept) {
  while (count > kept && count > 0) FreeSeg(slots[count - 1].handle);
}

void ResetPoolForTest() {
  for (int i = 0; i < count; ++i) slots[i].mem.reset();
  count = 0;
  FreeList() = {{0, kHeapCapacity}};
  checkedScene = nullptr;
}
