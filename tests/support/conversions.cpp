/*
 * Runs ConvertBuffer into a VectorSink and hands back the collected bytes as a string.
 */
#include "support/conversions.h"

#include <cstdint>
#include <stdexcept>

#include "trelvane/convert.h"

namespace trelvane::testing {

std::string InMemory(const std::string& bytes, CharsetIndex from, CharsetIndex to) {
  VectorSink sink;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // Throws before the sink is read, so a failed conversion never passes for output.
  if (!ConvertBuffer({data, bytes.size()}, from, to, sink).ok) throw std::runtime_error("conversion failed");
  return {sink.bytes().begin(), sink.bytes().end()};
}

}  // namespace trelvane::testing
