"""Seeded quote series and the candles built from it.

The log-price of an asset is anchored at every hour boundary (a pure function of the
seed, the asset and the hour) and walks between two anchors as a Brownian bridge, so
any hour is computed alone and cached. Ticks lie every `tick_ms` from the Unix epoch.
"""
import math

from . import rng

CANDLE_SIZES = [1, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 14400,
                28800, 43200, 86400, 604800, 2592000]


def round_to(value, precision):
    scale = 10 ** precision
    return math.floor(value * scale + 0.5) / scale


class QuoteModel:
    def __init__(self, seed, assets, tick_ms, history_start_ms):
        self.seed = int(seed)
        self.assets = {int(a["id"]): a for a in assets}
        self.tick_ms = int(tick_ms)
        self.ticks_per_hour = 3600000 // self.tick_ms
        self.history_start_ms = int(history_start_ms)
        self.first_tick = -(-self.history_start_ms // self.tick_ms)
        self._hours = {}
        self._summaries = {}

    # -- ticks ---------------------------------------------------------------
    def _anchor(self, asset, hour):
        gen = rng.SplitMix64(rng.key(self.seed, asset["id"], hour, 1))
        sigma_day = float(asset.get("daily_volatility", 0.01))
        return math.log(float(asset["base_price"])) + 0.15 * sigma_day * gen.normals(1)[0]

    def _hour(self, asset_id, hour):
        cached = self._hours.get((asset_id, hour))
        if cached is not None:
            return cached
        asset = self.assets[asset_id]
        n = self.ticks_per_hour
        sigma_tick = float(asset.get("daily_volatility", 0.01)) / math.sqrt(n * 24)
        a = self._anchor(asset, hour)
        b = self._anchor(asset, hour + 1)
        steps = rng.SplitMix64(rng.key(self.seed, asset_id, hour, 2)).normals(n)
        walk = [0.0] * (n + 1)
        acc = 0.0
        for i in range(n):
            acc += steps[i] * sigma_tick
            walk[i + 1] = acc
        end = walk[n]
        precision = int(asset.get("precision", 6))
        prices = [round_to(math.exp(a + (b - a - end) * i / n + walk[i]), precision)
                  for i in range(n)]
        if len(self._hours) > 4096:
            self._hours.clear()
        self._hours[(asset_id, hour)] = prices
        return prices

    def price_at_tick(self, asset_id, k):
        hour, i = divmod(k, self.ticks_per_hour)
        return self._hour(asset_id, hour)[i]

    def tick_of(self, ms):
        """The last tick at or before ms."""
        return ms // self.tick_ms

    def quote(self, asset_id, now_ms):
        """(tick time ms, value, bid, ask) of the last tick at or before now."""
        k = self.tick_of(now_ms)
        value = self.price_at_tick(asset_id, k)
        asset = self.assets[asset_id]
        half = float(asset.get("spread", 0)) / 2
        precision = int(asset.get("precision", 6))
        return (k * self.tick_ms, value, round_to(value - half, precision),
                round_to(value + half, precision))

    def series(self, asset_id, from_ms, to_ms, now_ms):
        lo = max(-(-from_ms // self.tick_ms), self.first_tick)
        hi = min(to_ms // self.tick_ms, self.tick_of(now_ms))
        asset = self.assets[asset_id]
        half = float(asset.get("spread", 0)) / 2
        precision = int(asset.get("precision", 6))
        out = []
        for k in range(lo, hi + 1):
            v = self.price_at_tick(asset_id, k)
            out.append({"t": k * self.tick_ms, "value": v,
                        "bid": round_to(v - half, precision), "ask": round_to(v + half, precision)})
        return out

    # -- candles -------------------------------------------------------------
    def _aggregate(self, asset_id, lo, hi):
        """(open, close, min, max, count) of ticks lo..hi inclusive, or None."""
        if hi < lo:
            return None
        n = self.ticks_per_hour
        result = None
        k = lo
        while k <= hi:
            hour, i = divmod(k, n)
            end = min(hi, (hour + 1) * n - 1)
            j = end - hour * n
            if i == 0 and j == n - 1:
                part = self._summaries.get((asset_id, hour))
                if part is None:
                    prices = self._hour(asset_id, hour)
                    part = (prices[0], prices[-1], min(prices), max(prices), n)
                    self._summaries[(asset_id, hour)] = part
            else:
                prices = self._hour(asset_id, hour)[i:j + 1]
                part = (prices[0], prices[-1], min(prices), max(prices), len(prices))
            if result is None:
                result = part
            else:
                result = (result[0], part[1], min(result[2], part[2]), max(result[3], part[3]),
                          result[4] + part[4])
            k = end + 1
        return result

    def candle(self, asset_id, size, cid, now_ms):
        """The candle of id cid (from = cid * size seconds), from the ticks in the window; None when empty."""
        start_ms = cid * size * 1000
        end_ms = start_ms + size * 1000
        lo = max(-(-start_ms // self.tick_ms), self.first_tick)
        hi = min((end_ms - 1) // self.tick_ms, self.tick_of(now_ms))
        agg = self._aggregate(asset_id, lo, hi)
        if agg is None:
            return None
        return {"id": cid, "from": cid * size, "to": cid * size + size,
                "open": agg[0], "close": agg[1], "min": agg[2], "max": agg[3], "volume": agg[4]}

    def first_candle(self, asset_id, size, now_ms):
        cid = (self.first_tick * self.tick_ms) // 1000 // size
        return self.candle(asset_id, size, cid, now_ms)

    def candles_range(self, asset_id, size, from_id, to_id, now_ms, only_closed=False, limit=5000):
        now_id = now_ms // 1000 // size
        first_id = (self.first_tick * self.tick_ms) // 1000 // size
        lo = max(from_id, first_id)
        hi = min(to_id, now_id - 1 if only_closed else now_id, lo + limit - 1)
        out = []
        for cid in range(lo, hi + 1):
            c = self.candle(asset_id, size, cid, now_ms)
            if c is not None:
                out.append(c)
        return out
