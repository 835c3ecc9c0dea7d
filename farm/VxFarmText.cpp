/*
 * Writes a value object as text, choosing the delimiters from the blanks and line breaks in its
 * composed form.
 */
#include "farm/VxFarmText.h"

bool VxFarmText::hasblank(const VxString& text) {
    const char* p = text.value();
    for (int i = 0; i < text.length(); ++i)
        if (p[i] == ' ' || p[i] == '\t' || p[i] == '\n' || p[i] == '\r') return true;
    return false;
}

VxString VxFarmText::valueobject(VxValue& value) {
    VxString text = value.cls();
    const VxString composed = value.compose();
    const char* p = composed.value();
    bool linebreak = false;
    for (int i = 0; i < composed.length() && !linebreak; ++i)
        linebreak = p[i] == '\n' || p[i] == '\r';
    // Line breaks are tested first because hasblank() also accepts them; otherwise such a text
    // would get quotes instead of braces.
    if (linebreak) {
        text += " {";
        text += composed;
        text += '}';
    } else if (hasblank(composed)) {
        text += " '";
        text += composed;
        text += '\'';
    } else {
        text += ' ';
        text += composed;
    }
    return text;
}
