# Writes the compilation date and time that the About tab shows into
# OUTPUT. Run at every build, so the time is the build's, not that of the
# configure step. With SOURCE_DATE_EPOCH set, string(TIMESTAMP) takes that
# time instead, read as UTC so that every machine writes the same file.
# The file is rewritten only when its text changes.
#
# cmake -DOUTPUT=<header> -P build_time.cmake
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(utc UTC)
else()
  set(utc "")
endif()
string(TIMESTAMP year "%Y" ${utc})
string(TIMESTAMP month "%m" ${utc})
string(TIMESTAMP day "%d" ${utc})
string(TIMESTAMP hour "%H" ${utc})
string(TIMESTAMP minute "%M" ${utc})
file(CONFIGURE OUTPUT "${OUTPUT}" @ONLY CONTENT [[// Generated at every build by app/build_time.cmake; do not edit.
#pragma once

namespace trelvane::build {

inline constexpr int kYear = @year@;
// Written with a leading 1 so that "09" stays a decimal number.
inline constexpr int kMonth = 1@month@ - 100;
inline constexpr int kDay = 1@day@ - 100;
inline constexpr int kHour = 1@hour@ - 100;
inline constexpr int kMinute = 1@minute@ - 100;

}  // namespace trelvane::build
]])
