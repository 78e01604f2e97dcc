// SPDX-License-Identifier: MIT
#pragma once
// The segment pool: up to 20 working buffers at a time, carved from a modelled heap so that the
// free total and the largest free block are real numbers.
#include <cstdint>

#include "machine/block.hpp"

// Comfortably above the largest set of buffers any scene holds at once (about 300 KB).
inline constexpr std::uint32_t kHeapCapacity = 524288;
inline constexpr int kPoolSlots = 20;

std::uint16_t GetSeg(std::uint16_t size);
void FreeSeg(std::uint16_t handle);
// Resolves a handle (a pool buffer or the screen, possibly offset) to its block.
SegView Seg(std::uint16_t handle);

// Writes bytes div 4 units of the 16-bit value twice (low, high, low, high) from offset 0; the
// last bytes mod 4 bytes of the range are not written.
void FillSeg(std::uint16_t handle, std::uint16_t bytes, std::uint16_t value);
// Copies units4 four-byte units from offset 0 of source to offset 0 of destination, in
// ascending order.
void CopySeg(std::uint16_t source, std::uint16_t destination, std::uint16_t units4);
void ReverseBlock(std::uint16_t handle, std::uint16_t n);

// The release checks of the test and sanitizer builds (DEMO_POOL_CHECKS): from
// PoolSceneStarts to PoolSceneEnds a buffer given back while one taken after it is still held,
// and any buffer still held when the scene returns, end the run at once with a line naming the
// scene on standard error. Other builds take the release wherever it falls, as FreeSeg says.
void PoolSceneStarts(int number, const char* name);
void PoolSceneEnds();

// Gives back every buffer taken after the first `kept`, the last taken first: what a scene held
// when a seek unwound it part-way through.
void GiveBackSegsAbove(int kept);

// Inspection, for tests and the shut-down check.
int PoolCount();
std::uint32_t HeapFreeTotal();
std::uint32_t HeapLargestFree();
// Drops every live buffer; only tests use it, to start from an empty pool.
void ResetPoolForTest();

// The byte-by-byte forms of the pool's fill and copy, kept beside the fast forms as their
// reference.

void FillSegPlain(std::uint16_t handle, std::uint16_t bytes, std::uint16_t value);
void CopySegPlain(std::uint16_t source, std::uint16_t destination, std::uint16_t units4);
