"""Starts a broker for a test class and talks to its control port and socket."""
import asyncio
import json
import os
import select
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

import aiohttp

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
ENTRY = os.path.join(ROOT, "testbroker.py")
MANUAL_START = 1767225600000  # a whole hour, so minute grids are easy to reason about


def python():
    return "/usr/bin/python3"


class Broker:
    def __init__(self, scenario="default.json", inline=None, args=(), env=None):
        self.tmp = tempfile.TemporaryDirectory(prefix="testbroker-")
        if inline is not None:
            path = os.path.join(self.tmp.name, "scenario.json")
            with open(path, "w") as f:
                json.dump(inline, f)
            scenario = path
        self.trace_path = os.path.join(self.tmp.name, "trace.jsonl")
        cmd = [python(), "-I", "-B", ENTRY, "--scenario", scenario, "--trace", self.trace_path,
               "--max-seconds", "120"] + list(args)
        self.proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=env or {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"})
        line = self._readline(10)
        if not line.startswith("READY "):
            self.stop()
            raise RuntimeError("broker not ready: %r %s" % (line, self.proc.stderr.read().decode()[-2000:]))
        parts = dict(p.split("=") for p in line.split()[1:])
        self.port = int(parts["port"])
        self.control_port = int(parts["control"])

    def _readline(self, timeout):
        end = time.monotonic() + timeout
        buf = b""
        fd = self.proc.stdout.fileno()
        while time.monotonic() < end:
            r, _, _ = select.select([fd], [], [], max(0.0, end - time.monotonic()))
            if not r:
                break
            chunk = os.read(fd, 1)
            if not chunk:
                break
            if chunk == b"\n":
                return buf.decode()
            buf += chunk
        return buf.decode()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        for s in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            if s:
                s.close()
        self.tmp.cleanup()

    @property
    def http(self):
        return "http://127.0.0.1:%d" % self.port

    @property
    def ws_url(self):
        return "ws://127.0.0.1:%d/echo/websocket" % self.port

    def control(self, method, path, body=None, timeout=15):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request("http://127.0.0.1:%d%s" % (self.control_port, path), data=data,
                                     method=method, headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return r.status, r.read().decode()
        except urllib.error.HTTPError as e:
            return e.code, e.read().decode()

    def inject(self, action):
        status, text = self.control("POST", "/inject", action)
        assert status == 200, text
        return json.loads(text)

    def state(self):
        return json.loads(self.control("GET", "/state")[1])

    def trace(self, since=0):
        return [json.loads(l) for l in self.control("GET", "/trace?since=%d" % since)[1].splitlines() if l]

    def trace_len(self):
        return self.state()["trace_length"]

    async def wait(self, name, after=0, timeout_ms=5000, direction=None):
        q = "/wait?name=%s&after=%d&timeout_ms=%d" % (name, after, timeout_ms)
        if direction:
            q += "&dir=" + direction
        status, text = await asyncio.get_running_loop().run_in_executor(None, self.control, "GET", q)
        return status, json.loads(text)

    def manual(self):
        return {"extends": "default.json", "clock": {"mode": "manual", "start": MANUAL_START}}


class Client:
    """A raw socket client: sends envelopes, keeps every frame it receives."""

    def __init__(self, session, ws):
        self.session = session
        self.ws = ws
        self.frames = []
        self.close_code = None
        self.next_id = 1
        self.cond = asyncio.Condition()
        self.reader = asyncio.get_running_loop().create_task(self._read())

    @classmethod
    async def open(cls, url, **kw):
        session = aiohttp.ClientSession()
        ws = await session.ws_connect(url, **kw)
        return cls(session, ws)

    async def _read(self):
        while True:
            m = await self.ws.receive()
            if m.type in (aiohttp.WSMsgType.CLOSE, aiohttp.WSMsgType.CLOSING, aiohttp.WSMsgType.CLOSED,
                          aiohttp.WSMsgType.ERROR):
                if m.type == aiohttp.WSMsgType.CLOSE:
                    self.close_code = m.data
                break
            async with self.cond:
                if m.type == aiohttp.WSMsgType.TEXT:
                    try:
                        self.frames.append(json.loads(m.data))
                    except ValueError:
                        self.frames.append({"name": "(not json)", "text": m.data})
                elif m.type == aiohttp.WSMsgType.BINARY:
                    self.frames.append({"name": "(binary)", "data": m.data})
                self.cond.notify_all()
        async with self.cond:
            self.cond.notify_all()

    async def close(self):
        await self.ws.close()
        self.reader.cancel()
        await self.session.close()

    def rid(self):
        self.next_id += 1
        return str(self.next_id)

    async def send(self, name, msg, rid=None):
        rid = rid or self.rid()
        await self.ws.send_str(json.dumps({"name": name, "request_id": rid, "local_time": 1, "msg": msg}))
        return rid

    async def command(self, name, body=None, version="1.0"):
        msg = {"name": name, "version": version}
        if body is not None:
            msg["body"] = body
        return await self.send("sendMessage", msg)

    async def subscribe(self, name, params=None, version="1.0"):
        msg = {"name": name, "version": version}
        if params is not None:
            msg["params"] = {"routingFilters": params}
        return await self.send("subscribeMessage", msg)

    async def wait_for(self, pred, timeout=5.0, start=0):
        end = asyncio.get_running_loop().time() + timeout
        async with self.cond:
            while True:
                for f in self.frames[start:]:
                    if pred(f):
                        return f
                left = end - asyncio.get_running_loop().time()
                if left <= 0 or self.ws.closed:
                    raise AssertionError("frame not received; got %s" %
                                         [f.get("name") for f in self.frames[-20:]])
                try:
                    await asyncio.wait_for(self.cond.wait(), left)
                except asyncio.TimeoutError:
                    pass

    async def reply(self, rid, name=None, timeout=5.0):
        return await self.wait_for(lambda f: f.get("request_id") == rid and f.get("name") != "result"
                                   and (name is None or f.get("name") == name), timeout)

    async def result(self, rid, timeout=5.0):
        return await self.wait_for(lambda f: f.get("request_id") == rid and f.get("name") == "result", timeout)


async def login(broker, session=None):
    own = session is None
    session = session or aiohttp.ClientSession()
    try:
        async with session.post(broker.http + "/auth/api/v2/login",
                                json={"identifier": "trader@kestrel.test", "password": "loopback-pass-1"}) as r:
            body = await r.json()
            return body.get("ssid"), r
    finally:
        if own:
            await session.close()


async def signed_in(broker, send_results=True):
    ssid, _ = await login(broker)
    c = await Client.open(broker.ws_url)
    front = await c.wait_for(lambda f: f.get("name") == "front")
    await c.send("authenticate", {"ssid": ssid, "protocol": 3, "session_id": front["session_id"],
                                  "client_session_id": "cs-1"})
    auth = await c.wait_for(lambda f: f.get("name") == "authenticated")
    assert auth["msg"] is True, auth
    if send_results:
        await c.send("setOptions", {"sendResults": True})
    return c, ssid


class AsyncCase(__import__("unittest").IsolatedAsyncioTestCase):
    async def asyncSetUp(self):
        # The control calls block briefly; that is expected here, not a slow-callback bug.
        asyncio.get_running_loop().slow_callback_duration = 10
