"""The handler conventions as scripts see them: argument errors, results, and that no
call leaks."""

import threading
import unittest

import _vx
import leakcheck


class ConstTest(unittest.TestCase):
    def test_names_give_their_number_as_a_long(self):
        for name, number in [("VX_COMMAND_KILL_JOB", 207), ("VX_REVERSE", 1), (u"VX_REVERSE", 1),
                             ("x", 0), ("", 0), ("vx_command_kill_job", 0)]:
            value = _vx.CONST(name)
            self.assertIs(type(value), long, name)
            self.assertEqual(value, number, name)

    def test_arguments_the_parser_refuses(self):
        for args, error in [(("a\0b",), TypeError), ((u"\xe9",), UnicodeEncodeError),
                            ((), TypeError), ((1,), TypeError), ((None,), TypeError),
                            (("a", "b"), TypeError)]:
            self.assertRaises(error, _vx.CONST, *args)

    def test_calls_leak_nothing(self):
        leakcheck.flat(self, _vx.CONST, ("VX_COMMAND_KILL_JOB",))
        leakcheck.flat(self, _vx.CONST, ("a\0b",))
        leakcheck.flat(self, _vx.archivejob, ("f", {"name": "n"}, 300))


def depth(value):
    levels = 0
    while isinstance(value, list) and value:
        value = value[0]
        levels += 1
    return levels


class PackageStrToDictTest(unittest.TestCase):
    def test_package_texts_read_back_as_values(self):
        for text, value in [("", None), ("(=(a=1)(b=(=2)(=x)))", {"a": "1", "b": ["2", "x"]}),
                            ("(=(=1)(b=2))", ["1", "2"]), ("(=v)", "v"), ("(=)", None),
                            ("garbage", None), ("(=(a=", {"a": None}), (")))", None),
                            ("(=(k=\\(\\=\\)))", {"k": "(=)"})]:
            self.assertEqual(_vx.packageStrToDict(text), value, text)

    def test_deep_text_is_cut_at_the_readers_bound_on_a_small_stack(self):
        text = "(=" * 5000 + ")" * 5000
        result = []
        threading.stack_size(256 * 1024)
        try:
            reader = threading.Thread(target=lambda: result.append(_vx.packageStrToDict(text)))
            reader.start()
            reader.join()
        finally:
            threading.stack_size(0)
        self.assertEqual(len(result), 1)
        self.assertTrue(4000 < depth(result[0]) < 4096, depth(result[0]))

    def test_arguments_the_parser_refuses(self):
        for args in [(), (None,), (1,), ("a\0b",)]:
            self.assertRaises(TypeError, _vx.packageStrToDict, *args)

    def test_calls_leak_nothing(self):
        leakcheck.flat(self, _vx.packageStrToDict, ("(=(a=1)(b=(=2)(=x)))",))
        leakcheck.flat(self, _vx.packageStrToDict, ("garbage(((",))
        leakcheck.flat(self, _vx.packageStrToDict, (None,))


if __name__ == "__main__":
    unittest.main()
