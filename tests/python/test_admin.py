"""The configuration, text utility and administration methods and the user, resource and
preference queries as scripts see them, against vx_test_peer's farm on 127.0.0.1: what
each method sends and gives back, the argument guards, and that no call leaks."""

import ast
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import unittest

import _vx
import leakcheck
from testpeer import Peer

LOOPBACK = "127.0.0.1"
# The key the supervisor decrypts passwords with.
MODULUS = int("3b81f4c6a2d09e57c3f6a1b8d4e2095c7a6f3e1d8b4c2a90f5e7d3c1b9a8f064", 16)
EXPONENT = int("5354f7e4", 16)


def encrypted(password):
    """The password encrypted as the farm expects: blocks of 16 bytes (NUL-padded), each
    raised to the key's power and written as 64 hexadecimal digits."""
    out = []
    for at in range(0, len(password), 16):
        block = password[at:at + 16].ljust(16, "\0")
        out.append("%064x" % pow(int(block.encode("hex"), 16), EXPONENT, MODULUS))
    return "".join(out)


class Isolated(unittest.TestCase):
    def setUp(self):
        if os.path.exists("/etc/vx.conf"):
            os.remove("/etc/vx.conf")
        _vx.setsupervisor(LOOPBACK)
        _vx.settimeout(2000)

    tearDown = setUp

    def sent(self, peer, count):
        """The tags and contents of the requests the peer logged."""
        return [(r["tag"], r["content"]) for r in peer.requests(count)]


class RangeTest(unittest.TestCase):
    def test_ranges_split_into_one_text_per_frame_or_name(self):
        for args, texts in [
                (("1-3",), ["1", "2", "3"]),
                (("1-3", "7"), ["1", "2", "3", "7"]),
                ((5, "8-7"), ["5", "8", "7"]),
                (("3,1,3",), ["3", "1", "3"]),
                (("shot[08-10].exr",), ["shot08.exr", "shot09.exr", "shot10.exr"]),
                (("a[1-2],b",), ["a1", "a2", "b"]),
                (("",), []),
                ((None,), [])]:
            self.assertEqual(_vx.rangesplit(*args), texts, args)
        self.assertIsNone(_vx.rangesplit())

    def test_ranges_chunk_into_sorted_pieces_of_at_most_n_frames(self):
        for args, chunks in [
                ((2, "1-5"), ["1-2", "3-4", "5"]),
                ((2, "1-3", "7"), ["1-2", "3", "7"]),
                ((10, "5,1-3,2"), ["1-3", "5"]),
                (("3", "1-6"), ["1-3", "4-6"]),
                ((0, "1-5"), []),
                ((-1, "1-5"), []),
                ((2, ""), [])]:
            self.assertEqual(_vx.rangechunk(*args), chunks, args)
        self.assertEqual(_vx.rangechunk(2), [])
        self.assertEqual(_vx.rangechunk(), [])

    def test_a_range_past_the_frame_bound_raises_instead_of_coming_back_cut(self):
        refusal = "range texts name more than 10000000 frames or 268435456 bytes of names"
        for method, args in [
                (_vx.rangechunk, (10 ** 6, "1-2000000000")),
                (_vx.rangechunk, (2, "1-5,6-12000000")),
                (_vx.rangechunk, (2, "1-5", "1-9999996")),  # past it only once joined
                (_vx.rangesplit, ("1-5,6-12000000",)),
                (_vx.rangesplit, ("a[1-5],b[6-12000000]",)),
                (_vx.rangesplit, ("a[1-3],%s[1-9999]" % ("p" * 100000),)),  # a gigabyte of names
        ]:
            with self.assertRaises(RuntimeError) as caught:
                method(*args)
            self.assertEqual(str(caught.exception), refusal, args)
        # At the bound the frames come back whole; an element that is not well formed
        # still ends the reading quietly.
        self.assertEqual(_vx.rangechunk(10 ** 6, "1-10000000"), ["%d-%d" % (k + 1, k + 10 ** 6) for k in range(0, 10 ** 7, 10 ** 6)])
        self.assertEqual(_vx.rangesplit("1-3,x,6-12000000"), ["1", "2", "3"])

    def test_memory_running_out_is_memory_error_not_the_bound(self):
        if os.environ.get("VX_TEST_SANITIZED"):
            self.skipTest("the address sanitizer reserves more address space than the cap")
        # The address space is capped 4 MB above what the interpreter holds: the 8 MB of
        # frames that "1-2000000" needs cannot be had, though the text is well within the
        # frame bound. Each text is expanded in a fresh interpreter of its own.
        child = "\n".join([
            "import resource, _vx",
            "pages = int(open('/proc/self/statm').read().split()[0])",
            "cap = pages * resource.getpagesize() + (4 << 20)",
            "resource.setrlimit(resource.RLIMIT_AS, (cap, cap))",
            "try:",
            "    _vx.rangesplit(%r)",
            "    print('returned')",
            "except MemoryError:",
            "    print('MemoryError')",
            "except RuntimeError as e:",
            "    print(e)"])
        for text in ["1-2000000", "shot.[1-2000000].exr"]:
            out = subprocess.check_output([sys.executable, "-c", child % text])
            self.assertEqual(out.strip(), "MemoryError", text)

    def test_calls_leak_nothing(self):
        leakcheck.flat(self, _vx.rangesplit, ("a[1-20]",), times=2000)
        leakcheck.flat(self, _vx.rangechunk, (3, "1-100"), times=2000)


