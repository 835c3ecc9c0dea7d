#ifndef VX_CORE_VXPACKAGEFUNCTIONS_H
#define VX_CORE_VXPACKAGEFUNCTIONS_H

// Package trees as plain structures and free functions, for code outside the class
// library (the Python binding builds and walks packages with them). They write and read
// the same compact form as VxPackage, and add an XML form and archive files.
//
// A node tells an absent name or value (null) from an empty one; the writers treat the
// two alike, and the compact reader gives absent for empty.
//
// Output buffer: the writers build their result in an output buffer that the module owns,
// one for each thread. It stays valid until the same thread's next vx_package_compact,
// vx_package_xml_compact or vx_package_archive, or its next vx_package_destroy of any
// node, including the destroys the readers make as they go. Copy the text before any
// such call; calls on other threads leave it alone.
//
// Threads: besides that buffer, a call keeps what it works with (the text it builds, a
// reader's position) to itself, so threads may read and write packages at the same time,
// each getting the result it would get alone. A tree is not locked: while one thread
// changes or destroys a tree, no other thread may use it.
//
// Every function accepts null pointers and then only returns its null or 0 result.

struct _vx_package_pack {
    char* name;  // owned, or null when absent
    int name_len;
    char* value;  // owned, or null when absent
    int value_len;
    _vx_package_pack** list;  // owned children; grows to the next power of two
    int list_len;
};

_vx_package_pack* vx_package_new();
int vx_package_set_name(_vx_package_pack* node, const char* text);
int vx_package_set_value(_vx_package_pack* node, const char* text);
const char* vx_package_get_name(const _vx_package_pack* node);
const char* vx_package_get_value(const _vx_package_pack* node);
int vx_package_name_len(const _vx_package_pack* node);
int vx_package_value_len(const _vx_package_pack* node);
int vx_package_list_len(const _vx_package_pack* node);
_vx_package_pack* vx_package_list_get(const _vx_package_pack* node, int index);
int vx_package_list_push(_vx_package_pack* node, _vx_package_pack* child);
// Destroys the node and its subtree, and releases the output buffer.
int vx_package_destroy(_vx_package_pack* node);

// The node's compact or XML form in the module's output buffer.
const char* vx_package_compact(const _vx_package_pack* node);
const char* vx_package_xml_compact(const _vx_package_pack* node);
// A new tree read from the compact or XML form at the start of text; null for a null or
// empty text.
_vx_package_pack* vx_package_expand(const char* text);
_vx_package_pack* vx_package_xml_expand(const char* text);

// Writes the node's compact form to a file as VxWholeFile::write replaces one; 1 when
// every byte reached the file, else 0 with the file as it was.
int vx_package_archive(const _vx_package_pack* node, const char* path);
// Reads a file written by vx_package_archive; null when it cannot be read or is empty.
_vx_package_pack* vx_package_recover(const char* path);

#endif
