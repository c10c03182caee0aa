// The converters' output block: it grows with need, so that small inputs
// stay cheap, up to a limit past which it is flushed instead.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace trelvane::detail {

/// Room for `needed` more bytes after the `used` ones of `buffer`: flushes
/// first (which empties it) when the limit would be passed, then grows it.
/// Returns where the new bytes go.
template <typename Flush>
std::uint8_t* ReserveOutput(std::unique_ptr<std::uint8_t[]>& buffer, std::size_t& capacity,
                            std::size_t& used, std::size_t needed, std::size_t limit,
                            Flush&& flush) {
  std::size_t total = used + needed;
  if (total > limit) {
    flush();
    total = needed;
  }
  if (total > capacity) {
    const std::size_t grown_capacity = std::min(limit, std::max(total, 2 * capacity));
    auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(grown_capacity);
    if (used > 0) std::memcpy(grown.get(), buffer.get(), used);
    buffer = std::move(grown);
    capacity = grown_capacity;
  }
  return buffer.get() + used;
}

}  // namespace trelvane::detail
