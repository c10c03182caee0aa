// The engine's conversion of a whole buffer in memory: what the file core
// and trelvane-cli must write for the same bytes.
#pragma once

#include <string>

#include "trelvane/charsets.h"

namespace trelvane::testing {

/// `bytes` converted from `from` to `to` with the default options; throws
/// if the conversion fails.
std::string InMemory(const std::string& bytes, CharsetIndex from, CharsetIndex to);

}  // namespace trelvane::testing
