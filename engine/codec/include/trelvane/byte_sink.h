// Where a converter's bytes go.
#pragma once

#include <cstdint>
#include <span>

namespace trelvane {

/// Where converted bytes go, a block at a time. Write takes all bytes or
/// returns false; after a false the conversion stops.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  [[nodiscard]] virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  /// The same for bytes the writer no longer needs: the sink may change
  /// them in place on their way through.
  [[nodiscard]] virtual bool WriteEditable(std::span<std::uint8_t> bytes) { return Write(bytes); }
};

}  // namespace trelvane
