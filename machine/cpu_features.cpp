// SPDX-License-Identifier: MIT
#include "machine/cpu_features.hpp"

#if DEMO_X86_DISPATCH
// Each processor feature is asked once, on first use (after the feature detection has run).

bool& Avx2TurnedOff() {
  // Set by tests and benchmarks only.
  static bool off = false;
  return off;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && !Avx2TurnedOff();
}

bool& Avx512VbmiTurnedOff() {
  // Set by tests and benchmarks only.
  static bool off = false;
  return off;
}

bool HasAvx512Vbmi() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi");
  return has && !Avx512VbmiTurnedOff() && HasAvx2();
}

bool HasWidePclmul() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1") &&
                          __builtin_cpu_supports("vpclmulqdq");
  return has && HasAvx2();
}
#endif
