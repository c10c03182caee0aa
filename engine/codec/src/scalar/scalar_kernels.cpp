#include "scalar/scalar_loops.h"

namespace trelvane::detail {

const Kernels& PortableKernels() {
  static constexpr Kernels kPortable = {"portable", scalar::Recode, scalar::Encode, scalar::Decode,
                                        scalar::DropNul, scalar::ScanDetect,
                                        scalar::CheckUtf8, nullptr, nullptr};
  return kPortable;
}

}  // namespace trelvane::detail
