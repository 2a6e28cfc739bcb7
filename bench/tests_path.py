"""Puts the tests' Python helpers on the import path of the benchmark scripts, which import
this module first: tests/ for tests/harness, and tests/sound for the sound tests' helpers.
(The tests themselves get tests/ through PYTHONPATH, which CTest sets.)"""

import os
import sys

_TESTS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests")
sys.path[:0] = [_TESTS, os.path.join(_TESTS, "sound")]
