// The configuration, text utility and administration methods, and the user, resource and
// preference queries.
#include <cstdio>
#include <initializer_list>
#include <memory>

#include "api/VxApi.h"
#include "core/VxLimits.h"
#include "expr/VxRange.h"
#include "farm/VxResourceList.h"
#include "python/VxPyAdminArgs.h"
#include "python/VxPyAdminDicts.h"
#include "python/VxPyChecks.h"
#include "python/VxPyHandlers.h"
#include "python/VxPyJobDict.h"
#include "python/VxPyRecordDicts.h"
#include "python/VxPyRef.h"

namespace {

Py_ssize_t count(VxPyCall& call) { return PyTuple_GET_SIZE(call.args()); }
// Gives a borrowed reference with no bounds check, so callers look at count() first: item(call, 2)
// is valid only from three arguments on.
PyObject* item(VxPyCall& call, Py_ssize_t at) { return PyTuple_GET_ITEM(call.args(), at); }

// The texts of a format-parsed "s" argument; false with the parser's exception.
bool parsedText(VxPyCall& call, VxString& out) {
    const char* text = nullptr;
    return call.parse(&text) && vxpy::text(text, out);
}

// Folds a library status to True or False: 0 gives False, and 1, 2 or -1 all give True.
PyObject* truth(int ok) { return PyBool_FromLong(ok != 0); }

// A configuration query: the dict of whatever the library filled in.
template <class Query>
PyObject* configuration(VxPyCall& call, Query query) {
    // Declared outside the two steps because they share it: the library step fills it, and the
    // conversion reads it once the binding lock is let go.
    VxConfig section;
    return call.library([&] { query(section); }, [&] { return _vx_py_config_dict(&section); });
}

// A worker update from "ss": host and text.
PyObject* workerUpdate(VxPyCall& call, int (*update)(const VxString&, VxString&)) {
    const char *hostText = nullptr, *updateText = nullptr;
    if (!call.parse(&hostText, &updateText)) return nullptr;
    // The update functions take their text by non-const reference, so they get a local copy;
    // whatever they write into it is dropped and only the status goes back.
    VxString host, text;
    if (!vxpy::text(hostText, host) || !vxpy::text(updateText, text)) return nullptr;
    int ok = 0;
    return call.library([&] { ok = update(host, text); }, [&] { return truth(ok); });
}

// A preference change read by its items: None for another count.
PyObject* preference(VxPyCall& call, vxpy::ItemsRead (*items)(VxPyCall&, VxPreference&),
                     int (*send)(const VxPreference&)) {
    VxPreference p;
    const vxpy::ItemsRead read = items(call, p);
    // Failed comes with an exception already set, so null is right. Count comes without one and
    // needs a real result, since a null without an exception breaks what VxPyCall::run asserts.
    if (read == vxpy::ItemsRead::Failed) return nullptr;
    if (read == vxpy::ItemsRead::Count) Py_RETURN_NONE;
    int ok = 0;
    return call.library([&] { ok = send(p); }, [&] { return truth(ok); });
}

// The users or resources of the farm as a dict; IOError with failure's text when the
// query fails.
template <class Query, class Convert>
PyObject* farmTable(VxPyCall& call, Query query, Convert convert, const char* failure) {
    int ok = 0;
    return call.library([&] { ok = query(); },
                        [&]() -> PyObject* {
                            // A farm with no entries is a success and gives an empty dict; only a
                            // zero status raises. The exception is set in this step because it
                            // needs the interpreter lock, which the library step may run without.
                            if (ok) return convert();
                            PyErr_SetString(PyExc_IOError, failure);
                            return nullptr;
                        });
}

// A range the reader refused (past the frames or name bytes one text may make) would
// otherwise come back cut short as though the text named no more. Memory running out is
// MemoryError, never this.
PyObject* rangeRefused() {
    // The fixed words take 53 characters and the numbers at most 11 and 20, so with the closing
    // NUL the text needs no more than 85 of the 96 bytes.
    char reason[96];
    std::snprintf(reason, sizeof reason, "range texts name more than %d frames or %lld bytes of names",
                  vxlimit::RangeFrames, vxlimit::RangeNameBytes);
    PyErr_SetString(PyExc_RuntimeError, reason);
    return nullptr;
}

}  // namespace

