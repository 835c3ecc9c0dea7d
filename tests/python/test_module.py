"""Importing the module under each of its names: what it registers, and that importing
touches nothing (no file read, no descriptor, no thread)."""

import os
import subprocess
import sys
import unittest

NAMES = ["_vx", "_vx22", "_vx23", "_vx24", "_vx25", "_vx26", "_vx27"]

CONSTANTS = [
    ("VX_API_BINARY", 1),
    ("VX_API_XML", 2),
    ("VX_TIME_EPOCH_OFFSET", 946702800),
    ("VX_REVERSE", 1),
    ("VX_CLIENT_DEFAULT_CONF", "/etc/vx.conf"),
    ("VX_SUPERVISOR_CONFIG_DEFAULT_WORKER_CONFIGFILE", "/etc/vxwrk.conf"),
    ("VX_SUPERVISOR_CONFIG_DEFAULT_LOGPATH", "/var/spool/vexo"),
    ("VX_WORKER_CONFIG_DEFAULT_LOGFILE", "/var/log/workerlog"),
    ("VX_SUPERVISOR_CONFIG_DEFAULT_LOGFILE", "/var/log/supelog"),
]

DOCS = {
    "updatepassword": "Update the user's system password with Vexo",
    "checkpassword": "Check if user has a valid password registered with Vexo",
    "workerpathmap": "Returns this worker's pathmap",
    "convertpath": "Convert the input path to the local path",
    "updateresource": "Update used/total counts for a dynamic global license resource",
    "getresources": "Get dict of all global and license resources",
    "setsupervisor": "Set the Vexo supervisor hostname or ipaddress",
    "getsupervisor": "Get the Vexo supervisor hostname or ipaddress",
    "settimeout": "Set the client timeout value (milliseconds)",
    "gettimeout": "Get the client timeout value (milliseconds)",
    "setlogpath": "Set the Vexo client logpath",
    "getlogpath": "Get the Vexo client logpath",
    "error": "Current error",
    "ping": "Ping the Vexo supervisor",
    "workerping": "Ping a specific worker",
    "hostping": "Ping a specific host on a sepecified port",
    "currenttime": "Current time (timestamp) of the supervisor",
    "supervisorconfig": "Gets the config for the Supervisor",
    "workerconfig": "Gets the config for the specified Worker",
    "localconfig": "Gets the config for the local machine",
    "encryptpassword": "Take a string and return an encrypted password string",
    "isadmin": "Return True if user is a Vexo admin",
    "configDictToStr": "Determines the conf string based on the passed in dict and str template",
    "configStrToDict": "Determines the conf dict based on the passed in string",
    "packageStrToDict": "Internal function. Take the raw MySQL job package string and convert it to a python dict",
    "getusers": "Get the user permissions",
    "setusers": "Set an individual user permissions",
    "admincommandstr": "Send the vxadmin command string to the supervisor",
    "admincommand": "Send the vxadmin command to the supervisor",
    "updateworkerresources": "Update used/total counts of worker resources",
    "updateworkerproperties": "Update value of worker properties",
    "deleteworkerresources": "Delete specified worker resources",
    "deleteworkerproperties": "Delete specified worker properties",
    "getpreferences": "get central preferences specified by path",
    "setpreference": "set a single central preference, specified by path",
    "deletepreference": "delete a single central preference",
}

# Run in a fresh interpreter: watches /etc/vx.conf with inotify, counts the descriptors
# and threads, imports the module by the name given, and prints what changed.
IMPORT_PROBE = r"""
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
IN_OPEN, IN_ACCESS, IN_NONBLOCK = 0x20, 0x1, 0x800
watch = libc.inotify_init1(IN_NONBLOCK)
assert watch >= 0
assert libc.inotify_add_watch(watch, "/etc/vx.conf", IN_OPEN | IN_ACCESS) >= 0
fds = set(os.listdir("/proc/self/fd"))
threads = len(os.listdir("/proc/self/task"))
module = __import__(sys.argv[1])
buf = ctypes.create_string_buffer(4096)
events = libc.read(watch, buf, 4096)
print "events", max(events, 0)
print "fds", len(set(os.listdir("/proc/self/fd")) - fds)
print "threads", len(os.listdir("/proc/self/task")) - threads
"""


class ImportTest(unittest.TestCase):
    def test_each_name_registers_the_same_methods_and_constants(self):
        for name in NAMES:
            module = __import__(name)
            self.assertEqual(module.__name__, name)
            self.assertIsNone(module.__doc__)
            methods = [n for n in dir(module) if callable(getattr(module, n))]
            self.assertEqual(len(methods), 90, name)
            for constant, value in CONSTANTS:
                self.assertEqual(getattr(module, constant), value)
                self.assertIs(type(getattr(module, constant)), type(value))
            others = set(dir(module)) - set(methods) - set(c for c, _ in CONSTANTS)
            self.assertEqual(others, set(["__name__", "__doc__", "__package__", "__file__"]))
            for method in methods:
                self.assertEqual(getattr(module, method).__doc__, DOCS.get(method), method)
            self.assertEqual(module.CONST("VX_COMMAND_KILL_JOB"), 207)

    def test_all_names_share_one_loaded_library(self):
        for name in NAMES:
            __import__(name)
        with open("/proc/self/maps") as maps:
            files = set(line.split()[4] for line in maps if line.rstrip().endswith("_vx.so"))
        self.assertEqual(len(files), 1)

    def test_import_reads_no_configuration_and_starts_nothing(self):
        with open("/etc/vx.conf", "w") as conf:
            conf.write("supervisor_hosts = 127.0.0.1\n")
        try:
            for name in ("_vx", "_vx25"):
                out = subprocess.check_output([sys.executable, "-c", IMPORT_PROBE, name])
                self.assertEqual(out.split("\n")[:3], ["events 0", "fds 0", "threads 0"], name)
        finally:
            os.remove("/etc/vx.conf")


if __name__ == "__main__":
    unittest.main()
