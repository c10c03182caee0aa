#include "trelvane/utf8_check.h"

#include "kernels.h"
#include "scalar/check_utf8.h"
#include "trelvane/utf8_sequence.h"

namespace trelvane {
// The whole characters of a chunk go to the kernel at once; only a sequence
// that a chunk's end cuts in two goes byte by byte, through Step.
void Utf8Check::Feed(std::span<const std::uint8_t> chunk) {
  const std::uint8_t* in = chunk.data();
  const std::size_t n = chunk.size();
  std::size_t i = 0;
  for (; i < n && need_ > 0 && valid_; ++i) Step(in[i]);
  if (!valid_ || i == n) return;
  const std::size_t end = i + Utf8CutBefore(in + i, n - i);
  bool non_ascii = false;
  if (!detail::ActiveKernels().check_utf8(in + i, end - i, &non_ascii)) valid_ = false;
  non_ascii_ = non_ascii_ || non_ascii;
  for (i = end; i < n && valid_; ++i) Step(in[i]);
}

void Utf8Check::Step(std::uint8_t b) {
  if (need_ > 0) {
    if (b < lower_ || b > upper_) valid_ = false;
    if (--need_ == 0) non_ascii_ = true;  // a whole character beyond ASCII
    lower_ = 0x80;
    upper_ = 0xBF;
    return;
  }
  if (b < 0x80) return;
  const Utf8Lead lead = kUtf8Leads[b];
  if (lead.length == 0) {
    valid_ = false;
    return;
  }
  need_ = lead.length - 1u;
  lower_ = lead.low;
  upper_ = lead.high;
}

}  // namespace trelvane
