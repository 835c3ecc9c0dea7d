#include "core/VxPackageFunctions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/VxFile.h"
#include "core/VxLimits.h"
#include "core/VxPackageParse.h"
#include "core/VxPackageWalk.h"
#include "core/VxWholeFile.h"

namespace {

using vxpackage::BoundedText;

// The calling thread's output buffer: the text its last writer returned, kept until the
// thread's next writer or destroy releases it. Everything else the functions work with
// (the text being built, the XML writer's nesting, a reader's position and token) belongs
// to the call, so threads read and write packages at once and each gets its own answers.
thread_local VxString cache;

void releaseOutput() { cache = VxString(); }

// Appends text to out with a backslash before each "\", "(", ")" and "=".
void _package_filter_append(BoundedText& out, const char* text, int n) {
    vxpackage::filter(text, n, [&out](const char* p, int k) { out.append(p, k); });
}

// Runs write(out) (once to measure, once to build): the thread's previous text is
// released first. The result is the thread's output buffer, or null (and no buffer) when
// the text passed the budget.
template <class Write>
const char* writeOutput(Write write) {
    releaseOutput();
    bool fits = false;
    cache = vxpackage::writeBounded(write, fits);
    return fits ? cache.value() : nullptr;
}

char* copyText(const char* text, size_t n) {
    char* copy = static_cast<char*>(malloc(n + 1));
    if (copy) {
        memcpy(copy, text, n);
        copy[n] = 0;
    }
    return copy;
}

bool setText(char*& field, int& fieldLen, const char* text, size_t n) {
    if (n > static_cast<size_t>(INT_MAX)) return false;
    char* copy = copyText(text, n);
    if (!copy) return false;
    free(field);
    field = copy;
    fieldLen = static_cast<int>(n);
    return true;
}

int textLength(const char* text) {
    size_t n = strlen(text);
    return n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

// Builds the compact reader's nodes.
struct PlainTree {
    _vx_package_pack* child(_vx_package_pack* parent) {
        _vx_package_pack* node = vx_package_new();
        if (node && !vx_package_list_push(parent, node)) {
            vx_package_destroy(node);
            node = nullptr;
        }
        return node;
    }
    // An empty name or value stays absent.
    void name(_vx_package_pack* node, VxString& text) {
        if (text.length() > 0)
            setText(node->name, node->name_len, text.value(), static_cast<size_t>(text.length()));
    }
    void value(_vx_package_pack* node, VxString& text) {
        if (text.length() > 0)
            setText(node->value, node->value_len, text.value(), static_cast<size_t>(text.length()));
    }
    // A byte between children that starts no node: a node was made for it and destroyed,
    // and every destroy releases the output buffer.
    void skipped() { releaseOutput(); }
};

// --- XML reader -------------------------------------------------------------------------

// What one call of the XML reader works with: the text, its length and the read position,
// and the token last read (a buffer made on first use and freed with the call).
struct XmlRead {
    XmlRead(const char* text, int len) : text(text), pos_len(len) {}
    ~XmlRead() { free(cache_temp); }
    XmlRead(const XmlRead&) = delete;
    XmlRead& operator=(const XmlRead&) = delete;

    const char* text;
    int pos = 0;
    int pos_len;
    char* cache_temp = nullptr;
    int cache_size = 0;
    int cache_len = 0;
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

void _package_xml_whitespace(XmlRead& r) {
    while (r.pos < r.pos_len && isSpace(r.text[r.pos]))
        ++r.pos;
}

void _package_cache_init(XmlRead& r) {
    r.cache_len = 0;
    if (r.cache_temp) r.cache_temp[0] = 0;
}

void _package_cache_append(XmlRead& r, const char* text, int n) {
    if (n <= 0) return;
    if (r.cache_len + n + 1 > r.cache_size) {
        long long grown = r.cache_size ? r.cache_size : 64;
        while (grown < static_cast<long long>(r.cache_len) + n + 1)
            grown *= 2;
        if (grown > INT_MAX) return;
        char* bigger = static_cast<char*>(realloc(r.cache_temp, static_cast<size_t>(grown)));
        if (!bigger) return;
        r.cache_temp = bigger;
        r.cache_size = static_cast<int>(grown);
    }
    memcpy(r.cache_temp + r.cache_len, text, static_cast<size_t>(n));
    r.cache_len += n;
    r.cache_temp[r.cache_len] = 0;
}

// Collects bytes from pos into the token until one for which stop() holds, or the end.
template <class Stop>
void collect(XmlRead& r, Stop stop) {
    _package_cache_init(r);
    int start = r.pos;
    while (r.pos < r.pos_len && !stop(r.text[r.pos]))
        ++r.pos;
    _package_cache_append(r, r.text + start, r.pos - start);
}

bool tokenIs(const XmlRead& r, const char* word) { return r.cache_temp && strcmp(r.cache_temp, word) == 0; }

// The token as a node's name or value.
void setToken(const XmlRead& r, char*& field, int& fieldLen) {
    setText(field, fieldLen, r.cache_temp ? r.cache_temp : "", static_cast<size_t>(r.cache_len));
}

bool endOfName(char c) { return c == '>' || isSpace(c); }

bool _package_expand_xml_tag_name(XmlRead& r) {
    _package_xml_whitespace(r);
    _package_cache_init(r);
    if (r.pos >= r.pos_len || r.text[r.pos] != '<') return false;
    if (r.pos + 1 < r.pos_len && r.text[r.pos + 1] == '/') return false;
    ++r.pos;
    _package_xml_whitespace(r);
    collect(r, endOfName);
    return true;
}

bool _package_expand_xml_option_name(XmlRead& r) {
    _package_xml_whitespace(r);
    collect(r, [](char c) { return c == '>' || c == '=' || isSpace(c); });
    return r.cache_len > 0;
}

void _package_expand_xml_option_value(XmlRead& r) {
    _package_xml_whitespace(r);
    _package_cache_init(r);
    if (r.pos >= r.pos_len || r.text[r.pos] != '=') return;
    ++r.pos;
    _package_xml_whitespace(r);
    if (r.pos < r.pos_len && (r.text[r.pos] == '\'' || r.text[r.pos] == '"')) {
        char quote = r.text[r.pos++];
        collect(r, [quote](char c) { return c == quote; });
        if (r.pos < r.pos_len) ++r.pos;
        return;
    }
    collect(r, [](char c) { return c == '>' || c == '=' || isSpace(c); });
}

void _package_expand_xml_tag_close(XmlRead& r) {
    _package_xml_whitespace(r);
    while (r.pos < r.pos_len && r.text[r.pos] != '>')
        ++r.pos;
    if (r.pos < r.pos_len) ++r.pos;
}

void _package_expand_xml_content(XmlRead& r) {
    _package_xml_whitespace(r);
    collect(r, [](char c) { return c == '<'; });
}

bool _package_expand_xml_endtag_name(XmlRead& r) {
    _package_xml_whitespace(r);
    if (r.pos >= r.pos_len || r.text[r.pos] != '<') return false;
    if (r.pos + 1 < r.pos_len && r.text[r.pos + 1] != '/') return false;
    r.pos = r.pos + 2 < r.pos_len ? r.pos + 2 : r.pos_len;
    collect(r, endOfName);
    while (r.pos < r.pos_len && r.text[r.pos] != '>')
        ++r.pos;
    if (r.pos < r.pos_len) ++r.pos;
    return true;
}

// Reads the options of a start tag; the value of a "name" option names the node (when
// there is one: a node beyond the depth cap is read without being built).
void readOptions(XmlRead& r, _vx_package_pack* node) {
    while (_package_expand_xml_option_name(r)) {
        bool isName = tokenIs(r, "name");
        _package_expand_xml_option_value(r);
        if (isName && node) setToken(r, node->name, node->name_len);
    }
}

enum { Failed = 0, Done = 1, Open = 2 };

// Reads an element's start; an array or hash is left open for its children.
int startElement(XmlRead& r, _vx_package_pack* node) {
    if (!_package_expand_xml_tag_name(r)) return Failed;
    if (tokenIs(r, "scalar")) {
        readOptions(r, node);
        _package_expand_xml_tag_close(r);
        _package_expand_xml_content(r);
        if (node) setToken(r, node->value, node->value_len);
        return _package_expand_xml_endtag_name(r) ? Done : Failed;
    }
    if (tokenIs(r, "array") || tokenIs(r, "hash")) {
        readOptions(r, node);
        _package_expand_xml_tag_close(r);
        _package_expand_xml_content(r);
        return Open;
    }
    return Done;
}

// Reads one element into top. Children are read until one fails, which is dropped with
// its subtree; the element then succeeds when its end tag follows, and hands that to its
// parent. Open elements sit on a heap stack of at most vxlimit::PackageDepth nodes;
// deeper ones are read by the same steps with a counter and build nothing.
void _package_xml_expand(XmlRead& r, _vx_package_pack* top) {
    if (startElement(r, top) != Open) return;
    std::vector<_vx_package_pack*> open;
    open.push_back(top);
    long long hidden = 0;
    for (;;) {
        bool build = hidden == 0 && static_cast<int>(open.size()) < vxlimit::PackageDepth;
        _vx_package_pack* child = build ? vx_package_new() : nullptr;
        int result = startElement(r, child);
        if (result == Open) {
            if (child)
                open.push_back(child);
            else
                ++hidden;
            continue;
        }
        for (;;) {
            if (result == Done) {
                if (child && !vx_package_list_push(open.back(), child)) vx_package_destroy(child);
                break;
            }
            // The child failed: drop it, which also releases the output buffer, and end
            // its parent's children.
            if (child)
                vx_package_destroy(child);
            else
                releaseOutput();
            result = _package_expand_xml_endtag_name(r) ? Done : Failed;
            if (hidden) {
                --hidden;
                child = nullptr;
            } else {
                child = open.back();
                open.pop_back();
                if (open.empty()) return;
            }
        }
    }
}

}  // namespace

_vx_package_pack* vx_package_new() {
    return static_cast<_vx_package_pack*>(calloc(1, sizeof(_vx_package_pack)));
}

int vx_package_set_name(_vx_package_pack* node, const char* text) {
    if (!node || !text) return 0;
    return setText(node->name, node->name_len, text, strlen(text)) ? 1 : 0;
}

int vx_package_set_value(_vx_package_pack* node, const char* text) {
    if (!node || !text) return 0;
    return setText(node->value, node->value_len, text, strlen(text)) ? 1 : 0;
}

const char* vx_package_get_name(const _vx_package_pack* node) { return node ? node->name : nullptr; }

const char* vx_package_get_value(const _vx_package_pack* node) { return node ? node->value : nullptr; }

int vx_package_name_len(const _vx_package_pack* node) { return node ? node->name_len : 0; }

int vx_package_value_len(const _vx_package_pack* node) { return node ? node->value_len : 0; }

int vx_package_list_len(const _vx_package_pack* node) { return node ? node->list_len : 0; }

_vx_package_pack* vx_package_list_get(const _vx_package_pack* node, int index) {
    if (!node || index < 0 || index >= node->list_len) return nullptr;
    return node->list[index];
}

int vx_package_list_push(_vx_package_pack* node, _vx_package_pack* child) {
    if (!node || !child) return 0;
    int n = node->list_len;
    // The array holds the next power of two of slots at or above the count, so it is
    // full exactly when the count is 0 or a power of two.
    if (n == 0 || (n & (n - 1)) == 0) {
        if (n > INT_MAX / 2) return 0;
        size_t slots = n == 0 ? 1 : static_cast<size_t>(n) * 2;
        void* bigger = realloc(node->list, slots * sizeof(_vx_package_pack*));
        if (!bigger) return 0;
        node->list = static_cast<_vx_package_pack**>(bigger);
    }
    node->list[n] = child;
    node->list_len = n + 1;
    return 1;
}

int vx_package_destroy(_vx_package_pack* node) {
    if (!node) return 0;
    // A heap stack instead of recursion: trees built with vx_package_list_push may be
    // deeper than any thread's stack.
    std::vector<_vx_package_pack*> pending;
    pending.push_back(node);
    while (!pending.empty()) {
        _vx_package_pack* p = pending.back();
        pending.pop_back();
        for (int i = 0; i < p->list_len; ++i)
            if (p->list[i]) pending.push_back(p->list[i]);
        free(p->name);
        free(p->value);
        free(p->list);
        free(p);
    }
    releaseOutput();
    return 1;
}

namespace {

int childCount(const _vx_package_pack* p) { return p->list_len; }
const _vx_package_pack* childAt(const _vx_package_pack* p, int i) { return p->list[i]; }

}  // namespace

const char* vx_package_compact(const _vx_package_pack* node) {
    if (!node) return nullptr;
    return writeOutput([node](BoundedText& out) {
        vxpackage::walk(
            node, childCount, childAt,
            [&out](const _vx_package_pack* p) {
                out.append("(", 1);
                _package_filter_append(out, p->name, p->name_len);
                out.append("=", 1);
                _package_filter_append(out, p->value, p->value_len);
            },
            [&out](const _vx_package_pack*) { out.append(")", 1); }, [&out] { return out.full(); });
    });
}

namespace {

void appendNameAttribute(BoundedText& out, const _vx_package_pack* p) {
    if (p->name_len != 0) {
        out.append(" name = \"");
        _package_filter_append(out, p->name, p->name_len);
        out.append("\"");
    }
}

}  // namespace

const char* vx_package_xml_compact(const _vx_package_pack* node) {
    if (!node) return nullptr;
    // A node without children is a scalar; one whose first child is named, a hash.
    auto isHash = [](const _vx_package_pack* p) { return p->list[0] && p->list[0]->name_len != 0; };
    return writeOutput([node, isHash](BoundedText& out) {
        int indent = 0;  // one tab per level of nesting
        vxpackage::walk(
            node, childCount, childAt,
            [&](const _vx_package_pack* p) {
                out.repeat("\t", 1, indent);
                if (p->list_len == 0) {
                    out.append("<scalar");
                    appendNameAttribute(out, p);
                    out.append(">");
                    _package_filter_append(out, p->value, p->value_len);
                    out.append("</scalar>\n");
                    return;
                }
                out.append(isHash(p) ? "<hash" : "<array");
                appendNameAttribute(out, p);
                out.append(">\n");
                ++indent;
            },
            [&](const _vx_package_pack* p) {
                if (p->list_len == 0) return;
                --indent;
                out.repeat("\t", 1, indent);
                out.append(isHash(p) ? "</hash>\n" : "</array>\n");
            },
            [&out] { return out.full(); });
    });
}

_vx_package_pack* vx_package_expand(const char* text) {
    if (!text || !*text) return nullptr;
    _vx_package_pack* node = vx_package_new();
    if (!node) return nullptr;
    PlainTree tree;
    int pos = 0;
    vxpackage::readCompact(tree, node, text, textLength(text), pos);
    return node;
}

_vx_package_pack* vx_package_xml_expand(const char* text) {
    if (!text || !*text) return nullptr;
    _vx_package_pack* node = vx_package_new();
    if (!node) return nullptr;
    XmlRead read(text, textLength(text));
    _package_xml_expand(read, node);
    return node;
}

int vx_package_archive(const _vx_package_pack* node, const char* path) {
    if (!node || !path) return 0;
    const char* text = vx_package_compact(node);
    if (!text) return 0;
    // A full disk or a failed write must not pass for a stored package, nor cost the
    // package stored before.
    return VxWholeFile::write(VxString(path), text, static_cast<long long>(strlen(text))) ? 1 : 0;
}

_vx_package_pack* vx_package_recover(const char* path) {
    if (!path) return nullptr;
    // Only a regular file, judged on the descriptor: a pipe would hold the call for ever
    // and a device such as /dev/zero never ends. No writer makes a longer archive than the
    // bound, so a longer file is refused before anything is allocated for it.
    const int fd = VxFile::openForReading(VxString(path));
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size > vxlimit::PackageArchiveBytes) {
        ::close(fd);
        return nullptr;
    }
    std::vector<char> text;
    text.reserve(static_cast<size_t>(st.st_size) + 1);
    // Read no further than the size seen above, so a file that grows meanwhile stays
    // within what was reserved.
    VxFile::streamFrom(fd, [&text](const char* p, size_t n) {
        text.insert(text.end(), p, p + n);
        return true;
    });
    ::close(fd);
    text.push_back(0);
    return vx_package_expand(text.data());
}
