import asyncio
import unittest

import aiohttp

from .support import Broker, Client, login, signed_in, AsyncCase


class SignInTest(AsyncCase):
    @classmethod
    def setUpClass(cls):
        cls.broker = Broker()

    @classmethod
    def tearDownClass(cls):
        cls.broker.stop()

    async def test_front_then_timesync_every_second(self):
        c = await Client.open(self.broker.ws_url)
        try:
            await asyncio.sleep(2.3)
            names = [f["name"] for f in c.frames]
            self.assertEqual(names[0], "front")
            self.assertTrue(c.frames[0]["session_id"])
            self.assertEqual(names[1], "timeSync")
            syncs = [f for f in c.frames if f["name"] == "timeSync"]
            self.assertGreaterEqual(len(syncs), 3)
            self.assertTrue(all(isinstance(f["msg"], int) for f in syncs))
        finally:
            await c.close()

    async def test_authenticate_outcomes(self):
        ssid, resp = await login(self.broker)
        self.assertTrue(ssid)
        cookie = resp.headers.get("Set-Cookie", "")
        self.assertIn("Path=/", cookie)
        cases = [("live", ssid, True), ("other", "not-a-session", False)]
        for label, sid, expected in cases:
            with self.subTest(label):
                c = await Client.open(self.broker.ws_url)
                try:
                    rid = await c.send("authenticate", {"ssid": sid, "protocol": 3, "session_id": "x",
                                                        "client_session_id": "cs-%s" % label})
                    auth = await c.wait_for(lambda f: f.get("name") == "authenticated")
                    self.assertIs(auth["msg"], expected)
                    if expected:
                        self.assertEqual(auth["client_session_id"], "cs-live")
                    else:
                        self.assertEqual(auth["reason"]["code"], "invalid_ssid")
                    self.assertEqual(auth["request_id"], rid)
                finally:
                    await c.close()
        # A logged-out session no longer signs in.
        async with aiohttp.ClientSession() as s:
            s.cookie_jar.update_cookies({"ssid": ssid})
            async with s.post(self.broker.http + "/auth/api/v1.0/logout") as r:
                self.assertEqual(r.status, 200)
        c = await Client.open(self.broker.ws_url)
        try:
            await c.send("authenticate", {"ssid": ssid, "protocol": 3, "session_id": "x", "client_session_id": ""})
            auth = await c.wait_for(lambda f: f.get("name") == "authenticated")
            self.assertIs(auth["msg"], False)
            self.assertIn("code", auth["reason"])
        finally:
            await c.close()

    async def test_answers_carry_request_id_and_name_results_only_after_set_options(self):
        c, _ = await signed_in(self.broker, send_results=False)
        try:
            table = [
                ("get-additional-blocks", None, "additional-blocks", "1.0"),
                ("core.get-profile", None, "profile", "1.0"),
                ("get-forget-user-status", None, "forget-user-status", "1.0"),
                ("internal-billing.get-balances", {"types_ids": [1, 4]}, "balances", "1.0"),
                ("get-user-settings", {"configs": [{"name": "traderoom"}, {"name": "chart"}]}, "user-settings", "2.0"),
                ("get-features", {"category": "platform-4", "identity": "desktop"}, "features", "2.0"),
                ("get-currencies-list", {}, "currencies-list", "5.0"),
                ("get-currency", {"name": "USD"}, "currency", "5.0"),
                ("get-verification-init-data", None, "verification-init-data", "2.0"),
                ("get-initialization-data", None, "initialization-data", "3.0"),
                ("get-active", {"id": 1}, "active", "5.0"),
                ("get-top-assets", {"instrument_type": "turbo-option"}, "top-assets", "1.2"),
                ("get-popular-assets", {"type": "turbo-option"}, "popular-assets", "1.0"),
                ("traderoom-tabs.get-tabs", {}, "tabs", "1.0"),
                ("get-first-candles", {"active_id": 1}, "first-candles", "1.0"),
                ("portfolio.get-positions", {"instrument_types": ["turbo-option"]}, "positions", "4.0"),
                ("portfolio.get-orders", {}, "orders", "2.0"),
            ]
            for name, body, answer, version in table:
                with self.subTest(name):
                    rid = await c.command(name, body, version)
                    f = await c.reply(rid)
                    self.assertEqual(f["name"], answer)
                    self.assertEqual(f["status"], 2000)
            self.assertFalse([f for f in c.frames if f["name"] == "result"], "result before setOptions")
            profile = next(f for f in c.frames if f["name"] == "profile")["msg"]
            self.assertTrue(profile["isSuccessful"])
            for key in ("id", "email", "first_name", "last_name", "country_id", "group_id", "trial", "demo"):
                self.assertIn(key, profile["result"])
            self.assertNotIn("password", profile["result"])
            settings = next(f for f in c.frames if f["name"] == "user-settings")["msg"]
            self.assertEqual([x["config"] for x in settings["configs"]], [None, None])
            init = next(f for f in c.frames if f["name"] == "initialization-data")["msg"]
            self.assertIn("groups", init)
            self.assertEqual(len(init["turbo"]["actives"]), 3)
            self.assertEqual(self.broker.state()["recorded"]["features_identity"]["identity"], "desktop")

            await c.send("setOptions", {"sendResults": True})
            before = len(c.frames)
            rid = await c.command("core.get-profile")
            await c.reply(rid)
            sid = await c.subscribe("quote-generated", {"active_id": 1})
            await c.result(sid)
            await asyncio.sleep(0.3)
            results = [f for f in c.frames[before:] if f["name"] == "result"]
            self.assertEqual(sorted(f["request_id"] for f in results), sorted([rid, sid]))
            self.assertTrue(all(f["msg"]["success"] for f in results))
        finally:
            await c.close()

    async def test_subscriptions_acknowledged_and_pushes_flow(self):
        c, _ = await signed_in(self.broker)
        try:
            for name in ("profile-changed", "forget-user-status-changed", "feature-updated", "level-updated",
                         "currency-updated", "balance-changed", "portfolio.position-changed",
                         "portfolio.order-changed"):
                rid = await c.subscribe(name)
                self.assertTrue((await c.result(rid))["msg"]["success"])
            await c.subscribe("quote-generated", {"active_id": 1})
            await c.subscribe("candle-generated", {"active_id": 1, "size": 5})
            await c.subscribe("candles-generated", {"active_id": 816})
            q = await c.wait_for(lambda f: f["name"] == "quote-generated")
            self.assertEqual(set(q["msg"]), {"active_id", "time", "value", "bid", "ask", "phase"})
            self.assertLess(q["msg"]["bid"], q["msg"]["ask"])
            cg = await c.wait_for(lambda f: f["name"] == "candle-generated")
            self.assertEqual(cg["msg"]["size"], 5)
            self.assertGreater(cg["msg"]["at"], 10 ** 18)
            allc = await c.wait_for(lambda f: f["name"] == "candles-generated")
            self.assertEqual(len(allc["msg"]["candles"]), 19)
        finally:
            await c.close()

    async def test_http_road(self):
        b = self.broker
        async with aiohttp.ClientSession() as s:
            async with s.get(b.http + "/api/configuration", headers={"Host": "evil.example"}) as r:
                conf = (await r.json())["result"]
            self.assertEqual(conf["hosts"]["auth"], b.http + "/auth/")
            self.assertEqual(conf["socket_url"], b.ws_url)
            async with s.get(b.http + "/analytics//api/../api/v1/app-init") as r:
                pass
            async with s.get(b.http + "//api//v1/app-init") as r:
                self.assertEqual((await r.json())["result"]["country"], 194)
            async with s.get(b.http + "/gateway/api/v1/versions/kestrel.macgl") as r:
                self.assertEqual(await r.json(), {"min": 1})
            async with s.head(b.http + "/updates/api/v1/build/current/pkg/MacGL") as r:
                self.assertEqual(r.headers["Content-Length"], "1572864")
            url = b.http + "/api/lang/route-translations?locale=en_US&groups[]=desktop&groups[]=billing&route=desktop"
            async with s.get(url) as r:
                doc = await r.json()
                self.assertTrue(doc["isSuccessful"])
                self.assertIn("en", doc["result"])
                modified = r.headers["Last-Modified"]
            async with s.get(url, headers={"If-Modified-Since": modified}) as r:
                self.assertEqual(r.status, 304)
            async with s.get(b.http + "/storage/public/eurusd.png") as r:
                self.assertEqual((await r.read())[:4], b"\x89PNG")
            async with s.post(b.http + "/stats/log/custom-event", json={"event": "x"}) as r:
                self.assertEqual(await r.json(), {"isSuccessful": True})
        paths = [e.get("path") for e in b.trace() if e.get("dir") == "http"]
        self.assertIn("//api//v1/app-init", paths)


if __name__ == "__main__":
    unittest.main()
