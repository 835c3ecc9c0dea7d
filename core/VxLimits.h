#ifndef VX_CORE_VXLIMITS_H
#define VX_CORE_VXLIMITS_H

// The library's hard limits, in one place. Each bounds what bytes from a peer or a file
// can make the library do; raise one only together with the reason beside it.

namespace vxlimit {

// Deepest nesting of binary records inside one decode. Records nest through lists of
// records (a job's children are jobs), so a few bytes per level could otherwise choose
// the recursion depth of the decoder; 512 is far beyond any real job tree and a few
// hundred KiB of stack at most.
inline constexpr int RecordNesting = 512;

}  // namespace vxlimit

#endif