class ConfigTextTest(unittest.TestCase):
    def test_texts_and_dicts_convert_both_ways(self):
        section = _vx.configStrToDict("a = 1\nb = 'x y' # note\n# c = 3\n[head]\nd=\n")
        self.assertEqual(section, {"a": "1", "b": "x y", "d": ""})
        self.assertEqual(_vx.configDictToStr({"a": "2"}, "a = 1\n# keep\nb = 4\n"), "a = 2\n# keep\n#b = 4\n")
        self.assertEqual(_vx.configStrToDict(_vx.configDictToStr(section, "")), section)

    def test_a_value_that_would_not_read_back_is_left_out_with_a_warning(self):
        # (options, template, what the text reads back as, values left out)
        five = {"a": "x{\ny", "b": "2", "c": "3", "d": "4", "e": "5"}
        cases = [
            ({"cmd": "echo x}\nsupervisor = evil.example.com"}, "", {}, 1),
            ({"cmd": "if x {\n  y", "supervisor": "good"}, "", {"supervisor": "good"}, 1),
            (five, "", dict((k, v) for k, v in five.items() if k != "a"), 1),
            ({"cmd": "a\r\nb", "supervisor": "good"}, "cmd = old\nsupervisor = old\n", {"supervisor": "good"}, 1),
            # What reads back keeps its bytes.
            ({"cmd": "if x {\n  y\n}", "say": "it's \"so\""}, "# cmd = old\n", None, 0),
        ]
        code = "import _vx\nprint repr([_vx.configDictToStr(o, t) for o, t in %r])" % [c[:2] for c in cases]
        out = subprocess.check_output([sys.executable, "-c", code])
        texts = ast.literal_eval(out.splitlines()[-1])
        for (options, templ, back, left_out), text in zip(cases, texts):
            self.assertEqual(_vx.configStrToDict(text), options if back is None else back, text)
        self.assertEqual(texts[-1], "cmd = {if x {\n  y\n}}\n# these are not included in the template\n"
                                    "say = {it's \"so\"}\n\n")
        warnings = [l for l in out.splitlines() if "WARNING: " in l]
        self.assertEqual(len(warnings), sum(c[3] for c in cases), out)
        self.assertTrue(all("left out" in l for l in warnings), warnings)

    def test_what_is_no_configuration_gives_the_empty_text(self):
        for args, text in [(({}, "x"), "x\n"), (({}, "x = 1"), "#x = 1\n"), (("x", "y"), ""), (({},), ""), ((), ""),
                           ((None, "a = 1\n"), "")]:
            self.assertEqual(_vx.configDictToStr(*args), text, args)
        self.assertRaises(TypeError, _vx.configStrToDict, 1)
        self.assertRaises(TypeError, _vx.configStrToDict)


class PasswordTextTest(unittest.TestCase):
    def test_passwords_encrypt_with_the_farms_key(self):
        for password in ["pw", "", "sixteen bytes!!!", "seventeen bytes!!", u"ascii"]:
            self.assertEqual(_vx.encryptpassword(password), encrypted(str(password)), password)

    def test_what_the_parser_refuses_is_the_empty_text_without_an_exception(self):
        for args in [(u"\xe9",), (), (1,), ("a\0b",), ("a", "b")]:
            self.assertEqual(_vx.encryptpassword(*args), "", args)

    def test_calls_leak_nothing(self):
        leakcheck.flat(self, _vx.encryptpassword, ("pw",), times=2000)
        leakcheck.flat(self, _vx.encryptpassword, (u"\xe9",), times=2000)


class JobTypeTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        os.makedirs(os.path.join(self.dir, "maya"))
        with open(os.path.join(self.dir, "maya", "job.conf"), "w") as conf:
            conf.write("icon = maya.png\nbinding = python\n")
        os.environ["VXPATH"] = self.dir

    def tearDown(self):
        del os.environ["VXPATH"]
        shutil.rmtree(self.dir)

    def test_keys_of_a_job_type(self):
        self.assertEqual(_vx.jobconfig("maya", "binding"), "python")
        self.assertEqual(_vx.jobconfig("maya", "icon", 1), os.path.join(self.dir, "maya", "maya.png"))
        self.assertEqual(_vx.jobconfig("maya", "icon", 256), "maya.png")
        self.assertEqual(_vx.jobconfig("maya", "absent"), "")
        self.assertEqual(_vx.jobconfig("nuke", "binding"), "")
        self.assertIn("maya", _vx.jobtypeavailable())
        self.assertIn("maya", _vx.jobtypeavailable(self.dir))

    def test_fewer_than_two_arguments_raise(self):
        for args in [(), ("maya",)]:
            with self.assertRaises(TypeError) as caught:
                _vx.jobconfig(*args)
            self.assertEqual(str(caught.exception), "jobconfig() takes at least 2 arguments")


class ConfigurationQueryTest(Isolated):
    def test_the_local_configuration_is_the_client_file(self):
        with open("/etc/vx.conf", "w") as conf:
            conf.write("client_timeout = 1234\nsupervisor_host = farm\n")
        self.assertEqual(_vx.localconfig(), {"client_timeout": "1234", "supervisor_host": "farm"})
        os.remove("/etc/vx.conf")
        self.assertEqual(_vx.localconfig(1, 2), {})

    def test_the_supervisors_configuration_or_an_empty_dict(self):
        with Peer(farm=True):
            self.assertEqual(_vx.supervisorconfig(), {"supervisor_max_jobs": "100",
                                                      "supervisor_log": "/var/log/supervisor"})
            self.assertEqual(_vx.workerconfig("no-such-worker.invalid"), {})
        self.assertEqual(_vx.supervisorconfig(), {})
        self.assertRaises(TypeError, _vx.workerconfig, 1)


class PasswordTest(Isolated):
    def test_a_new_password_goes_encrypted_for_the_user_and_domain(self):
        me = pwd.getpwuid(os.getuid()).pw_name
        with Peer(farm=True) as peer:
            for args, user, domain in [(("pw",), me, None), (("ann", "pw"), "ann", None),
                                       (("ann", "pw", "studio"), "ann", "studio"), (("", "pw", ""), me, None)]:
                self.assertEqual(_vx.updatepassword(*args), 1, args)
            requests = self.sent(peer, 4)
        self.assertEqual(len(requests), 4)
        for (tag, content), (args, user, domain) in zip(requests, [
                (None, me, None), (None, "ann", None), (None, "ann", "studio"), (None, me, None)]):
            self.assertEqual(tag, 1011)
            self.assertIn("<user_name>%s</user_name>" % user, content)
            if domain:
                self.assertIn("<user_domain>%s</user_domain>" % domain, content)
            self.assertIn(encrypted("pw"), content)
            self.assertNotIn("pw", content)

    def test_counts_out_of_range_send_nothing_and_wrong_items_raise(self):
        with Peer(farm=True) as peer:
            self.assertEqual(_vx.updatepassword(), 0)
            self.assertEqual(_vx.updatepassword("a", "b", "c", "d"), 0)
            for args in [(3,), ("ann", None), ("a", "b", ["c"])]:
                self.assertRaises(TypeError, _vx.updatepassword, *args)
            self.assertEqual(peer.requests(1, wait=0.5), [])

    def test_checks_and_rights(self):
        with Peer(farm=True):
            self.assertIs(_vx.checkpassword(), True)
            self.assertIs(_vx.isadmin("admin"), True)
            self.assertIs(_vx.isadmin(u"admin"), True)
            self.assertIs(_vx.isadmin("u"), False)
            for args in [(), (3,), (None,)]:
                self.assertRaises(TypeError, _vx.isadmin, *args)
        with Peer("port=supervisor,tag=1032,reply=3", "port=supervisor,tag=117,reply=4"):
            self.assertIs(_vx.checkpassword(), False)
            self.assertIs(_vx.isadmin("admin"), False)

    def test_checks_leak_nothing(self):
        # Each call is a loopback conversation with the peer (a fraction of a millisecond),
        # so the checks make the full ten thousand calls.
        with Peer(farm=True, lifetime=300):
            leakcheck.flat(self, _vx.isadmin, ("u",), times=10000)
            leakcheck.flat(self, _vx.isadmin, ("admin",), times=10000)
            leakcheck.flat(self, _vx.checkpassword, (), times=10000)
            # Failed calls answer False too: the peer must still be answering.
            self.assertIs(_vx.isadmin("admin"), True)


