/*
 * Turns each usable section of a definition file into a callback appended to the list, with load()
 * reading the file and _load() taking the section name as the trigger expression.
 */
#include "job/VxCallbackList.h"

#include "config/VxConfigFile.h"
#include "core/VxStringList.h"

void VxCallbackList::load(const VxString& path) {
    const VxConfigFile file(path);
    _load(file);
}

void VxCallbackList::_load(const VxConfigFile& file) {
    VxStringList names;
    file.keys(names);
    for (int i = 0; i < names.length(); ++i) {
        const VxConfig* section = file.config(*names.get(i));
        if (section == nullptr) continue;
        const VxString& language = section->option("language");
        const VxString& code = section->option("code");
        // Tested before the allocation, so a skipped section leaves nothing to free.
        if (language.length() == 0 || code.length() == 0) continue;
        VxCallback* callback = new VxCallback();
        callback->triggers(*names.get(i));
        callback->code(code);
        callback->languagestring(language);
        const VxString& maximum = section->option("max");
        // Without a "max" value the constructor's -1 stays.
        if (maximum.length() > 0) callback->maximum(maximum.integervalue());
        pushOwned(callback);
    }
}
