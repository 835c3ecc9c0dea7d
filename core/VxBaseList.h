#ifndef VX_CORE_VXBASELIST_H
#define VX_CORE_VXBASELIST_H

#include <cstddef>
#include <cstdint>
#include <new>

// Growable list of owned element pointers: the storage under every list of the library.
//
// The elements live in slots _first.._last of the slot array; position i seen by a caller
// is slot _first + i. shift() only advances _first, so the slots in front of it stay idle
// until clear() or release() bring both indices back to the start. The list moves
// pointers only: an element keeps its address for as long as it lives.
//
// T needs a virtual destructor (elements are deleted through T pointers) and, for copy()
// and assignment, a default constructor and a member copy(const T&).
template <class T>
class VxBaseList {
public:
    typedef int (*Compare)(const T*, const T*);

    VxBaseList() : _slots(nullptr), _capacity(0), _last(-1), _first(0), _edits(0) {}

    // A copy owns copies of the elements, never the same ones.
    VxBaseList(const VxBaseList<T>& other) : VxBaseList() { copy(other); }

    virtual ~VxBaseList() {
        clear();
        if (_capacity > 0 && _slots != nullptr) delete[] _slots;
    }

    int length() const { return _last - _first + 1; }

    // Counts the changes other than appending at the end: removing, replacing, reordering
    // and clearing (each mutator below that is not push() adds at least one). A cache of
    // positions that saw the same count and a length no greater has only to take in the
    // elements appended since; any other count means it is out of date. Elements changed
    // in place through the pointers get() lends are not counted.
    uint64_t edits() const { return _edits; }

    T* get(int i) const {
        if (i < 0 || i >= length()) return nullptr;
        return _slots[_first + i];
    }

    // Appends the element and takes ownership of it. Returns 0, leaving the list as it
    // was, when the larger slot array cannot be allocated.
    int push(T* element) {
        if (_last + 1 >= _capacity) {
            int64_t grown = 2 * static_cast<int64_t>(_capacity) + 1;
            if (grown > INT32_MAX) return 0;
            T** slots = new (std::nothrow) T*[static_cast<size_t>(grown)];
            if (slots == nullptr) return 0;
            // Each element keeps its slot number, so a gap left by shift() survives.
            for (int s = _first; s <= _last; ++s)
                slots[s] = _slots[s];
            delete[] _slots;
            _slots = slots;
            _capacity = static_cast<int>(grown);
        }
        _slots[++_last] = element;
        return 1;
    }

    // Appends a freshly made element that nobody else holds: the list owns it in every
    // case, deleting it and returning 0 when the larger slot array cannot be allocated.
    int pushOwned(T* element) {
        if (push(element)) return 1;
        delete element;
        return 0;
    }

    T* shift() {
        if (_last < _first) return nullptr;
        ++_edits;
        return _slots[_first++];
    }

    T* pop() {
        if (_last < _first) return nullptr;
        ++_edits;
        return _slots[_last--];
    }

    T* top() const {
        if (_last < _first) return nullptr;
        return _slots[_last];
    }

    // Takes the element at position i out; the caller owns it.
    T* remove(int i) {
        if (i < 0 || i >= length()) return nullptr;
        ++_edits;
        int p = _first + i;
        T* element = _slots[p];
        for (int s = p; s < _last; ++s)
            _slots[s] = _slots[s + 1];
        --_last;
        return element;
    }

    // Puts element into position i; the displaced element is neither deleted nor returned.
    int set(T* element, int i) {
        if (i < 0 || i >= length()) return 0;
        ++_edits;
        _slots[_first + i] = element;
        return 1;
    }

    void clear() {
        ++_edits;
        for (int s = _first; s <= _last; ++s)
            delete _slots[s];
        _last = -1;
        _first = 0;
    }

    // Forgets the elements without deleting them (they belong to someone else).
    void release() {
        ++_edits;
        _last = -1;
        _first = 0;
    }

    void copy(const VxBaseList<T>& other) {
        if (&other == this) return;
        clear();
        for (int i = 0; i < other.length(); ++i) {
            const T* source = other.get(i);
            T* element = nullptr;
            if (source != nullptr) {
                element = new T();
                element->copy(*source);
            }
            if (!pushOwned(element)) return;
        }
    }

    // Takes over every element of other, whose slot array stays. An element that cannot
    // be taken over because the slot array cannot grow stays in other.
    void steal(VxBaseList<T>& other) {
        if (&other == this) return;
        clear();
        ++other._edits;
        while (other._first <= other._last) {
            if (!push(other._slots[other._first])) return;
            ++other._first;
        }
        other.release();
    }

    VxBaseList<T>& operator=(const VxBaseList<T>& other) {
        copy(other);
        return *this;
    }

    void sort(Compare compare) {
        ++_edits;
        if (length() >= 2) _sort(_first, _last, compare);
    }

    // Quicksort of slots low..high. The partition steps are fixed (they decide the order
    // of equal keys, which callers see); the smaller part is sorted by recursion and the
    // larger one by the loop, so the stack depth stays logarithmic for any arrangement.
    void _sort(int low, int high, Compare compare) {
        while (low < high) {
            int middle = low + (high - low) / 2;
            T* pivot = _slots[middle];
            _slots[middle] = _slots[low];
            int l = low;
            int h = high;
            while (l < h) {
                while (l < h && compare(_slots[h], pivot) >= 0)
                    --h;
                if (l != h) _slots[l++] = _slots[h];
                while (l < h && compare(_slots[l], pivot) <= 0)
                    ++l;
                if (l != h) _slots[h--] = _slots[l];
            }
            _slots[l] = pivot;
            if (l - low < high - l) {
                if (low < l) _sort(low, l - 1, compare);
                low = l + 1;
            } else {
                if (l < high) _sort(l + 1, high, compare);
                high = l - 1;
            }
        }
    }

protected:
    // Quicksort of slots low..high with a three-way partition: the elements equal to the
    // pivot gather between the smaller and the larger ones and are done, so a range of
    // equal keys costs one pass instead of the quadratic time _sort spends on it. It puts
    // equal elements in another order than _sort, so it serves only lists whose equal
    // elements cannot be told apart. The pivot is never compared with itself and always
    // ends in the middle part, so every pass settles at least one element whatever the
    // comparator answers; the stack depth stays logarithmic as in _sort.
    void _sortThreeWay(int low, int high, Compare compare) {
        while (low < high) {
            const int middle = low + (high - low) / 2;
            T* pivot = _slots[middle];
            _slots[middle] = _slots[low];
            _slots[low] = pivot;
            // low..lt-1 smaller, lt..i-1 equal (the pivot first), gt+1..high larger.
            int lt = low;
            int i = low + 1;
            int gt = high;
            while (i <= gt) {
                T* e = _slots[i];
                const int c = compare(e, pivot);
                if (c < 0) {
                    _slots[i++] = _slots[lt];
                    _slots[lt++] = e;
                } else if (c > 0) {
                    _slots[i] = _slots[gt];
                    _slots[gt--] = e;
                } else {
                    ++i;
                }
            }
            if (lt - low < high - gt) {
                _sortThreeWay(low, lt - 1, compare);
                low = gt + 1;
            } else {
                _sortThreeWay(gt + 1, high, compare);
                high = lt - 1;
            }
        }
    }

    T** _slots;       // owned slot array, null until the first push
    int _capacity;    // slots in _slots; only grows
    int _last;        // slot of the last element, -1 when never filled
    int _first;       // slot of the first element
    uint64_t _edits;  // see edits(); subclasses that move elements add to it
};

#endif
