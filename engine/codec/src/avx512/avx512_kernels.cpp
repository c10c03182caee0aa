// The AVX-512 kernels' table, where the CPU has what they need. Adding CRs
// is the AVX2 loop (a CPU with these kernels runs AVX2).
#include "avx2/avx2.h"
#include "avx512/avx512.h"

namespace trelvane::detail {

#if TRELVANE_X86_64_KERNELS

const Kernels* Avx512Kernels() {
  static constexpr Kernels kAvx512 = {"avx512",          avx512::Recode,      avx512::Encode,
                                      avx512::Decode,    avx512::DropNul,     avx512::ScanDetect,
                                      avx512::CheckUtf8, avx512::WholeDecode, avx512::WholeBytes,
                                      avx512::DropCr,    avx2::AddCr,         avx512::HighPairs};
  if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512bw") ||
      !__builtin_cpu_supports("avx512vl") || !__builtin_cpu_supports("avx512vbmi") ||
      !__builtin_cpu_supports("avx512vbmi2") || !__builtin_cpu_supports("bmi2") ||
      !__builtin_cpu_supports("popcnt"))
    return nullptr;
  return &kAvx512;
}

#else

const Kernels* Avx512Kernels() { return nullptr; }

#endif

}  // namespace trelvane::detail
