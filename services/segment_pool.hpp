#pragma once
// The segment pool: up to 20 working buffers at a time, carved from a modelled heap so that the
// free total and the largest free block are real numbers.
#include <cstdint>

#include "services/segment.hpp"

// Comfortably above the largest set of buffers any scene holds at once (about 300 KB).
inline constexpr std::uint32_t kHeapCapacity = 524288;
inline constexpr int kPoolSlots = 20;

std::uint16_t GetSeg(std::uint16_t size);
void FreeSeg(std::uint16_t handle);
// Resolves a handle (a pool buffer or the screen, possibly offset) to its block.
SegView Seg(std::uint16_t handle);

void FillSeg(std::uint16_t handle, std::uint16_t count, std::uint16_t value);
void CopySeg(std::uint16_t source, std::uint16_t destination, std::uint16_t count);
void ReverseBlock(std::uint16_t handle, std::uint16_t n);

// Inspection, for tests and the shut-down check.
int PoolCount();
std::uint32_t HeapFreeTotal();
std::uint32_t HeapLargestFree();
// Drops every live buffer; only tests use it, to start from an empty pool.
void ResetPoolForTest();
