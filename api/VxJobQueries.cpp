// Job queries: the queue's jobs, the jobs in dispatch order, and filters from list text.
#include "api/VxApi.h"
#include "api/VxApiLock.h"
#include "api/VxCall.h"
#include "api/VxCallRows.h"

int vxjobinfo(VxQuery& query, VxJobList& list) {
    VxApiLock lock;
    VxCall call(vxrow::jobinfo, &query);
    return call.run(list);
}

int vxjoborder(VxQuery& query, VxJobList& list) {
    VxApiLock lock;
    VxCall call(vxrow::joborder, &query);
    return call.run(list);
}

VxFilter* vxfilterparam(const VxString& name, const VxString& text) {
    if (text.length() == 0) return nullptr;
    VxFilter* filter = new VxFilter(name);
    const char* p = text.value();
    const int n = text.length();
    // Each token is a span of the text: tab, comma and line feed end one; blanks and every
    // other byte (a NUL included) belong to it.
    int start = 0;
    for (int i = 0; i <= n; ++i) {
        if (i < n && p[i] != '\t' && p[i] != ',' && p[i] != '\n') continue;
        if (i > start) filter->fields().pushOwned(new VxField(VxString(p + start, i - start)));
        start = i + 1;
    }
    return filter;
}
