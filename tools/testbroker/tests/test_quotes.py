import asyncio
import bisect
import json
import random
import unittest

from .support import MANUAL_START, Broker, signed_in, AsyncCase


def manual(seed):
    return {"extends": "default.json", "seed": seed, "clock": {"mode": "manual", "start": MANUAL_START}}


class QuotesTest(AsyncCase):
    @classmethod
    def setUpClass(cls):
        cls.a = Broker(inline=manual(7))
        cls.b = Broker(inline=manual(7))
        cls.c = Broker(inline=manual(8))

    @classmethod
    def tearDownClass(cls):
        for b in (cls.a, cls.b, cls.c):
            b.stop()

    def series(self, broker, frm, to):
        return json.loads(broker.control("GET", "/quotes?active_id=1&from=%d&to=%d" % (frm, to))[1])

    def test_same_seed_same_series_other_seed_other(self):
        frm, to = MANUAL_START - 3600000, MANUAL_START
        a, b, c = (self.series(x, frm, to) for x in (self.a, self.b, self.c))
        self.assertEqual(len(a), 14401)
        self.assertEqual(a, b)
        self.assertNotEqual([x["value"] for x in a], [x["value"] for x in c])
        for q in a[:50]:
            self.assertLess(q["bid"], q["ask"])
            self.assertEqual(round(q["value"], 6), q["value"])

    async def candles(self, client, size, from_id, to_id):
        rid = await client.command("get-candles", {"active_id": 1, "size": size, "from_id": from_id,
                                                   "to_id": to_id, "split_normalization": False}, "2.0")
        return (await client.reply(rid, "candles"))["msg"]["candles"]

    async def test_candles_agree_with_ticks(self):
        client, _ = await signed_in(self.a)
        try:
            gen = random.Random(5)
            history_start = MANUAL_START - 6 * 3600000
            series = self.series(self.a, history_start, MANUAL_START)
            times = [q["t"] for q in series]
            values = [q["value"] for q in series]
            for size, count in [(1, 40), (5, 30), (60, 12), (3600, 3), (86400, 1), (2592000, 1)]:
                with self.subTest(size=size):
                    lo_s = gen.randrange(history_start // 1000, MANUAL_START // 1000 - size * count + 1) \
                        if size * count < 6 * 3600 else history_start // 1000
                    from_id = lo_s // size
                    to_id = from_id + count - 1
                    got = await self.candles(client, size, from_id, to_id)
                    self.assertTrue(got)
                    ids = [c["id"] for c in got]
                    self.assertEqual(ids, list(range(ids[0], ids[0] + len(ids))))
                    for c in got:
                        self.assertEqual(c["from"], c["id"] * size)
                        inside = values[bisect.bisect_left(times, c["from"] * 1000):
                                        bisect.bisect_left(times, c["to"] * 1000)]
                        self.assertEqual(c["open"], inside[0])
                        self.assertEqual(c["close"], inside[-1])
                        self.assertEqual(c["min"], min(inside))
                        self.assertEqual(c["max"], max(inside))
                        self.assertEqual(c["volume"], len(inside))
            # A minute candle is the merge of its twelve 5-second candles.
            minute = (MANUAL_START // 1000 - 1800) // 60
            m = (await self.candles(client, 60, minute, minute))[0]
            parts = await self.candles(client, 5, minute * 12, minute * 12 + 11)
            self.assertEqual(len(parts), 12)
            self.assertEqual((m["open"], m["close"], m["min"], m["max"], m["volume"]),
                             (parts[0]["open"], parts[-1]["close"], min(p["min"] for p in parts),
                              max(p["max"] for p in parts), sum(p["volume"] for p in parts)))
            # Ranges older than the history answer empty; the count forms agree with the range form.
            self.assertEqual(await self.candles(client, 60, 1000, 1010), [])
            rid = await client.command("get-candles", {"active_id": 1, "size": 60, "to": minute * 60 + 59,
                                                       "count": 3}, "2.0")
            by_to = (await client.reply(rid))["msg"]["candles"]
            self.assertEqual(by_to, await self.candles(client, 60, minute - 2, minute))
            rid = await client.command("get-candles", {"active_id": 1, "size": 60, "from": minute * 60,
                                                       "count": 3}, "2.0")
            by_from = (await client.reply(rid))["msg"]["candles"]
            self.assertEqual(by_from, await self.candles(client, 60, minute, minute + 2))
        finally:
            await client.close()

    async def test_first_and_live_candles_match_history(self):
        client, _ = await signed_in(self.b)
        try:
            rid = await client.command("get-first-candles", {"active_id": 1, "split_normalization": False})
            first = (await client.reply(rid))["msg"]["candles_by_size"]
            self.assertEqual(len(first), 19)
            history_start_s = (MANUAL_START - 6 * 3600000) // 1000
            for size in (1, 60, 3600):
                fc = first[str(size)]
                self.assertEqual(fc["id"], history_start_s // size)
                self.assertEqual(await self.candles(client, size, fc["id"], fc["id"]), [fc])
            await client.subscribe("candle-generated", {"active_id": 1, "size": 60})
            self.b.inject({"action": "advance_clock", "ms": 30000})
            live = await client.wait_for(lambda f: f["name"] == "candle-generated")
            cid = live["msg"]["id"]
            n = len(client.frames)
            # The last tick of the minute: the live candle now holds every tick of its id.
            self.b.inject({"action": "advance_clock", "ms": 29750})
            last = await client.wait_for(lambda f: f["name"] == "candle-generated", start=n)
            self.assertEqual(last["msg"]["id"], cid)
            self.b.inject({"action": "advance_clock", "ms": 60000})
            closed = (await self.candles(client, 60, cid, cid))[0]
            live_candle = {k: last["msg"][k] for k in closed}
            self.assertEqual(live_candle, closed)
            self.assertEqual(self.b.state()["now"], MANUAL_START + 119750)
        finally:
            await client.close()


if __name__ == "__main__":
    unittest.main()
