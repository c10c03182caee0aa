#include "trelvane/utf8_check.h"

#include <algorithm>

#include "kernels.h"
#include "scalar_loops.h"

namespace trelvane {
namespace {

// How many of the last bytes of [0, n) begin a sequence that runs past the end.
std::size_t CutAtEnd(const std::uint8_t* in, std::size_t n) {
  for (std::size_t k = std::min<std::size_t>(n, 3); k > 0; --k) {
    const std::uint8_t b = in[n - k];
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (length > k) return k;
  }
  return 0;
}

}  // namespace

// The whole characters of a chunk go to the kernel at once; only a sequence
// that a chunk's end cuts in two goes byte by byte, through Step.
void Utf8Check::Feed(std::span<const std::uint8_t> chunk) {
  const std::uint8_t* in = chunk.data();
  const std::size_t n = chunk.size();
  std::size_t i = 0;
  for (; i < n && need_ > 0 && valid_; ++i) Step(in[i]);
  if (!valid_ || i == n) return;
  const std::size_t end = n - CutAtEnd(in + i, n - i);
  bool non_ascii = false;
  if (!detail::ActiveKernels().check_utf8(in + i, end - i, &non_ascii)) valid_ = false;
  non_ascii_ = non_ascii_ || non_ascii;
  for (i = end; i < n && valid_; ++i) Step(in[i]);
}

void Utf8Check::Step(std::uint8_t b) {
  if (need_ > 0) {
    if (b < lower_ || b > upper_) valid_ = false;
    --need_;
    lower_ = 0x80;
    upper_ = 0xBF;
    return;
  }
  if (b < 0x80) return;
  non_ascii_ = true;
  const detail::scalar::Utf8Lead lead = detail::scalar::kUtf8Leads[b];
  if (lead.length == 0) {
    valid_ = false;
    return;
  }
  need_ = lead.length - 1u;
  lower_ = lead.low;
  upper_ = lead.high;
}

}  // namespace trelvane
