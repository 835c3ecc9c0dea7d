#ifndef VX_FARM_VXFARMTEXT_H
#define VX_FARM_VXFARMTEXT_H

#include "core/VxBaseList.h"
#include "core/VxString.h"
#include "expr/VxValue.h"

// Pieces of the farm texts (resources and properties) that both records write alike.
class VxFarmText {
public:
    // A value object as it appears after the "=": its kind word, then its composed text,
    // in "{...}" when that holds a line break, in "'...'" when it holds a blank or tab,
    // else after one blank.
    static VxString valueobject(VxValue& value);
    // True when text holds a blank, tab, line feed or carriage return.
    static bool hasblank(const VxString& text);

    // The texts print(element) of the elements joined by ","; a null element leaves its
    // item empty.
    template <class T, class Print>
    static VxString join(const VxBaseList<T>& elements, Print print) {
        VxString text;
        for (int i = 0; i < elements.length(); ++i) {
            if (i > 0) text += ',';
            const T* e = elements.get(i);
            if (e != nullptr) text += print(*e);
        }
        return text;
    }
};

#endif
