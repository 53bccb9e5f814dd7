import asyncio
import unittest

import aiohttp

from .support import MANUAL_START, AsyncCase, Broker, Client, login, signed_in


class FaultRulesTest(AsyncCase):
    @classmethod
    def setUpClass(cls):
        cls.broker = Broker(inline={"extends": "default.json", "clock": {"mode": "manual", "start": MANUAL_START}})

    @classmethod
    def tearDownClass(cls):
        cls.broker.stop()

    async def test_each_rule_kind_with_times(self):
        c, _ = await signed_in(self.broker)
        try:
            for kind, extra in [("delay", {"ms": 300}), ("drop", {}), ("fail", {"status": 4500, "msg": "boom"}),
                                ("result_false", {"reason": "fault"}), ("duplicate", {}), ("binary", {}),
                                ("not_json", {}), ("unsuccessful", {})]:
                with self.subTest(kind):
                    self.broker.inject({"action": "fault", "rule": dict(extra, match="core.get-profile", kind=kind,
                                                                       times=1)})
                    n = len(c.frames)
                    rid = await c.command("core.get-profile")
                    if kind == "drop":
                        await asyncio.sleep(0.5)
                        self.assertFalse([f for f in c.frames[n:] if f.get("request_id") == rid])
                    elif kind == "delay":
                        started = asyncio.get_running_loop().time()
                        await c.reply(rid)
                        self.assertGreaterEqual(asyncio.get_running_loop().time() - started, 0.25)
                    elif kind == "fail":
                        f = await c.reply(rid)
                        self.assertEqual((f["status"], f["msg"]), (4500, "boom"))
                    elif kind == "result_false":
                        f = await c.result(rid)
                        self.assertEqual(f["msg"], {"success": False, "reason": "fault"})
                    elif kind == "duplicate":
                        first = await c.reply(rid)
                        await c.wait_for(lambda f: f.get("request_id") == rid and f.get("name") == "profile"
                                         and f is not first, start=n)
                    elif kind == "binary":
                        await c.wait_for(lambda f: f["name"] == "(binary)", start=n)
                    elif kind == "not_json":
                        await c.wait_for(lambda f: f["name"] == "(not json)", start=n)
                    elif kind == "unsuccessful":
                        f = await c.reply(rid)
                        self.assertIs(f["msg"]["isSuccessful"], False)
                    # "times": 1 is used up; the next request is answered normally.
                    rid = await c.command("core.get-profile")
                    f = await c.reply(rid, "profile")
                    self.assertIs(f["msg"]["isSuccessful"], True)
        finally:
            await c.close()

    async def test_out_of_order_and_profile_failure_run(self):
        c, _ = await signed_in(self.broker)
        try:
            self.broker.inject({"action": "fault", "rule": {"match": "get-currency", "kind": "out_of_order",
                                                            "times": 1}})
            first = await c.command("get-currency", {"name": "USD"}, "5.0")
            second = await c.command("get-currencies-list", {}, "5.0")
            await c.reply(first)
            answers = [f.get("request_id") for f in c.frames if f.get("request_id") in (first, second)
                       and f["name"] != "result"]
            self.assertEqual(answers, [second, first])

            self.broker.inject({"action": "fault", "rule": {"match": "core.get-profile", "kind": "unsuccessful",
                                                            "times": 3}})
            seen = []
            for _ in range(4):
                rid = await c.command("core.get-profile")
                seen.append((await c.reply(rid))["msg"]["isSuccessful"])
            self.assertEqual(seen, [False, False, False, True])
        finally:
            await c.close()

    async def test_timesync_stopped_and_clock_jump(self):
        c, _ = await signed_in(self.broker)
        try:
            self.broker.inject({"action": "stop_timesync", "ms": 11000})
            await asyncio.sleep(0.3)  # a time sync already on its way may still arrive
            n = len(c.frames)
            await asyncio.sleep(1.5)
            self.assertFalse([f for f in c.frames[n:] if f["name"] == "timeSync"])
            self.broker.inject({"action": "advance_clock", "ms": 11000})
            await c.wait_for(lambda f: f["name"] == "timeSync", start=n)
            before = self.broker.state()["now"]
            n = len(c.frames)
            self.broker.inject({"action": "fault", "rule": {"kind": "clock_jump", "ms": 61000}})
            sync = await c.wait_for(lambda f: f["name"] == "timeSync" and f["msg"] >= before + 61000, start=n)
            self.assertGreaterEqual(sync["msg"] - before, 61000)
        finally:
            await c.close()

    async def test_unknown_requests(self):
        c, _ = await signed_in(self.broker)
        try:
            mark = self.broker.trace_len()
            rid = await c.command("chat.get-rooms", {})
            f = await c.result(rid)
            self.assertEqual(f["msg"], {"success": False, "reason": "unhandled"})
            notes = [e for e in self.broker.trace(mark) if e.get("name") == "unhandled"]
            self.assertEqual([e["request"] for e in notes], ["chat.get-rooms"])
        finally:
            await c.close()


