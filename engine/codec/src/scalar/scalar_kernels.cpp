// The portable kernels' table: the plain loops, one header per operation.
#include "scalar/check_utf8.h"
#include "scalar/decode.h"
#include "scalar/drop_nul.h"
#include "scalar/encode.h"
#include "scalar/high_pairs.h"
#include "scalar/recode.h"
#include "scalar/scan_detect.h"

namespace trelvane::detail {

const Kernels& PortableKernels() {
  static constexpr Kernels kPortable = {
      "portable",        scalar::Recode, scalar::Encode, scalar::Decode, scalar::DropNul, scalar::ScanDetect,
      scalar::CheckUtf8, nullptr,        nullptr,        nullptr,        nullptr,         scalar::HighPairs};
  return kPortable;
}

}  // namespace trelvane::detail
