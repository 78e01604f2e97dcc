// SPDX-License-Identifier: MIT
#include "machine/active_backend.hpp"

#include "machine/headless_backend.hpp"

namespace {
// The backend in use; set by UseBackend.
const Backend* active = &HeadlessBackend();
}  // namespace

const Backend& ActiveBackend() { return *active; }

void UseBackend(const Backend& backend) { active = &backend; }

namespace {
// The frame saver the screenshots output registered; null until it does.
FrameSaver frameSaver = nullptr;
}  // namespace

void SetFrameSaver(FrameSaver saver) { frameSaver = saver; }

FrameSaver RegisteredFrameSaver() { return frameSaver; }
