import copy
import json
import os
import unittest

from .support import MANUAL_START, ROOT, Broker, signed_in, AsyncCase

T0 = MANUAL_START // 1000


def trading_scenario():
    with open(os.path.join(ROOT, "scenarios", "default.json")) as f:
        assets = json.load(f)["assets"]
    flat = copy.deepcopy(assets[0])
    flat.update(id=900, name="front.TESTFLAT", ticker="TESTFLAT", precision=4, base_price=1.0)
    halted = copy.deepcopy(assets[0])
    halted.update(id=901, name="front.HALTED", ticker="HALTED", suspended=True)
    return {"extends": "default.json", "clock": {"mode": "manual", "start": MANUAL_START},
            "assets": assets + [flat, halted]}


def open_body(**kw):
    body = {"user_balance_id": 5101, "active_id": 1, "option_type_id": 3, "direction": "call",
            "expired": T0 + 60, "refund_value": 0, "price": 100, "value": 1085000, "profit_percent": 85}
    body.update(kw)
    return body


class TradingTest(AsyncCase):
    @classmethod
    def setUpClass(cls):
        cls.broker = Broker(inline=trading_scenario())

    @classmethod
    def tearDownClass(cls):
        cls.broker.stop()

    def setUp(self):
        self.assertEqual(self.broker.control("POST", "/reset")[0], 200)

    async def buy(self, client, **kw):
        rid = await client.command("binary-options.open-option", open_body(**kw), "1.0")
        return await client.reply(rid, "option")

    async def test_refusals(self):
        client, _ = await signed_in(self.broker)
        try:
            cases = [
                ("stake above the balance", {"price": 15000}, 4128),
                ("stake below the minimum", {"price": 0.5}, 4001),
                ("expiration off the grid", {"expired": T0 + 90}, 4021),
                ("expiration beyond the count", {"expired": T0 + 360}, 4021),
                ("asset suspended", {"active_id": 901}, 4037),
                ("unknown asset", {"active_id": 12345}, 4037),
                ("another user's balance", {"user_balance_id": 9901}, 4001),
            ]
            for label, kw, code in cases:
                with self.subTest(label):
                    f = await self.buy(client, **kw)
                    self.assertEqual(f["status"], code)
                    self.assertEqual(f["msg"]["code"], code)
                    self.assertTrue(f["msg"]["message"])
            self.broker.inject({"action": "advance_clock", "ms": 56000})
            f = await self.buy(client)  # 4 s before the expiration, inside the 5 s deadtime
            self.assertEqual(f["status"], 4021)
            state = self.broker.state()
            self.assertEqual([b["amount"] for b in state["balances"] if b["id"] == 5101], [10000])
            self.assertEqual(state["positions"], [])
        finally:
            await client.close()

    def find_moves(self):
        """Opening minutes whose quote at :30 against the close at the next minute rises, falls, stays."""
        series = json.loads(self.broker.control(
            "GET", "/quotes?active_id=900&from=%d&to=%d&ahead=1" % (MANUAL_START, MANUAL_START + 3 * 3600000))[1])
        value = {q["t"]: q["value"] for q in series}
        found = {}
        for k in range(1, 180):
            o = value[MANUAL_START + k * 60000 + 30000]
            c = value[MANUAL_START + (k + 1) * 60000]
            move = "up" if c > o else "down" if c < o else "equal"
            found.setdefault(move, k)
            if len(found) == 3:
                return found
        self.fail("no minute for every move: %s" % found)

    async def test_purchase_and_expiry(self):
        client, _ = await signed_in(self.broker)
        try:
            # A good purchase: one debit, the open position, then the balance with the next index.
            index0 = self.broker.state()["balance_index"]
            n = len(client.frames)
            f = await self.buy(client, active_id=900, value=1000000)
            self.assertEqual(f["status"], 2000)
            oid = f["msg"]["id"]
            pos = await client.wait_for(lambda x: x["name"] == "position-changed", start=n)
            self.assertEqual(pos["microserviceName"], "portfolio")
            self.assertEqual((pos["msg"]["external_id"], pos["msg"]["status"], pos["msg"]["version"]),
                             (oid, "open", 1))
            bal = await client.wait_for(lambda x: x["name"] == "balance-changed", start=n)
            self.assertGreater(client.frames.index(bal), client.frames.index(pos))
            self.assertEqual(bal["msg"]["current_balance"]["amount"], 9900)
            self.assertEqual(bal["msg"]["current_balance"]["index"], index0 + 1)
            self.assertEqual(len([x for x in client.frames[n:] if x["name"] == "balance-changed"]), 1)

            moves = self.find_moves()
            expected = {("call", "up"): ("win", 185.0), ("call", "down"): ("loose", 0.0),
                        ("call", "equal"): ("equal", 100.0), ("put", "up"): ("loose", 0.0),
                        ("put", "down"): ("win", 185.0), ("put", "equal"): ("equal", 100.0)}
            for move, k in sorted(moves.items(), key=lambda kv: kv[1]):
                now = self.broker.state()["now"]
                target = MANUAL_START + k * 60000 + 30000
                if target <= now:
                    continue
                self.broker.inject({"action": "advance_clock", "ms": target - now})
                expiry = T0 + (k + 1) * 60
                with self.subTest(move=move):
                    amount = [b["amount"] for b in self.broker.state()["balances"] if b["id"] == 5101][0]
                    index = self.broker.state()["balance_index"]
                    ids = {}
                    for direction in ("call", "put"):
                        f = await self.buy(client, active_id=900, direction=direction, expired=expiry)
                        self.assertEqual(f["status"], 2000, f)
                        ids[direction] = f["msg"]["id"]
                    n = len(client.frames)
                    self.broker.inject({"action": "advance_clock", "ms": 30000})
                    total = amount - 200
                    for direction, oid in ids.items():
                        closed = await client.wait_for(lambda x: x["name"] == "position-changed"
                                                       and x["msg"]["external_id"] == oid
                                                       and x["msg"]["status"] == "closed", start=n)
                        result, credit = expected[(direction, move)]
                        self.assertEqual(closed["msg"]["version"], 2)
                        self.assertEqual(closed["msg"]["status"], "closed")
                        self.assertEqual(closed["msg"]["raw_event"]["result"], result, direction)
                        self.assertEqual(closed["msg"]["close_profit"], credit)
                        total += credit
                    await client.wait_for(lambda x: x["name"] == "balance-changed"
                                          and x["msg"]["current_balance"]["index"] == index + 4)
                    bals = [x for x in client.frames if x["name"] == "balance-changed"
                            and x["msg"]["current_balance"]["index"] > index + 2]
                    self.assertEqual([b["msg"]["current_balance"]["index"] for b in bals], [index + 3, index + 4])
                    self.assertEqual(bals[-1]["msg"]["current_balance"]["amount"], total)
        finally:
            await client.close()


if __name__ == "__main__":
    unittest.main()
