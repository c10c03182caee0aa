// Choice of the per-CPU loops the engine runs. All give the same bytes and
// counts; the best one the CPU supports is used unless one is forced, here
// or with the environment variable TRELVANE_KERNEL (e.g. "portable").
#pragma once

#include <string_view>
#include <vector>

namespace trelvane {

/// Kernels this CPU can run, best first; "portable" is always last.
std::vector<std::string_view> AvailableKernelNames();

/// Makes every later detection and conversion use the named kernel set.
/// Returns false (and changes nothing) for an unknown or unsupported name.
[[nodiscard]] bool UseKernel(std::string_view name);

std::string_view ActiveKernelName();

}  // namespace trelvane
