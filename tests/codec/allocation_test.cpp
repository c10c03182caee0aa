// A conversion of a small buffer takes nothing from the heap: a Windows
// heap costs such a call several times what glibc's does. The program's
// operator new is replaced here to count the allocations.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "support/kernel_tests.h"
#include "trelvane/convert.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// GCC takes the free() of memory from a replaced operator new for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace trelvane {
namespace {

class AllocationTest : public test::KernelTest {};
TRELVANE_ON_EVERY_KERNEL(AllocationTest);

struct CountingSink final : ByteSink {
  std::size_t bytes = 0;
  bool Write(std::span<const std::uint8_t> data) override {
    bytes += data.size();
    return true;
  }
};

TEST_P(AllocationTest, SmallBufferConvertsWithoutTheHeap) {
  test::Rng rng(test::Seed(0xA110'C8));
  const test::Bytes text = test::RandomText(rng, 6000);
  for (CharsetIndex from = 0; from < kCharsetCount; ++from)
    for (CharsetIndex to = 0; to < kCharsetCount; ++to) {
      if (from == to) continue;
      SCOPED_TRACE(::testing::Message() << from << " -> " << to);
      CountingSink sink;
      (void)ConvertBuffer(text, from, to, sink);  // tables built once for all calls
      const long before = allocations.load();
      const ConvertResult result = ConvertBuffer(text, from, to, sink);
      EXPECT_EQ(allocations.load() - before, 0);
      EXPECT_TRUE(result.ok);
    }
}

}  // namespace
}  // namespace trelvane
