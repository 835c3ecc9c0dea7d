#ifndef VX_CONFIG_VXFLAGS_H
#define VX_CONFIG_VXFLAGS_H

#include "core/VxString.h"

// The flag tables: bit masks that people write as comma-separated names (the flags of a
// job, the worker flags of a host, the many flag-valued configuration keys). Each table
// has a text-to-mask parse (the _int names) and a mask-to-text print (the _string names).
//
// Parse: integer text (VxString::isinteger) is taken as the mask itself, any bits.
// Otherwise the text is a comma list (VxExpression::split, items trimmed); every item
// that equals a name of the table exactly sets that name's bit. A name sets its bit
// once however often it is given, and items that name nothing (other letter case,
// quoted, numbers inside a list, empty) are dropped without a word.
//
// Print: the names of the set bits joined by ",", in the table's own order, which is not
// always the order of the bits; bits no name stands for print nothing, and a mask
// without a named bit prints "0".

int vx_permission_flag_int(const VxString& text);
VxString vx_permission_flag_string(int flags);

// Also accepts "uninterruptable" for "uninterruptible" (never printed).
int vx_job_flag_int(const VxString& text);
VxString vx_job_flag_string(int flags);

int vx_supervisor_flag_int(const VxString& text);
VxString vx_supervisor_flag_string(int flags);

int vx_worker_flag_int(const VxString& text);
VxString vx_worker_flag_string(int flags);

// Verbosity and event-log categories share one table.
int vx_supervisor_verbosity_int(const VxString& text);
VxString vx_supervisor_verbosity_string(int flags);
int vx_supelog_flag_int(const VxString& text);
VxString vx_supelog_flag_string(int flags);

int vx_supervisor_log_flag_int(const VxString& text);
VxString vx_supervisor_log_flag_string(int flags);

int vx_supervisor_language_flag_int(const VxString& text);
VxString vx_supervisor_language_flag_string(int flags);

int vx_supervisor_manifest_flag_int(const VxString& text);
VxString vx_supervisor_manifest_flag_string(int flags);

int vx_supervisor_mode_flag_int(const VxString& text);
VxString vx_supervisor_mode_flag_string(int flags);

int vx_client_flag_int(const VxString& text);
VxString vx_client_flag_string(int flags);

int vx_database_flag_int(const VxString& text);
VxString vx_database_flag_string(int flags);

// 1 when the text is integer text, or when every item of its comma list is a job flag
// name or non-zero integer text (no items at all is fine); 0 otherwise.
int vx_job_flag_valid(const VxString& text);

#endif
