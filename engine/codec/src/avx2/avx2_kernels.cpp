// The AVX2 kernels' table, where the CPU has what they need.
#include "avx2/avx2.h"

namespace trelvane::detail {

#if TRELVANE_X86_64_KERNELS

const Kernels* Avx2Kernels() {
  static constexpr Kernels kAvx2 = {"avx2",           avx2::Recode,     avx2::Encode,    avx2::Decode,
                                    avx2::DropNul,    avx2::ScanDetect, avx2::CheckUtf8, avx2::WholeDecode,
                                    avx2::WholeBytes, avx2::DropCr,     avx2::AddCr,     avx2::HighPairs};
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi2") || !__builtin_cpu_supports("popcnt"))
    return nullptr;
  return &kAvx2;
}

#else

const Kernels* Avx2Kernels() { return nullptr; }

#endif

}  // namespace trelvane::detail
