"""Deterministic random numbers: SplitMix64 with Box-Muller normals in a fixed order.

Written out here (not Python's `random`) so the series is the same on every Python
and can be recomputed in another language from the same description.
"""
import math

MASK64 = (1 << 64) - 1
GOLDEN = 0x9E3779B97F4A7C15


def mix64(z):
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9 & MASK64
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB & MASK64
    return z ^ (z >> 31)


def key(*parts):
    """Folds integers into one 64-bit stream key, in order."""
    h = 0
    for p in parts:
        h = mix64((h + GOLDEN + (p & MASK64)) & MASK64)
    return h


class SplitMix64:
    def __init__(self, seed):
        self.state = seed & MASK64

    def next_u64(self):
        self.state = (self.state + GOLDEN) & MASK64
        return mix64(self.state)

    def uniform(self):
        """In (0, 1]: never 0, so the logarithm below is finite."""
        return ((self.next_u64() >> 11) + 1) * (1.0 / 9007199254740992.0)

    def normals(self, count):
        """count standard normals; each pair draws u1 then u2, cosine first then sine."""
        out = []
        while len(out) < count:
            u1 = self.uniform()
            u2 = self.uniform()
            r = math.sqrt(-2.0 * math.log(u1))
            out.append(r * math.cos(2.0 * math.pi * u2))
            out.append(r * math.sin(2.0 * math.pi * u2))
        del out[count:]
        return out
