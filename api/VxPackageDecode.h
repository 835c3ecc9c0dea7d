#ifndef VX_API_VXPACKAGEDECODE_H
#define VX_API_VXPACKAGEDECODE_H

#include "core/VxPackageFunctions.h"
#include "core/VxString.h"

// Package text in readable forms, for the client's users. These take no lock and touch no
// shared state: threads may decode at the same time, each getting the text it would get
// alone.

// The compact text as an outline: a nested hash or array starts a new line after its
// label, each child line is indented by three blanks per level, and every scalar ends
// its line with its value.
VxString vxdecodepackage(const VxString& text);
// The compact text in the XML form; empty when there is no text.
VxString vxdecodepackagexml(const VxString& text);
// The outline of a tree, its children labelled by name (a hash) or position (an array).
VxString _pack(_vx_package_pack* node, int level);

#endif
