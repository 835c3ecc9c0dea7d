#ifndef VX_EXPR_VXEXPRESSIONLIST_H
#define VX_EXPR_VXEXPRESSIONLIST_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "expr/VxExpression.h"

// List of expression nodes; the parsers use one as their tree stack.
VX_CONTAINER(VxExpressionList, VxList, VxExpression){};

#endif
