import os
import re
import sys
import unittest

from .support import ROOT

sys.path.insert(0, ROOT)
from broker import server  # noqa: E402


def contract_names():
    """The first cell of every table row whose cell is one name in backticks."""
    names = set()
    with open(os.path.join(ROOT, "CONTRACT.md"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^\|\s*`([^`]+)`\s*\|", line)
            if m:
                names.add(m.group(1))
    return names


class ContractTest(unittest.TestCase):
    def test_every_row_has_a_handler_and_every_handler_a_row(self):
        documented = contract_names()
        handled = server.handler_names()
        self.assertEqual(sorted(documented - handled), [], "rows without a handler")
        self.assertEqual(sorted(handled - documented), [], "handlers without a row")

    def test_handlers_resolve(self):
        b = server.Broker.__new__(server.Broker)
        for name, (_, method) in server.COMMANDS.items():
            self.assertTrue(callable(getattr(b, method, None)), name)
        for route, method in server.HTTP_ROUTES.items():
            self.assertTrue(callable(getattr(b, method, None)), route)


if __name__ == "__main__":
    unittest.main()