class AdministrationTest(Isolated):
    def test_the_supervisors_commands(self):
        with Peer(farm=True) as peer:
            self.assertIs(_vx.admincommandstr("backup_supervisor"), True)
            self.assertEqual(self.sent(peer, 1)[0][0], 1025)
            self.assertIn("backup_supervisor", self.sent(peer, 1)[0][1])
        with Peer("port=supervisor,tag=1025,reply=3"):
            self.assertIs(_vx.admincommandstr("reset_supervisor"), False)
        self.assertRaises(TypeError, _vx.admincommandstr, 1)

    def test_orders_answer_with_their_users_and_hosts_each_time_anew(self):
        with Peer(farm=True) as peer:
            first = _vx.admincommand({"userlist": "u1", "workers": ["w1", "w2"], "action": 5,
                                      "config": {"w1": {"slots": "4"}, "w2": 3}})
            second = _vx.admincommand({"action": 5})
            requests = self.sent(peer, 2)
        self.assertEqual(first, {"userlist": ["u1"], "hostnames": ["w1", "w2"]})
        self.assertEqual(second, {})
        tag, content = requests[0]
        self.assertEqual(tag, 1040)
        self.assertIn("u1", content)
        self.assertIn("slots", content)
        self.assertEqual(content.count("<name>"), 1, content)

    def test_orders_that_are_no_dict_or_fail_give_none(self):
        with Peer("port=supervisor,tag=1040,reply=3") as peer:
            self.assertIsNone(_vx.admincommand({"action": 5}))
            self.assertEqual(_vx.error(), "access denied")
            for args in [(), ("x",), (None,)]:
                self.assertIsNone(_vx.admincommand(*args))
            self.assertEqual(len(peer.requests(2, wait=0.5)), 1)

    def test_worker_locks_name_the_workers_reached(self):
        with Peer(farm=True) as peer:
            self.assertEqual(_vx.workerlock("x"), ["w1", "w2:50011"])
            self.assertEqual(_vx.workerlock({"name": ("a", None, "b")}, "y", "ignored"), ["a:50011", "b:50011"])
            self.assertEqual(_vx.workerlock(7), ["w1", "w2:50011"])
            requests = self.sent(peer, 3)
        self.assertEqual([tag for tag, _ in requests], [1026] * 3)
        self.assertIn(">x<", requests[0][1])
        self.assertNotIn("<filter>", requests[0][1])
        self.assertIn(">y<", requests[1][1])
        self.assertIn(">7<", requests[2][1])

    def test_a_worker_lock_needs_its_text(self):
        with Peer(farm=True) as peer:
            for args in [(), ({"name": "a"},)]:
                self.assertRaises(TypeError, _vx.workerlock, *args)
            self.assertEqual(peer.requests(1, wait=0.5), [])

    def test_resources_update_and_read_back(self):
        with Peer(farm=True) as peer:
            self.assertEqual(_vx.getresources(), {"global.tokens": (1, 4), "license.render": (0, 10)})
            self.assertIs(_vx.updateresource("global.tokens", 2, 5), True)
            self.assertIs(_vx.updateresource("license.extra", 0, 3), True)
            self.assertEqual(_vx.getresources(), {"global.tokens": (2, 5), "license.render": (0, 10),
                                                  "license.extra": (0, 3)})
            self.assertIn("<name>tokens</name>", self.sent(peer, 4)[1][1])
            self.assertRaises(TypeError, _vx.updateresource, "global.tokens", "1", 4)

    def test_users_with_their_groups(self):
        with Peer(farm=True):
            self.assertEqual(_vx.getusers(), {"ann": {"": 5, "lighting": 3, "comp": 7}, "bob": {"": 1}})

    def test_failed_user_and_resource_queries_raise_ioerror(self):
        with Peer("port=supervisor,tag=1008,reply=4", "port=supervisor,tag=1020,reply=3"):
            for method, text in [(_vx.getusers, "Unable to retrieve user permission values"),
                                 (_vx.getresources, "Unable to retrieve global resources")]:
                with self.assertRaises(IOError) as caught:
                    method()
                self.assertEqual(str(caught.exception), text)

    def test_worker_updates(self):
        with Peer(farm=True) as peer:
            self.assertIs(_vx.updateworkerresources(LOOPBACK, "host.gpus=2"), True)
            self.assertIs(_vx.updateworkerproperties(LOOPBACK, "os=linux"), True)
            tags = [(r["service"], r["tag"]) for r in peer.requests(4)]
            self.assertIn(("worker", 1034), tags)
            self.assertIn(("worker", 1033), tags)
        self.assertRaises(TypeError, _vx.updateworkerresources, LOOPBACK)


