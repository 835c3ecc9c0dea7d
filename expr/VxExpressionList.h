#ifndef VX_EXPR_VXEXPRESSIONLIST_H
#define VX_EXPR_VXEXPRESSIONLIST_H

#include "core/VxList.h"
#include "core/VxTypeCodes.h"
#include "expr/VxExpression.h"

// List of expression nodes; the parsers use one as their tree stack.
class VxExpressionList : public VxList<VxExpression> {
public:
    int type() override { return vxtype::VxExpressionList; }
    VxString typeXML() override { return VxString(vxxml::VxExpressionList); }
};

#endif
