"""Scenario files: JSON with "extends" naming another file; objects merge, arrays replace."""
import json
import os

SCENARIO_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "scenarios")


def merge(base, over):
    if isinstance(base, dict) and isinstance(over, dict):
        out = dict(base)
        for k, v in over.items():
            out[k] = merge(base[k], v) if k in base else v
        return out
    return over


def resolve(data, directory, depth=0):
    if depth > 16:
        raise ValueError("scenario extends itself")
    parent = data.get("extends")
    if not parent:
        return data
    path = parent if os.path.isabs(parent) else os.path.join(directory, parent)
    if not os.path.exists(path):
        path = os.path.join(SCENARIO_DIR, os.path.basename(parent))
    with open(path, encoding="utf-8") as f:
        base = resolve(json.load(f), os.path.dirname(path), depth + 1)
    child = {k: v for k, v in data.items() if k != "extends"}
    return merge(base, child)


def load(path):
    if not os.path.exists(path) and not os.path.isabs(path):
        path = os.path.join(SCENARIO_DIR, path)
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    return resolve(data, os.path.dirname(os.path.abspath(path)))


def load_inline(data):
    return resolve(data, SCENARIO_DIR)
