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
inline bool& Avx2TurnedOff() {
  static bool off = false;
  return off;
}

inline bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && !Avx2TurnedOff();
}

// Set by tests and benchmarks only, to run the AVX2 forms on a machine that has AVX-512 VBMI.
inline bool& Avx512VbmiTurnedOff() {
  static bool off = false;
  return off;
}

// Byte permutes across whole 64-byte registers (AVX-512 VBMI, with BW), beside AVX2: off
// whenever the AVX2 forms are.
inline bool HasAvx512Vbmi() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi");
  return has && !Avx512VbmiTurnedOff() && HasAvx2();
}

// Carry-less multiplication of 64-bit halves in 32-byte lanes, with AVX2.
inline bool HasWidePclmul() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1") &&
                          __builtin_cpu_supports("vpclmulqdq");
  return has && HasAvx2();
}
#endif
