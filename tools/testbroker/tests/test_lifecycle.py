import asyncio
import os
import signal
import stat
import subprocess
import time
import unittest

import aiohttp

from .support import ENTRY, AsyncCase, Broker, login, signed_in


def listening_addresses(port):
    """Local addresses of listening sockets on port, from /proc/net/tcp and tcp6."""
    found = []
    for path in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(path) as f:
                rows = f.read().splitlines()[1:]
        except OSError:
            continue
        for row in rows:
            cols = row.split()
            addr, p = cols[1].split(":")
            if int(p, 16) == port and cols[3] == "0A":
                found.append(addr)
    return found


class LifecycleTest(AsyncCase):
    def test_listeners_are_loopback_only(self):
        b = Broker()
        try:
            for port in (b.port, b.control_port):
                self.assertEqual(listening_addresses(port), ["0100007F"])
        finally:
            b.stop()

    def start(self, *extra):
        return subprocess.Popen(["/usr/bin/python3", "-I", "-B", ENTRY, "--scenario", "default.json"] + list(extra),
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env={"PATH": "/usr/bin:/bin"})

    def test_max_seconds_exits_with_3(self):
        p = self.start("--max-seconds", "1")
        self.assertEqual(p.wait(timeout=15), 3)  # stdin stays open: only the limit ends it
        p.stdin.close()
        out, err = p.stdout.read(), p.stderr.read()
        p.stdout.close()
        p.stderr.close()
        self.assertTrue(out.decode().startswith("READY port="))
        self.assertIn(b"time limit", err)

    def test_stdin_eof_ends_within_two_seconds(self):
        p = self.start()
        self.assertTrue(p.stdout.readline().startswith(b"READY"))
        p.stdin.close()
        started = time.monotonic()
        p.wait(timeout=10)
        self.assertLess(time.monotonic() - started, 2.0)
        self.assertEqual(p.returncode, 0)
        p.stdout.close()
        p.stderr.close()

    def test_parent_gone_with_its_pipes(self):
        # A killed parent closes both ends it held: the broker must not stall writing its log.
        p = self.start()
        self.assertTrue(p.stdout.readline().startswith(b"READY"))
        p.stderr.close()
        p.stdin.close()
        p.wait(timeout=5)
        self.assertEqual(p.returncode, 0)
        p.stdout.close()

    def test_sigterm_flushes_a_private_trace(self):
        b = Broker()
        try:
            b.control("GET", "/state")
            b.proc.send_signal(signal.SIGTERM)
            self.assertEqual(b.proc.wait(timeout=10), 0)
            self.assertEqual(stat.S_IMODE(os.stat(b.trace_path).st_mode), 0o600)
            err = b.proc.stderr.read().decode()
            self.assertNotIn("loopback-pass-1", err)
        finally:
            b.stop()

    async def test_reset_restores_balances_and_drops_sessions(self):
        b = Broker()
        try:
            c, ssid = await signed_in(b)
            b.inject({"action": "balance", "id": 5101, "amount": 1.5})
            self.assertEqual([x["amount"] for x in b.state()["balances"] if x["id"] == 5101], [1.5])
            self.assertEqual(b.control("POST", "/reset")[0], 200)
            await c.reader
            await c.session.close()
            state = b.state()
            self.assertEqual([x["amount"] for x in state["balances"] if x["id"] == 5101], [10000])
            self.assertEqual(state["sessions"], [])
            self.assertEqual(state["connections"], [])
            # The old session id no longer signs in; a fresh login does.
            async with aiohttp.ClientSession() as s:
                async with s.ws_connect(b.ws_url) as ws:
                    await ws.send_json({"name": "authenticate", "request_id": "1", "msg": {"ssid": ssid}})
                    while True:
                        m = await ws.receive_json()
                        if m["name"] == "authenticated":
                            self.assertIs(m["msg"], False)
                            break
            self.assertTrue((await login(b))[0])
        finally:
            b.stop()

    async def test_two_brokers_share_nothing(self):
        a, b = Broker(), Broker()
        try:
            self.assertNotEqual(a.port, b.port)
            a.inject({"action": "balance", "id": 5101, "amount": 42})
            self.assertEqual([x["amount"] for x in b.state()["balances"] if x["id"] == 5101], [10000])
        finally:
            a.stop()
            b.stop()


class FloodTest(AsyncCase):
    async def test_flood_figure(self):
        b = Broker()
        try:
            async with aiohttp.ClientSession() as s:
                async with s.ws_connect(b.ws_url) as ws:
                    received = 0

                    async def count():
                        nonlocal received
                        async for m in ws:
                            if m.type == aiohttp.WSMsgType.TEXT and m.data.startswith('{"name": "quote-generated"'):
                                received += 1
                    counter = asyncio.get_running_loop().create_task(count())
                    started = time.monotonic()
                    reply = await asyncio.get_running_loop().run_in_executor(
                        None, b.inject, {"action": "flood", "rate": 1000, "seconds": 10})
                    elapsed = time.monotonic() - started
                    await asyncio.sleep(0.3)
                    counter.cancel()
            print("\nflood: %d pushes sent in %.2f s, %d received (%.0f a second)"
                  % (reply["sent"], elapsed, received, received / elapsed))
            self.assertEqual(reply["sent"], 10000)
            self.assertGreater(received, 9000)
        finally:
            b.stop()


if __name__ == "__main__":
    unittest.main()
