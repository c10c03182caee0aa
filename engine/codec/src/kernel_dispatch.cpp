#include <atomic>
#include <cstdlib>

#include "kernels.h"
#include "trelvane/kernels.h"

namespace trelvane {
namespace detail {
namespace {

// Best first; each returns null when the CPU lacks what it needs.
std::vector<const Kernels*> SupportedKernels() {
  std::vector<const Kernels*> kernels;
  for (const Kernels* candidate : {Avx512Kernels(), Avx2Kernels()})
    if (candidate != nullptr) kernels.push_back(candidate);
  kernels.push_back(&PortableKernels());
  return kernels;
}

const Kernels* FindKernel(std::string_view name) {
  for (const Kernels* kernels : SupportedKernels())
    if (name == kernels->name) return kernels;
  return nullptr;
}

const Kernels* ChooseAtStart() {
  if (const char* forced = std::getenv("TRELVANE_KERNEL"))
    if (const Kernels* kernels = FindKernel(forced)) return kernels;
  return SupportedKernels().front();
}

std::atomic<const Kernels*>& Active() {
  static std::atomic<const Kernels*> active{ChooseAtStart()};
  return active;
}

}  // namespace

const Kernels& ActiveKernels() { return *Active().load(std::memory_order_relaxed); }

void ScanDetect(std::span<const std::uint8_t> in, std::uint8_t previous, DetectTally& tally) {
  ActiveKernels().scan_detect(in.data(), in.size(), previous, tally);
}

std::size_t HighPairs(std::span<const std::uint8_t> in, std::uint8_t previous, std::uint16_t* keys) {
  return ActiveKernels().high_pairs(in.data(), in.size(), previous, keys);
}

}  // namespace detail

std::vector<std::string_view> AvailableKernelNames() {
  std::vector<std::string_view> names;
  for (const detail::Kernels* kernels : detail::SupportedKernels()) names.push_back(kernels->name);
  return names;
}

bool UseKernel(std::string_view name) {
  const detail::Kernels* kernels = detail::FindKernel(name);
  if (kernels == nullptr) return false;
  detail::Active().store(kernels, std::memory_order_relaxed);
  return true;
}

std::string_view ActiveKernelName() { return detail::ActiveKernels().name; }

}  // namespace trelvane
