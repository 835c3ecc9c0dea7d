/*
 * Two pieces of Python source that share one namespace. The first binds `given`; the test converts
 * it there and back and binds the outcome as `got`; the second then builds `want` from `given` and
 * asserts on `got`, so it fails with a NameError if run before both are bound. A mismatch raises
 * an AssertionError that carries the key, the value found and the value wanted.
 */
#ifndef VX_TESTS_PYTHON_FULLJOBDICT_H
#define VX_TESTS_PYTHON_FULLJOBDICT_H

// A job dict holding every incoming key, with nested work, subjob, callback and child,
// and values that show each key's rules (cpus 0, max_cpus "*", time 0 and 2^31, the
// source host as an int, "data" beside "package", tuples), as Python source setting
// `given`; and the check that a job dict `got` that came back from it carries each
// both-way key equal.
const char* const FullJobDict =
    "given = {'id': 7, 'pid': 3, 'pgrp': 2, 'priority': 50, 'p_agenda_priority': 4, "
    "'p_agenda_cpus': 2, 'localorder': 5, 'globalorder': 6, 'status': 'running', "
    "'subjobstatus': 'pending', 'agendastatus': 'complete', 'user': 'ann', 'domain': 'd', "
    "'queue': 'q', 'name': 'job', 'cluster': '/c', 'cpus': 0, 'max_cpus': '*', 'todo': 9, "
    "'prototype': 'cmdline', 'kind': 'k', 'path': '/p', 'timesubmit': 0, "
    "'timestart': 1700000100, 'timecomplete': 2**31, 'flags': 2, 'notes': 'n', "
    "'account': 'a', 'label': 'l', 'dependency': 'dep', 'mailaddress': 'm@x', "
    "'sourcehost': 3355509251, 'groups': 'g', 'hosts': 'h', 'omitgroups': 'og', "
    "'omithosts': 'oh', 'hostorder': '+host.processors', 'requirements': 'r', "
    "'reservations': 'host.processors=1', 'restrictions': 'rs', 'serverid': 3, "
    "'timeout': 60, 'agendatimeout': 30, 'auto_migrate_count': 1, 'retrysubjob': 2, "
    "'retrywork': 3, 'retrywork_delay': 4, 'lastupdate': 1700000200, "
    "'prod_show': 's', 'prod_shot': 'sh', 'prod_seq': 'sq', 'prod_client': 'c', "
    "'prod_dept': 'dp', 'prod_custom1': '1', 'prod_custom2': '2', 'prod_custom3': '3', "
    "'prod_custom4': '4', 'prod_custom5': '5', 'preflights': 'pre', "
    "'postflights': 'post', 'agenda_preflights': 'apre', 'agenda_postflights': 'apost', "
    "'cpustally': {'running': 1, 'failed': 2}, 'todotally': {'complete': 3}, "
    "'data': 'replaced', 'package': {'frames': ('1', 2)}, 'env': {'A': 'b'}, 'cwd': '/w', "
    "'agenda': [{'name': 'f1', 'package': {'a': 1}, 'timestart': 1700000300, 'status': "
    "'failed', 'retry': 2, 'count': 1, 'subid': 0, 'host': 'h1', 'result': 'r', "
    "'resultpackage': ['x'], 'timecumulative': 5}], "
    "'callbacks': [{'code': 'c', 'language': 'python', 'triggers': 'done-job-self', "
    "'user': 'u', 'count': 1, 'maximum': 2, 'ready': 'a 1', 'lastupdate': 1700000400}], "
    "'subjobs': [{'id': 0, 'status': 'running', 'retry': 1, 'count': 2, 'allocations': "
    "'host.processors=2', 'resultpackage': ('y',), 'timecomplete': 1700000500}], "
    "'children': [{'name': 'child', 'sourcehost': '10.1.2.3'}]}\n";

const char* const FullJobCheck =
    "want = dict(given, cpus=1, max_cpus=-1, sourcehost='200.1.2.3', agenda_timeout=30, "
    "package={'frames': ['1', '2']})\n"
    "del want['data'], want['flags']  # submission may add flags of its own\n"
    "nested = {'agenda': {'package': {'a': '1'}, 'resultpackage': ['x'], 'result': '(=(=x))'},\n"
    "          'subjobs': {'resultpackage': ['y'], 'slots': 2}}\n"
    "for k, v in want.items():\n"
    "    g = got[k]\n"
    "    if k in ('cpustally', 'todotally'):\n"
    "        g = dict((n, c) for n, c in g.items() if c)\n"
    "    elif k == 'env':\n"
    "        g = dict((n, g[n]) for n in v)\n"
    "    elif k in ('agenda', 'callbacks', 'subjobs', 'children'):\n"
    "        v = [dict(w, **nested.get(k, {})) for w in v]\n"
    "        g = [dict((n, x[n]) for n in w) for w, x in zip(v, g)]\n"
    "    assert g == v, (k, g, v)\n"
    "assert got['timesubmit'] == 0 and got['flags'] & 2\n";

#endif
