// SPDX-License-Identifier: MIT
#pragma once
// One kernel body compiled three times on x86-64, for any x86-64 (16-byte lanes), for processors
// with AVX2 (32-byte lanes) and for those with AVX-512 VBMI (64-byte lanes), the widest form
// the processor has chosen when the program runs; elsewhere compiled once. The body is a
// function marked [[gnu::always_inline]] whose loops the compiler vectorizes for the instruction
// set of the form it lands in; so are the [[gnu::always_inline]] functions it calls. A lambda's
// body is a function of its own, compiled for the baseline: the loops stay out of lambdas.
#include "machine/cpu_features.hpp"

template <auto Body, typename... Args>
void BaselineForm(Args... args) {
  Body(args...);
}

#if DEMO_X86_DISPATCH
template <auto Body, typename... Args>
[[gnu::target("avx2")]] void Avx2Form(Args... args) {
  Body(args...);
}

template <auto Body, typename... Args>
[[DEMO_VBMI_TARGET]] void Avx512Form(Args... args) {
  Body(args...);
}
#endif

template <auto Body, typename... Args>
void WidestForm(Args... args) {
#if DEMO_X86_DISPATCH
  if (HasAvx512Vbmi()) return Avx512Form<Body>(args...);
  if (HasAvx2()) return Avx2Form<Body>(args...);
#endif
  BaselineForm<Body>(args...);
}
