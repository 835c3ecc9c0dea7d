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

// Deepest package tree a reader builds. Package text comes with every job from the
// supervisor; 4096 levels is far beyond any real package and keeps the outline and XML
// forms of the deepest tree (which indent by depth) at a few tens of megabytes.
inline constexpr int PackageDepth = 4096;

// Most frames one frame-range text may generate (and most names one pattern expansion
// may produce). Range texts come from users and configuration headers: "1-2000000000"
// would otherwise ask for 8 GB; ten million frames is far beyond any real shot.
inline constexpr int RangeFrames = 10000000;

// Most bytes of name text one pattern expansion may produce. Each name repeats the
// item's prefix, suffix and padded number, so a long prefix or a wide zero padding
// multiplies with the name count; 256 MiB still allows ten million names of 26 bytes.
inline constexpr long long RangeNameBytes = 256LL << 20;

}  // namespace vxlimit

#endif
