#ifndef VX_CONFIG_VXBYTEORDERMARK_H
#define VX_CONFIG_VXBYTEORDERMARK_H

#include "core/VxString.h"

// Some editors start a text file they save as UTF-8 with the byte-order mark EF BB BF.
// The readers of configuration, path-map, callback and job-type texts start behind it, so
// such a file reads as the same file without it. Only a mark at the very start is passed
// over; anywhere else its bytes are read as any other bytes.

// The bytes a text's reading starts behind: 3 when it opens with the mark, else 0.
inline int vx_byte_order_mark(const char* p, int n) {
    return n >= 3 && p[0] == '\xEF' && p[1] == '\xBB' && p[2] == '\xBF' ? 3 : 0;
}

inline int vx_byte_order_mark(const VxString& text) {
    return vx_byte_order_mark(text.value(), text.length());
}

#endif
