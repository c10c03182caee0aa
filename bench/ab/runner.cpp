// One engine version's side of engine-ab.sh. The script compiles it, with
// that version's engine, once per side under its own namespace
// (-Dtrelvane=...) and names its two functions (-DTIME_FN, -DCONVERT_FN).
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "trelvane/convert.h"
#include "trelvane/kernels.h"

namespace {

struct CountingSink final : trelvane::ByteSink {
  std::uint64_t count = 0;
  bool Write(std::span<const std::uint8_t> bytes) override {
    count += bytes.size();
    return true;
  }
};

struct VectorSink final : trelvane::ByteSink {
  std::vector<std::uint8_t>* bytes;
  bool Write(std::span<const std::uint8_t> data) override {
    bytes->insert(bytes->end(), data.begin(), data.end());
    return true;
  }
};

}  // namespace

// Seconds for `rounds` conversions of the buffer; -1 when this CPU cannot
// run the kernel.
extern "C" double TIME_FN(const std::uint8_t* data, std::size_t size, int from, int to, const char* kernel,
                          int rounds) {
  if (!trelvane::UseKernel(kernel)) return -1;
  CountingSink sink;
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < rounds; ++k) {
    const trelvane::ConvertResult result = trelvane::ConvertBuffer({data, size}, from, to, sink);
    asm volatile("" : : "r"(&result) : "memory");
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Converts the buffer (to make the inputs of other charsets).
extern "C" void CONVERT_FN(const std::uint8_t* data, std::size_t size, int from, int to,
                           std::vector<std::uint8_t>* out) {
  VectorSink sink;
  sink.bytes = out;
  (void)trelvane::ConvertBuffer({data, size}, from, to, sink);
}