class PreferenceTest(Isolated):
    def test_preferences_set_read_and_delete(self):
        with Peer(farm=True) as peer:
            self.assertIs(_vx.setpreference("t", "p", "v", "tier", "preset", "u", 1), True)
            self.assertIs(_vx.setpreference("t", "p", "w", "tier2", "preset", "u", True), True)
            self.assertIs(_vx.setpreference("t", "q", "x", "tier", "preset", "u", False), True)
            self.assertIs(_vx.setpreference("t", "q", "y", "tier", "preset", "u", "x"), True)
            self.assertEqual([r["mandate"] for r in _vx.getpreferences("t", "q")], [0])
            rows = _vx.getpreferences("t", "p")
            self.assertEqual([(r["entity_value"], r["tier"], r["mandate"]) for r in rows],
                             [("v", "tier", 0), ("w", "tier2", 1)])
            self.assertEqual(set(rows[0]), set(["id", "type", "entity_path", "entity_value", "tier", "preset",
                                                "user", "mandate"]))
            self.assertIs(_vx.deletepreference("t", "p", "tier", "preset", "u"), True)
            self.assertIs(_vx.deletepreference("t", "p", "tier", "preset", "u"), False)
            self.assertEqual(_vx.error(), "no such preference")
            self.assertEqual([r["tier"] for r in _vx.getpreferences("t", "p")], ["tier2"])
            self.assertEqual(_vx.getpreferences("t", "none"), [])
            sent = [content for tag, content in self.sent(peer, 10) if tag == 1502]
        self.assertIn("<mandate>0</mandate>", sent[0])
        self.assertIn("<mandate>1</mandate>", sent[1])
        self.assertIn("<mandate>0</mandate>", sent[3])

    def test_other_counts_give_none_and_other_items_raise_before_sending(self):
        with Peer(farm=True) as peer:
            for method, args in [(_vx.setpreference, ("t", "p", "v", "tier", "preset", "u")),
                                 (_vx.setpreference, ()),
                                 (_vx.deletepreference, ("t", "p", "tier", "preset")),
                                 (_vx.deletepreference, ("t", "p", "tier", "preset", "u", "x")),
                                 (_vx.getpreferences, ("t",)),
                                 (_vx.getpreferences, ("t", "p", "x"))]:
                self.assertIsNone(method(*args), (method.__name__, args))
            for method, args in [(_vx.setpreference, ("t", "p", 3, "tier", "preset", "u", True)),
                                 (_vx.deletepreference, ("t", None, "tier", "preset", "u")),
                                 (_vx.getpreferences, ("t", 1))]:
                self.assertRaises(TypeError, method, *args)
            self.assertEqual(peer.requests(1, wait=0.5), [])

    def test_a_refused_preference_is_false_with_the_reason(self):
        with Peer("port=supervisor,tag=1502,reply=3", "port=supervisor,tag=1501,reply=4"):
            self.assertIs(_vx.setpreference("t", "p", "v", "tier", "preset", "u", True), False)
            self.assertEqual(_vx.error(), "access denied")
            self.assertIsNone(_vx.getpreferences("t", "p"))


if __name__ == "__main__":
    unittest.main()