class LenientTest(AsyncCase):
    async def test_lenient_unknown(self):
        broker = Broker(inline={"extends": "default.json", "socket": {"unknown": "lenient"}})
        try:
            c, _ = await signed_in(broker)
            rid = await c.command("chat.get-rooms", {})
            f = await c.reply(rid)
            self.assertEqual((f["msg"], f["status"]), ({}, 2000))
            await c.close()
        finally:
            broker.stop()


class ServerDropTest(AsyncCase):
    async def test_close_then_two_refused_upgrades(self):
        broker = Broker(inline={"extends": "server-drop.json", "clock": {"mode": "manual", "start": MANUAL_START}})
        try:
            c, ssid = await signed_in(broker)
            rid = await c.command("binary-options.open-option", {
                "user_balance_id": 5101, "active_id": 1, "option_type_id": 3, "direction": "call",
                "expired": MANUAL_START // 1000 + 120, "refund_value": 0, "price": 50, "value": 0,
                "profit_percent": 85})
            self.assertEqual((await c.reply(rid, "option"))["status"], 2000)
            broker.inject({"action": "advance_clock", "ms": 20000})
            await c.reader
            self.assertEqual(c.close_code, 1012)
            await c.session.close()
            statuses = []
            async with aiohttp.ClientSession() as s:
                for _ in range(2):
                    with self.assertRaises(aiohttp.WSServerHandshakeError) as cm:
                        await s.ws_connect(broker.ws_url)
                    statuses.append(cm.exception.status)
            self.assertEqual(statuses, [503, 503])
            c2 = await Client.open(broker.ws_url)
            await c2.send("authenticate", {"ssid": ssid, "protocol": 3, "session_id": "", "client_session_id": ""})
            self.assertIs((await c2.wait_for(lambda f: f["name"] == "authenticated"))["msg"], True)
            rid = await c2.command("internal-billing.get-balances", {})
            balances = (await c2.reply(rid))["msg"]
            self.assertEqual([b["amount"] for b in balances if b["id"] == 5101], [9950])
            rid = await c2.command("portfolio.get-positions", {}, "4.0")
            self.assertEqual(len((await c2.reply(rid))["msg"]["positions"]), 1)
            await c2.close()
        finally:
            broker.stop()


if __name__ == "__main__":
    unittest.main()


class InjectedEventsTest(AsyncCase):
    @classmethod
    def setUpClass(cls):
        cls.broker = Broker()

    @classmethod
    def tearDownClass(cls):
        cls.broker.stop()

    async def test_feature_record_and_tcp_reset(self):
        c, _ = await signed_in(self.broker)
        try:
            rec = {"id": 9, "name": "top-assets-v2", "category": "platform-4", "version": 2,
                   "status": "enabled", "params": {}}
            self.broker.inject({"action": "feature", "feature": rec})
            pushed = await c.wait_for(lambda f: f["name"] == "feature-updated")
            self.assertEqual(pushed["msg"], rec)
            rid = await c.command("get-features", {"category": "platform-4"}, "2.0")
            features = (await c.reply(rid))["msg"]["features"]
            self.assertIn(rec, features)

            self.broker.inject({"action": "tcp_reset"})
            await asyncio.wait_for(c.reader, 5)
            self.assertIsNone(c.close_code, "a reset is not a clean close")
        finally:
            await c.close()


class ScenarioFilesTest(AsyncCase):
    async def test_outcomes_by_file(self):
        for name, check in [("login-failure.json", "login"), ("auth-refused.json", "auth")]:
            with self.subTest(name):
                broker = Broker(scenario=name)
                try:
                    if check == "login":
                        ssid, resp = await login(broker)
                        self.assertIsNone(ssid)
                        async with aiohttp.ClientSession() as s:
                            async with s.post(broker.http + "/auth/api/v2/login",
                                              json={"identifier": "x", "password": "y"}) as r:
                                self.assertEqual((await r.json())["code"], "invalid_credentials")
                    else:
                        ssid, _ = await login(broker)
                        c = await Client.open(broker.ws_url)
                        await c.send("authenticate", {"ssid": ssid, "protocol": 3, "session_id": "",
                                                      "client_session_id": ""})
                        auth = await c.wait_for(lambda f: f["name"] == "authenticated")
                        self.assertEqual((auth["msg"], auth["reason"]["code"]), (False, "country_not_allowed"))
                        await c.close()
                finally:
                    broker.stop()

    async def test_slow_scenario_delays_answers_not_time_sync(self):
        broker = Broker(scenario="slow.json")
        loop = asyncio.get_running_loop()
        try:
            async def http():
                started = loop.time()
                async with aiohttp.ClientSession() as s:
                    async with s.get(broker.http + "/gateway/api/v1/versions/kestrel.macgl") as r:
                        self.assertEqual(await r.json(), {"min": 1})
                return loop.time() - started

            async def socket():
                c = await Client.open(broker.ws_url)
                try:
                    await c.wait_for(lambda f: f["name"] == "timeSync", timeout=1.0)
                    started = loop.time()
                    rid = await c.command("get-currencies-list", {}, "5.0")
                    await c.reply(rid, timeout=5)
                    return loop.time() - started
                finally:
                    await c.close()
            http_s, socket_s = await asyncio.gather(http(), socket())
            self.assertGreaterEqual(http_s, 1.9)
            self.assertGreaterEqual(socket_s, 1.4)
        finally:
            broker.stop()
