// SPDX-License-Identifier: MIT
#pragma once
// What the processor offers beyond the baseline the program is built for. Kernels with a wider
// form compile it for that feature alone and choose it at run time.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DEMO_X86_DISPATCH 1
#else
#define DEMO_X86_DISPATCH 0
#endif

#if DEMO_X86_DISPATCH
// Set by tests and benchmarks only, to run the baseline forms on a machine that has wider ones.
bool& Avx2TurnedOff();
bool HasAvx2();

// Set by tests and benchmarks only, to run the AVX2 forms on a machine that has AVX-512 VBMI.
bool& Avx512VbmiTurnedOff();
// Byte permutes across whole 64-byte registers (AVX-512 VBMI, with BW), beside AVX2: off
// whenever the AVX2 forms are.
bool HasAvx512Vbmi();
// What a form chosen by HasAvx512Vbmi() is compiled for: GCC keeps its own vectorized loops to
// 32-byte lanes unless told to use the whole registers.
#if defined(__clang__)
#define DEMO_VBMI_TARGET gnu::target("avx512f,avx512bw,avx512vbmi")
#else
#define DEMO_VBMI_TARGET gnu::target("avx512f,avx512bw,avx512vbmi,prefer-vector-width=512")
#endif

// Carry-less multiplication of 64-bit halves in 32-byte lanes, with AVX2.
bool HasWidePclmul();
#endif