namespace vxpyhandler {

PyObject* rangesplit(VxPyCall& call) {
    if (count(call) == 0) Py_RETURN_NONE;
    VxString text;
    if (!vxpy::joinedTexts(call.args(), 0, text)) return nullptr;
    VxStringList names;
    // Together the two flags tell three endings apart: whole means every name was made; not whole
    // but starved means memory ran out; neither means the text passed a bound.
    bool whole = false;
    bool starved = false;
    return call.library(
        [&] { whole = VxRange::_patternsplit(0, text, names, VxRange::MAX_FRAMES, &starved); },
        [&] {
            if (whole) return vxpy::textList(names);
            return starved ? PyErr_NoMemory() : rangeRefused();
        });
}

// The first argument is the number handed to chunk() and the rest are joined into one range text,
// so rangechunk(10, '1-50') reads 10 as n and joins from position 1.
PyObject* rangechunk(VxPyCall& call) {
    // Too few arguments give an empty list here, where rangesplit answers None.
    if (count(call) < 2) return PyList_New(0);
    int n = 0;
    VxString text;
    if (!vxpy::integer(item(call, 0), n) || !vxpy::joinedTexts(call.args(), 1, text)) return nullptr;
    VxStringList chunks;
    bool counted = false;
    bool whole = false;
    return call.library(
        [&] {
            long long frames = 0;
            // Counting comes before parsing, so a text past the bounds is refused before a range
            // is built from it. The count then serves as the yardstick for the parse: with 100
            // frames counted and a range of 80, whole stays false while counted is true, which
            // becomes MemoryError rather than a short list.
            counted = VxRange::count(text, frames);
            if (!counted) return;
            VxRange range;
            range.parse(text);
            whole = range.length() == frames;  // short only when memory ran out
            if (whole) range.chunk(n, chunks);
        },
        [&] {
            if (whole) return vxpy::textList(chunks);
            return counted ? PyErr_NoMemory() : rangeRefused();
        });
}

PyObject* configStrToDict(VxPyCall& call) {
    VxString text;
    if (!parsedText(call, text)) return nullptr;
    VxConfig section;
    return call.library([&] { section.parse(text); }, [&] { return _vx_py_config_dict(&section); });
}

PyObject* configDictToStr(VxPyCall& call) {
    if (count(call) < 2) return PyString_FromString("");
    std::unique_ptr<VxConfig> section(_vx_py_dict_config(item(call, 0)));
    // A null without an exception means the object is no dict, which answers the empty text just
    // as missing arguments do; an exception raised while reading the dict goes on to the caller.
    if (!section) return PyErr_Occurred() ? nullptr : PyString_FromString("");
    VxString templ;
    if (!vxpy::looseText(item(call, 1), templ)) return nullptr;
    VxString filled;
    // The length is passed along, so a NUL byte inside the filled template does not cut the result
    // short.
    return call.library([&] { filled = section->usetemplate(templ); },
                        [&] { return PyString_FromStringAndSize(filled.value(), filled.length()); });
}

PyObject* encryptpassword(VxPyCall& call) {
    VxString password;
    // Set before the text is read, so that the flag is already on while the password is copied in.
    password.secure(1);
    const char* text = nullptr;
    if (!call.parse(&text) || !vxpy::text(text, password)) {
        // What the parser refuses (another type, a unicode that does not encode, a text
        // too long) is the empty text; what the encoding's own code raised is the caller's.
        for (PyObject* refused : {PyExc_TypeError, PyExc_UnicodeError, PyExc_OverflowError})
            if (vxpy::dropped(refused)) return PyString_FromString("");
        return nullptr;
    }
    password.secure(1);
    VxString encrypted;
    return call.library([&] { encrypted = vxencryptpassword(password); },
                        [&] { return PyString_FromString(encrypted.value()); });
}

PyObject* jobconfig(VxPyCall& call) {
    if (count(call) < 2) {
        PyErr_SetString(PyExc_TypeError, "jobconfig() takes at least 2 arguments");
        return nullptr;
    }
    VxString type, key;
    if (!vxpy::looseText(item(call, 0), type) || !vxpy::looseText(item(call, 1), key)) return nullptr;
    // Stays 0 when only two arguments are given.
    int resolve = 0;
    if (count(call) > 2 && !vxpy::integer(item(call, 2), resolve)) return nullptr;
    VxString value;
    // Only the low byte of resolve reaches the library: 256 arrives as 0, 257 as 1 and -1 as 255.
    return call.library([&] { value = vxjobconfig(type, key, static_cast<unsigned char>(resolve & 0xff)); },
                        [&] { return PyString_FromString(value.value()); });
}

PyObject* jobtypeavailable(VxPyCall& call) {
    VxString path;
    // Without an argument the query still runs, with the path left empty.
    if (count(call) > 0 && !vxpy::path(item(call, 0), path)) return nullptr;
    VxStringList types;
    return call.library([&] { vxjobtypeavailable(path, types); }, [&] { return vxpy::textList(types); });
}

PyObject* localconfig(VxPyCall& call) {
    return configuration(call, [](VxConfig& section) { vxlocalconfig(section); });
}

PyObject* supervisorconfig(VxPyCall& call) {
    return configuration(call, [](VxConfig& section) { vxsupervisorconfig(section); });
}

PyObject* workerconfig(VxPyCall& call) {
    VxString host;
    if (!parsedText(call, host)) return nullptr;
    return configuration(call, [&](VxConfig& section) { vxworkerconfig(host, section); });
}

PyObject* updatepassword(VxPyCall& call) {
    VxString user, password, domain;
    const vxpy::ItemsRead read = vxpy::passwordItems(call, user, password, domain);
    if (read == vxpy::ItemsRead::Failed) return nullptr;
    // A wrong number of items answers the integer 0, of the same type as the library's status,
    // where the preference methods answer None.
    if (read == vxpy::ItemsRead::Count) return PyInt_FromLong(0);
    int ok = 0;
    // The items are read as user, password, domain, but the library takes user, domain, password.
    // All three are VxString, so the compiler would not notice a swap.
    return call.library([&] { ok = vxupdatepassword(user, domain, password); },
                        [&] { return PyInt_FromLong(ok); });
}

PyObject* checkpassword(VxPyCall& call) {
    int ok = 0;
    return call.library([&] { ok = vxcheckpassword(); }, [&] { return truth(ok); });
}

PyObject* isadmin(VxPyCall& call) {
    VxString user;
    // A missing argument or one that is no string raises TypeError naming position 0, before the
    // library is called.
    if (!call.textAt(0, user)) return nullptr;
    bool admin = false;
    return call.library([&] { admin = vxisadmin(user); }, [&] { return truth(admin); });
}

PyObject* admincommandstr(VxPyCall& call) {
    VxString word;
    if (!parsedText(call, word)) return nullptr;
    int ok = 0;
    return call.library([&] { ok = vxadmincommand(word); }, [&] { return truth(ok); });
}

PyObject* admincommand(VxPyCall& call) {
    // Without arguments the converter gets null, which it treats like an object that is no dict:
    // no order and no exception, hence None below.
    std::unique_ptr<VxAdminOrder> order(_vx_py_dict_admin_order(count(call) > 0 ? item(call, 0) : nullptr));
    if (!order) {
        if (PyErr_Occurred()) return nullptr;
        Py_RETURN_NONE;
    }
    VxAdminResult result;
    int ok = 0;
    return call.library(
        [&] {
            ok = vxadmincommand(*order, result);
            // Ends the order, and the password it may carry, inside the library step, so it is
            // gone before the result dict is built. The order is null from here on and the
            // conversion must not use it.
            order.reset();
        },
        [&]() -> PyObject* {
            // A command that fails answers None and raises nothing, so the caller has to test for
            // it before reading the dict.
            if (!ok) Py_RETURN_NONE;
            return _vx_py_adminresult_dict(&result);
        });
}

PyObject* workerlock(VxPyCall& call) {
    VxOrder order;
    if (!vxpy::workerLockOrder(call, order)) return nullptr;
    VxHostnameList hosts;
    // The status of the call is not looked at; the host texts are all the caller learns.
    return call.library([&] { vxworkerlock(order, hosts); }, [&] { return vxpy::hostTexts(hosts); });
}

PyObject* updateresource(VxPyCall& call) {
    const char* name = nullptr;
    int used = 0, total = 0;
    // The outputs are filled by the method's format, so their number, order and types have to
    // follow it: a text, then two ints.
    if (!call.parse(&name, &used, &total)) return nullptr;
    VxString text;
    if (!vxpy::text(name, text)) return nullptr;
    VxResourceList resources;
    VxResource* resource = new VxResource();
    resource->resname(text);
    resource->used(used);
    resource->total(total);
    // The library takes a list, so the one resource travels as its single entry. It must be filled
    // in before this point, where the pointer is handed to the list.
    if (!resources.pushOwned(resource)) return PyErr_NoMemory();
    int ok = 0;
    return call.library([&] { ok = vxupdateresource(resources); }, [&] { return truth(ok); });
}

// This method and the next differ only in the library function they pass; reading the arguments
// and answering True or False is shared.
PyObject* updateworkerresources(VxPyCall& call) { return workerUpdate(call, vxupdateworkerresources); }
PyObject* updateworkerproperties(VxPyCall& call) { return workerUpdate(call, vxupdateworkerproperties); }

PyObject* setpreference(VxPyCall& call) {
    return preference(call, vxpy::setPreferenceItems, vx_set_preference);
}

PyObject* deletepreference(VxPyCall& call) {
    return preference(call, vxpy::deletePreferenceItems, vx_delete_preference);
}

PyObject* getusers(VxPyCall& call) {
    VxAccessList users;
    // The list is captured by reference in both lambdas and outlives them, as farmTable runs the
    // query and the conversion before it returns.
    return farmTable(
        call, [&] { return vxusers(users); }, [&] { return vxpy::usersDict(users); },
        "Unable to retrieve user permission values");
}

PyObject* getresources(VxPyCall& call) {
    VxResourceList resources;
    return farmTable(
        call, [&] { return vxresource(resources); }, [&] { return vxpy::resourcesDict(resources); },
        "Unable to retrieve global resources");
}

PyObject* getpreferences(VxPyCall& call) {
    VxPreference p;
    const vxpy::ItemsRead read = vxpy::getPreferenceItems(call, p);
    if (read == vxpy::ItemsRead::Failed) return nullptr;
    if (read == vxpy::ItemsRead::Count) Py_RETURN_NONE;
    VxDbRows rows;
    int ok = 0;
    return call.library([&] { ok = vx_get_preferences(p, rows); },
                        [&]() -> PyObject* {
                            // A failed query answers None, the same as a wrong number of items,
                            // whereas getusers and getresources raise IOError.
                            if (!ok) Py_RETURN_NONE;
                            return vxpy::dbrowDicts(rows);
                        });
}

}  // namespace vxpyhandler
