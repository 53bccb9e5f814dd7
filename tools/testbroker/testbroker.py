#!/usr/bin/python3 -I
"""Entry point: /usr/bin/python3 -I tools/testbroker/testbroker.py --scenario FILE ..."""
import os
import sys

# Isolated mode leaves the script's folder off the module path.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from broker.main import main  # noqa: E402

if __name__ == "__main__":
    main()
