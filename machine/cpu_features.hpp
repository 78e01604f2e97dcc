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

// Carry-less multiplication of 64-bit halves in 32-byte lanes, with AVX2.
inline bool HasWidePclmul() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1") &&
                          __builtin_cpu_supports("vpclmulqdq");
  return has && HasAvx2();
}
#endif
