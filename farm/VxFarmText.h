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

    // The text join(list) gives of a hash's elements in slot order; the hash keeps them.
    template <class Hash, class T, class Join>
    static VxString joinvalues(const Hash& hash, Join join) {
        VxBaseList<T> lent;
        hash.values(lent);
        VxString text = join(lent);
        lent.release();
        return text;
    }

    // Moves the elements of parsed into hash under their full names (resname()), a later
    // one replacing an earlier one of the same name.
    template <class Hash, class T>
    static void store(Hash& hash, VxBaseList<T>& parsed) {
        while (parsed.length() > 0) {
            T* e = parsed.shift();
            if (!hash.set(e, e->resname())) delete e;
        }
    }
};

#endif
