"""Runs a few statements of the module in a fresh interpreter and reports how they ended,
how far the interpreter's peak memory grew while they ran and the processor time they
took, so that a test can show a call builds little before it fails, without the test
process's own history in the figure.

    outcome, kib, seconds = peak.run("_vx.kill('0-9999999')")

outcome is "returned" or the text of the RuntimeError the statements raised; the child
sees the same environment (and so the same /etc/vx.conf and test peer) as the caller.
"""

import subprocess
import sys

# The processor seconds a refusal may take: a backstop against a call that runs away,
# ten times what the slowest refusal of the tests takes under the sanitizers (one that
# builds up to a conversion's bound before the bound stops it). What a refusal builds is
# counted by its peak, what it walks by the bound it names; its time tells less.
MOST_SECONDS = 150.0

_CHILD = r"""
import resource, sys
import _vx
_vx.setsupervisor("127.0.0.1")
_vx.settimeout(5000)
%s
def cpu():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime
before, start = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, cpu()
try:
%s
    outcome = "returned"
except RuntimeError as e:
    outcome = str(e)
seconds = cpu() - start
sys.stdout.write("%%s\n%%d\n%%f\n" %% (outcome, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before, seconds))
"""


def run(statements, setup=""):
    """(outcome, peak growth in KiB, processor seconds) of statements (run after setup)."""
    body = "\n".join("    " + line for line in statements.splitlines())
    child = subprocess.Popen([sys.executable, "-c", _CHILD % (setup, body)], stdout=subprocess.PIPE)
    out = child.communicate()[0]
    if child.returncode != 0:
        raise AssertionError("child interpreter failed (%d): %r" % (child.returncode, out))
    outcome, kib, seconds = out.splitlines()[-3:]
    return outcome, int(kib), float(seconds)
