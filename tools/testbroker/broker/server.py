"""The broker: HTTP and WebSocket on one loopback port, the control API on a second."""
import asyncio
import copy
import json
import os
import re
import secrets
import socket
import struct
import sys
import time
from email.utils import parsedate_to_datetime

from aiohttp import WSMsgType, web

from . import scenario as scenario_mod
from .quotes import CANDLE_SIZES, QuoteModel, round_to

LOOPBACK = "127.0.0.1"
SUCCESS = 2000
PNG_1x1 = bytes.fromhex(
    "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
    "1f15c4890000000d49444154789c6360000002000100e221bc330000000049454e44ae426082")

ERROR_TEXTS = {
    4128: "desktop.platform.no money message",
    4021: "desktop.reject.expiration_not_available",
    4037: "desktop.error.asset_not_available",
    4001: "desktop.reject.unknown_error",
}


_stderr_ok = True


def stderr_usable():
    return _stderr_ok


def log(text):
    # A parent that died closes the read end; the broker must still shut down, not fail on it.
    global _stderr_ok
    if not _stderr_ok:
        return
    try:
        print(text, file=sys.stderr, flush=True)
    except (OSError, ValueError):
        _stderr_ok = False


class Clock:
    """Wall clock plus an offset, or a manual clock that moves only when told."""

    def __init__(self, cfg):
        self.mode = cfg.get("mode", "wall")
        self.offset = 0
        self.manual_now = int(cfg.get("start", 1767225600000))

    def now(self):
        if self.mode == "manual":
            return self.manual_now
        return int(time.time() * 1000) + self.offset


class Conn:
    def __init__(self, cid, ws, request):
        self.id = cid
        self.ws = ws
        self.request = request
        self.lock = asyncio.Lock()
        self.send_results = False
        self.auth_ssid = None
        self.user_id = None
        self.signin_at = None
        self.subscriptions = {}
        self.session_id = secrets.token_hex(8)
        self.held = []
        self.last_tick = None
        self.closed = False
        self.closing = False
        self.close_done = asyncio.Event()


# Commands the broker answers: wire name -> (answer name, handler method name).
COMMANDS = {
    "get-additional-blocks": ("additional-blocks", "cmd_additional_blocks"),
    "core.get-profile": ("profile", "cmd_profile"),
    "get-forget-user-status": ("forget-user-status", "cmd_forget_status"),
    "internal-billing.get-balances": ("balances", "cmd_balances"),
    "get-user-settings": ("user-settings", "cmd_user_settings"),
    "get-features": ("features", "cmd_features"),
    "get-currencies-list": ("currencies-list", "cmd_currencies_list"),
    "get-currency": ("currency", "cmd_currency"),
    "get-verification-init-data": ("verification-init-data", "cmd_verification"),
    "get-initialization-data": ("initialization-data", "cmd_initialization"),
    "get-active": ("active", "cmd_active"),
    "get-top-assets": ("top-assets", "cmd_top_assets"),
    "get-popular-assets": ("popular-assets", "cmd_popular_assets"),
    "traderoom-tabs.get-tabs": ("tabs", "cmd_tabs"),
    "get-candles": ("candles", "cmd_candles"),
    "get-first-candles": ("first-candles", "cmd_first_candles"),
    "portfolio.get-positions": ("positions", "cmd_positions"),
    "portfolio.get-orders": ("orders", "cmd_orders"),
    "binary-options.open-option": ("option", "cmd_open_option"),
}

# Top-level socket messages that are not commands.
SOCKET_MESSAGES = ["authenticate", "setLang", "setOptions"]

SUBSCRIPTIONS = [
    "profile-changed", "forget-user-status-changed", "feature-updated",
    "level-updated", "restriction-data-changed", "customer-steps-data-updated", "requirement-added",
    "currency-updated", "balance-changed", "internal-billing.balance-changed", "balance-created",
    "internal-billing.auth-balance-changed",
    "portfolio.position-changed", "portfolio.order-changed",
    "quote-generated", "candle-generated", "candles-generated",
]

PUSHES = ["front", "timeSync", "authenticated", "quote-generated", "candle-generated",
          "candles-generated", "position-changed", "balance-changed", "feature-updated", "result"]

# HTTP routes: (method, collapsed path) -> handler method name.
HTTP_ROUTES = {
    ("GET", "/api/configuration"): "http_configuration",
    ("GET", "/api/v1/app-init"): "http_app_init",
    ("GET", "/api/v1/get/company"): "http_company",
    ("GET", "/features/api/v1/features"): "http_features",
    ("GET", "/api/lang/locales"): "http_locales",
    ("GET", "/api/lang/route-translations"): "http_translations",
    ("POST", "/auth/api/v2/login"): "http_login",
    ("POST", "/auth/api/v2/login/token"): "http_login_token",
    ("POST", "/auth/api/v1.0/logout"): "http_logout",
    ("GET", "/gateway/api/v1/versions/kestrel.macgl"): "http_min_version",
    ("HEAD", "/updates/api/v1/build/current/pkg/MacGL"): "http_package",
    ("GET", "/api/timezones2"): "http_timezones",
    ("GET", "/api/support/phones"): "http_support_phones",
    ("GET", "/api/manager/get"): "http_manager",
    ("POST", "/analytics/api/v1/events"): "http_accept",
    ("POST", "/stats/log/custom-event"): "http_accept",
    ("GET", "/storage/public/*"): "http_image",
}


class Broker:
    def __init__(self, scenario_path, seed=None, tls_dir=None, cert_name="server", trace_path=None):
        self.scenario_path = scenario_path
        self.seed_override = seed
        self.tls_dir = tls_dir
        self.cert_name = cert_name
        self.trace = []
        self.trace_cond = asyncio.Condition()
        self.trace_file = None
        if trace_path:
            fd = os.open(trace_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
            os.fchmod(fd, 0o600)
            self.trace_file = os.fdopen(fd, "w", buffering=1, encoding="utf-8")
        self.conns = {}
        self.next_conn = 1
        self.port = 0
        self.control_port = 0
        self.background = set()
        self.load_scenario(scenario_mod.load(scenario_path))

    # -- state ---------------------------------------------------------------
    def load_scenario(self, data):
        self.sc = data
        self.reset_state()

    def reset_state(self):
        sc = self.sc
        self.clock = Clock(sc.get("clock", {}))
        seed = self.seed_override if self.seed_override is not None else sc.get("seed", 1)
        start = self.clock.now()
        self.model = QuoteModel(seed, sc["assets"], sc.get("tick_ms", 250),
                                start - int(sc.get("history_hours", 6) * 3600000))
        self.user = copy.deepcopy(sc["user"])
        self.balances = {}
        for b in sc.get("balances", []):
            rec = self.balance_record(b, self.user["id"])
            self.balances[rec["id"]] = rec
        for b in sc.get("other_balances", []):
            rec = self.balance_record(b, b.get("user_id", 0))
            self.balances[rec["id"]] = rec
        self.balance_index = 0
        self.positions = {}
        self.next_option_id = 7000000001
        self.sessions = {}
        self.features = copy.deepcopy(sc.get("features", []))
        self.faults = [dict(f) for f in sc.get("faults", [])]
        self.scheduled = [dict(s, fired=False) for s in sc.get("scheduled", [])]
        self.refuse_upgrades = 0
        self.refuse_status = 503
        self.timesync_stopped_until = None
        self.recorded = {"features_identity": None, "quotes": []}

    def balance_record(self, b, user_id):
        return {"id": int(b["id"]), "user_id": int(user_id), "type": int(b.get("type", 4)),
                "amount": float(b.get("amount", 0)), "enrolled_amount": float(b.get("amount", 0)),
                "currency": b.get("currency", "USD"), "bonus_amount": 0, "is_fiat": True,
                "is_marginal": False}

    def user_balances(self):
        return [b for b in self.balances.values() if b["user_id"] == self.user["id"]]

    def asset(self, active_id):
        for a in self.sc["assets"]:
            if int(a["id"]) == int(active_id):
                return a
        return None

    def currency(self, name):
        for c in self.sc.get("currencies", []):
            if c["name"] == name:
                return c
        return None

    # -- trace ---------------------------------------------------------------
    def record(self, entry):
        entry = dict(entry)
        entry["n"] = len(self.trace) + 1
        entry["t"] = self.clock.now()
        self.trace.append(entry)
        if self.trace_file:
            try:
                self.trace_file.write(json.dumps(entry, ensure_ascii=False) + "\n")
            except ValueError:
                pass
        self.spawn(self._notify())
        return entry["n"]

    async def _notify(self):
        async with self.trace_cond:
            self.trace_cond.notify_all()

    def spawn(self, coro):
        task = asyncio.get_event_loop().create_task(coro)
        self.background.add(task)
        task.add_done_callback(self.background.discard)
        return task

    # -- faults --------------------------------------------------------------
    def take_fault(self, name):
        """The first fault rule matching a request name, path or event; counts down its "times"."""
        for rule in self.faults:
            match = rule.get("match")
            if match is None:
                continue
            if match == name or name.endswith("." + match) or (match.endswith("*") and name.startswith(match[:-1])):
                if "times" in rule:
                    if rule["times"] <= 0:
                        continue
                    rule["times"] -= 1
                return rule
        return None

    # -- socket sending ------------------------------------------------------
    async def send(self, conn, frame, kind="text"):
        if conn.closed or conn.ws.closed:
            return
        text = json.dumps(frame, separators=(",", ":"), ensure_ascii=False)
        self.record({"dir": "out", "conn": conn.id, "name": frame.get("name"),
                     "request_id": frame.get("request_id"), "frame": frame, "kind": kind})
        try:
            async with conn.lock:
                if kind == "binary":
                    await conn.ws.send_bytes(text.encode())
                elif kind == "not_json":
                    await conn.ws.send_str("not json {" + text[:20])
                else:
                    await conn.ws.send_str(text)
        except (ConnectionError, RuntimeError):
            conn.closed = True

    async def answer(self, conn, request_id, name, body, status=SUCCESS, extra=None, rule=None,
                     delay_ms=0):
        frame = {"name": name, "request_id": request_id, "msg": body, "status": status}
        if extra:
            frame.update(extra)
        kind = "text"
        if rule:
            k = rule.get("kind")
            if k == "delay":
                delay_ms += int(rule.get("ms", 0))
            elif k == "drop":
                return
            elif k == "fail":
                frame["status"] = int(rule.get("status", 5000))
                frame["msg"] = rule.get("msg", "failure")
            elif k == "unsuccessful":
                frame["msg"] = {"isSuccessful": False, "message": rule.get("msg", "failure")}
            elif k in ("binary", "not_json"):
                kind = k
        if delay_ms:
            await asyncio.sleep(delay_ms / 1000)
        if rule and rule.get("kind") == "out_of_order":
            conn.held.append(frame)
            return
        await self.send(conn, frame, kind)
        if rule and rule.get("kind") == "duplicate":
            await self.send(conn, frame, kind)
        while conn.held:
            await self.send(conn, conn.held.pop(0))

    async def send_result(self, conn, request_id, success=True, reason=None, always=False):
        if not (conn.send_results or always or not self.sc.get("socket", {}).get("results_after_set_options", True)):
            return
        msg = {"success": success}
        if reason:
            msg["reason"] = reason
        await self.send(conn, {"name": "result", "request_id": request_id, "msg": msg, "status": SUCCESS})

    async def push(self, conn, name, msg, microservice=None, extra=None):
        frame = {"name": name, "msg": msg}
        if microservice:
            frame["microserviceName"] = microservice
        if extra:
            frame.update(extra)
        rule = self.take_fault(name)
        kind = "text"
        if rule:
            if rule.get("kind") == "drop":
                return
            if rule.get("kind") in ("binary", "not_json"):
                kind = rule["kind"]
        await self.send(conn, frame, kind)

    def user_conns(self):
        return [c for c in self.conns.values() if c.user_id == self.user["id"] and not c.closed]

    # -- WebSocket -----------------------------------------------------------
    async def ws_handler(self, request):
        self.record({"dir": "http", "method": request.method, "path": request.path_qs,
                     "name": "UPGRADE /echo/websocket", "headers": dict(request.headers)})
        if self.refuse_upgrades > 0:
            self.refuse_upgrades -= 1
            log("upgrade refused with %d" % self.refuse_status)
            return web.Response(status=self.refuse_status, text="refused")
        ws = web.WebSocketResponse(compress=True, max_msg_size=16 * 1024 * 1024, autoping=True)
        await ws.prepare(request)
        conn = Conn(self.next_conn, ws, request)
        self.next_conn += 1
        self.conns[conn.id] = conn
        self.record({"dir": "note", "name": "ws-open", "conn": conn.id, "deflate": bool(ws.compress)})
        log("ws open conn=%d" % conn.id)
        await self.push(conn, "front", self.sc.get("front", "front-loopback"),
                        extra={"session_id": conn.session_id})
        await self.send_timesync(conn)
        try:
            async for m in ws:
                if m.type == WSMsgType.TEXT:
                    await self.on_text(conn, m.data)
                elif m.type == WSMsgType.BINARY:
                    self.record({"dir": "in", "conn": conn.id, "name": "(binary)", "size": len(m.data)})
                elif m.type == WSMsgType.ERROR:
                    break
        finally:
            # A close started elsewhere must finish first, or the response would end with 1000.
            if conn.closing:
                await conn.close_done.wait()
            conn.closed = True
            self.conns.pop(conn.id, None)
            log("ws closed conn=%d code=%s" % (conn.id, ws.close_code))
        return ws

    async def send_timesync(self, conn):
        if self.timesync_stopped_until is not None and self.clock.now() < self.timesync_stopped_until:
            return
        await self.push(conn, "timeSync", self.clock.now())

    async def on_text(self, conn, text):
        try:
            frame = json.loads(text)
        except ValueError:
            self.record({"dir": "in", "conn": conn.id, "name": "(not json)", "text": text[:200]})
            return
        if not isinstance(frame, dict):
            self.record({"dir": "in", "conn": conn.id, "name": "(not an object)"})
            return
        top = frame.get("name")
        msg = frame.get("msg")
        rid = frame.get("request_id")
        if top in ("sendMessage", "subscribeMessage", "unsubscribeMessage") and isinstance(msg, dict):
            name = msg.get("name", "")
        else:
            name = top or ""
        self.record({"dir": "in", "conn": conn.id, "name": name, "kind": top, "request_id": rid,
                     "frame": frame})
        log("ws in conn=%d %s %s" % (conn.id, top, name if name != top else ""))
        delay = int(self.sc.get("socket", {}).get("delay_ms", 0))
        if top == "sendMessage":
            coro = self.on_command(conn, rid, name, msg, delay)
        elif top in ("subscribeMessage", "unsubscribeMessage"):
            coro = self.on_subscribe(conn, rid, name, msg, top == "subscribeMessage")
        elif top == "authenticate":
            coro = self.on_authenticate(conn, rid, msg if isinstance(msg, dict) else {}, delay)
        elif top == "setOptions":
            conn.send_results = bool(isinstance(msg, dict) and msg.get("sendResults"))
            return
        elif top == "setLang":
            return
        else:
            coro = self.on_unknown(conn, rid, name)
        if delay or self.faults:
            self.spawn(coro)
        else:
            await coro

    async def on_unknown(self, conn, rid, name):
        self.record({"dir": "note", "name": "unhandled", "request": name})
        log("unhandled %s" % name)
        if self.sc.get("socket", {}).get("unknown") == "lenient":
            await self.send(conn, {"name": name, "request_id": rid, "msg": {}, "status": SUCCESS})
        else:
            await self.send_result(conn, rid, False, "unhandled", always=True)

    async def on_authenticate(self, conn, rid, msg, delay):
        if delay:
            await asyncio.sleep(delay / 1000)
        sc_sock = self.sc.get("socket", {})
        ssid = msg.get("ssid")
        session = self.sessions.get(ssid) if isinstance(ssid, str) else None
        if session and session["alive"] and not sc_sock.get("refuse_all_auth"):
            conn.auth_ssid = ssid
            conn.user_id = session["user_id"]
            conn.signin_at = self.clock.now()
            client_sid = msg.get("client_session_id") or secrets.token_hex(8)
            session["client_session_id"] = client_sid
            await self.push(conn, "authenticated", True, extra={"client_session_id": client_sid,
                                                                "request_id": rid})
        else:
            code = sc_sock.get("auth_refusal_code", "invalid_ssid")
            await self.push(conn, "authenticated", False, extra={"reason": {"code": code},
                                                                 "request_id": rid})

    async def on_subscribe(self, conn, rid, name, msg, subscribe):
        if name not in SUBSCRIPTIONS:
            await self.on_unknown(conn, rid, name)
            return
        params = msg.get("params") if isinstance(msg.get("params"), dict) else {}
        filters = params.get("routingFilters", params)
        key = name + " " + json.dumps(filters, sort_keys=True)
        if subscribe:
            conn.subscriptions[key] = {"name": name, "filters": filters, "version": msg.get("version")}
        else:
            conn.subscriptions.pop(key, None)
        rule = self.take_fault(name)
        if rule and rule.get("kind") == "drop":
            return
        if rule and rule.get("kind") == "result_false":
            await self.send_result(conn, rid, False, rule.get("reason", "fault"), always=True)
            return
        await self.send_result(conn, rid, True)

    async def on_command(self, conn, rid, name, msg, delay):
        entry = COMMANDS.get(name)
        if entry is None:
            await self.on_unknown(conn, rid, name)
            return
        answer_name, method = entry
        rule = self.take_fault(name)
        if rule and rule.get("kind") == "result_false":
            await self.send_result(conn, rid, False, rule.get("reason", "fault"), always=True)
            return
        if rule and rule.get("kind") == "drop":
            return
        body = msg.get("body") if isinstance(msg.get("body"), dict) else {}
        try:
            result = getattr(self, method)(conn, body, msg)
            if asyncio.iscoroutine(result):
                result = await result
        except Exception as e:  # a bad request body answers a failure rather than ending the broker
            log("command %s failed: %s" % (name, type(e).__name__))
            await self.answer(conn, rid, answer_name, {"message": "bad request"}, status=4000,
                              delay_ms=delay)
            return
        status, payload, after = result if isinstance(result, tuple) else (SUCCESS, result, None)
        if status == SUCCESS and not (rule and rule.get("kind") in ("drop",)):
            await self.send_result(conn, rid, True)
        await self.answer(conn, rid, answer_name, payload, status=status, rule=rule, delay_ms=delay)
        if after:
            await after()

    # -- command handlers ----------------------------------------------------
    def cmd_additional_blocks(self, conn, body, msg):
        return {"blocks": self.sc.get("additional_blocks", [])}

    def profile_record(self):
        u = self.user
        keys = ["id", "email", "first_name", "last_name", "name", "demo", "is_vip_group", "country_id",
                "messages", "tz_offset", "timediff", "kyc", "deposit_count", "is_activated", "nickname",
                "public", "user_group", "user_circle", "group_id", "created", "birthdate", "is_islamic",
                "trial", "client_category_id", "company_id", "phone", "confirmed_phones", "locale", "tz",
                "currency", "balances"]
        rec = {"is_vip_group": False, "messages": 0, "tz_offset": 0, "timediff": 0, "deposit_count": 0,
               "public": False, "is_islamic": False, "confirmed_phones": []}
        rec.update({k: v for k, v in u.items() if k in keys and k != "password"})
        rec["balances"] = self.user_balances_wire()
        return rec

    def cmd_profile(self, conn, body, msg):
        return {"isSuccessful": True, "result": self.profile_record()}

    def cmd_forget_status(self, conn, body, msg):
        return {"status": "none", "created": 0, "expires": 0}

    def balance_wire(self, b):
        return {"id": b["id"], "user_id": b["user_id"], "type": b["type"], "amount": round(b["amount"], 2),
                "enrolled_amount": round(b["enrolled_amount"], 2), "currency": b["currency"],
                "bonus_amount": b["bonus_amount"], "is_fiat": b["is_fiat"], "is_marginal": b["is_marginal"]}

    def user_balances_wire(self):
        return [self.balance_wire(b) for b in sorted(self.user_balances(), key=lambda b: b["id"])]

    def cmd_balances(self, conn, body, msg):
        return self.user_balances_wire()

    def cmd_user_settings(self, conn, body, msg):
        configs = self.sc.get("settings_configs", {})
        asked = body.get("configs") or body.get("groups") or []
        out = []
        for c in asked:
            name = c.get("name") if isinstance(c, dict) else c
            out.append({"name": name, "version": (c.get("version") if isinstance(c, dict) else None),
                        "config": configs.get(name)})
        return {"configs": out}

    def cmd_features(self, conn, body, msg):
        self.recorded["features_identity"] = body
        return {"features": self.features}

    def currency_wire(self, c):
        return dict(c)

    def cmd_currencies_list(self, conn, body, msg):
        return {"currencies": [self.currency_wire(c) for c in self.sc.get("currencies", [])]}

    def cmd_currency(self, conn, body, msg):
        c = self.currency(body.get("name", self.user.get("currency", "USD")))
        if c is None:
            return (4001, {"message": "unknown currency"}, None)
        return self.currency_wire(c)

    def cmd_verification(self, conn, body, msg):
        level = self.sc.get("verification", {}).get("level", "BASIC")
        return {"verification_level_data": {"level": level}, "level": level}

    def grid(self, terms, now_ms):
        """The expiration times (seconds) on offer now: the next `count` multiples of exp_time."""
        step = int(terms.get("exp_time", 60))
        now_s = now_ms // 1000
        first = (now_s // step + 1) * step
        return [first + i * step for i in range(int(terms.get("count", 5)))]

    def asset_open(self, a, now_ms):
        sched = a.get("schedule") or []
        if not sched:
            return True
        now_s = now_ms // 1000
        return any(iv[0] <= now_s < iv[1] for iv in sched)

    def cmd_initialization(self, conn, body, msg):
        now = self.clock.now()
        out = {"is_buyback": 0, "groups": self.sc.get("groups", {})}
        for kind in ("binary", "turbo"):
            actives = {}
            for a in self.sc["assets"]:
                terms = a.get(kind)
                if not terms:
                    continue
                actives[str(a["id"])] = {
                    "name": a["name"], "ticker": a["ticker"], "active_type": a.get("active_type", "forex"),
                    "group_id": a.get("group_id", 1), "precision": a.get("precision", 6),
                    "image": a.get("image", ""), "is_buyback": 0, "deadtime": terms.get("deadtime", 5),
                    "buyback_deadtime": 0, "schedule": a.get("schedule", []),
                    "is_suspended": bool(a.get("suspended") or terms.get("suspended")),
                    "option": {"profit": {"commission": terms.get("commission", 15), "commission_vip_diff": 0},
                               "exp_time": terms.get("exp_time", 60), "count": terms.get("count", 5),
                               "expiration_times": self.grid(terms, now), "start_time": 0, "special": {}},
                }
            out[kind] = {"actives": actives}
        return out

    def cmd_active(self, conn, body, msg):
        a = self.asset(body.get("id", -1))
        if a is None:
            return (4001, {"message": "unknown asset"}, None)
        ticker = a["ticker"]
        return {"id": a["id"], "name": a["name"].split(".", 1)[-1],
                "group_name": self.sc.get("groups", {}).get(str(a.get("group_id", 1)), ""),
                "active_group_id": a.get("group_id", 1), "regulation_mode": 0,
                "pip_scale": a.get("pip_scale", a.get("precision", 6) - 1), "image": a.get("image", ""),
                "currency_left_side": ticker[:3], "currency_right_side": ticker[3:6],
                "type": a.get("active_type", "forex")}

    def cmd_top_assets(self, conn, body, msg):
        return {"instrument_type": body.get("instrument_type", "turbo-option"),
                "data": [{"active_id": a["id"]} for a in self.sc["assets"]]}

    def cmd_popular_assets(self, conn, body, msg):
        return {"assets": [{"active_id": a["id"], "instrument_type": body.get("type", "turbo-option")}
                           for a in self.sc["assets"]]}

    def cmd_tabs(self, conn, body, msg):
        return [{"active_id": a["id"], "instrument_type": "turbo-option"} for a in self.sc["assets"][:3]]

    def cmd_candles(self, conn, body, msg):
        now = self.clock.now()
        aid = int(body["active_id"])
        size = int(body["size"])
        if self.asset(aid) is None or size not in CANDLE_SIZES:
            return (4001, {"message": "bad candle request"}, None)
        only_closed = bool(body.get("only_closed"))
        if "from_id" in body and "to_id" in body:
            out = self.model.candles_range(aid, size, int(body["from_id"]), int(body["to_id"]), now, only_closed)
        elif "to" in body:
            count = int(body.get("count", 1))
            to_id = int(body["to"]) // size
            out = self.model.candles_range(aid, size, to_id - count + 1, to_id, now, only_closed)
        elif "from" in body:
            count = int(body.get("count", 1))
            from_id = int(body["from"]) // size
            out = self.model.candles_range(aid, size, from_id, from_id + count - 1, now, only_closed)
        else:
            return (4001, {"message": "bad candle request"}, None)
        return {"candles": out}

    def cmd_first_candles(self, conn, body, msg):
        now = self.clock.now()
        aid = int(body["active_id"])
        if self.asset(aid) is None:
            return (4001, {"message": "unknown asset"}, None)
        out = {}
        for size in CANDLE_SIZES:
            c = self.model.first_candle(aid, size, now)
            if c is not None:
                out[str(size)] = c
        return {"candles_by_size": out}

    def cmd_positions(self, conn, body, msg):
        wanted = body.get("instrument_types")
        recs = [self.position_wire(p) for p in self.positions.values()
                if p["user_id"] == self.user["id"]]
        if isinstance(wanted, list) and wanted:
            recs = [r for r in recs if r["instrument_type"] in wanted]
        return {"positions": recs, "total": len(recs), "limit": body.get("limit", 30)}

    def cmd_orders(self, conn, body, msg):
        return {"orders": [], "total": 0}

    # -- trading -------------------------------------------------------------
    def refuse(self, code):
        return (code, {"code": code, "message": ERROR_TEXTS[code]}, None)

    def cmd_open_option(self, conn, body, msg):
        now = self.clock.now()
        bal = self.balances.get(int(body.get("user_balance_id", -1)))
        if bal is None or bal["user_id"] != self.user["id"] or conn.user_id != self.user["id"]:
            return self.refuse(4001)
        type_id = int(body.get("option_type_id", 3))
        kind = {1: "binary", 3: "turbo"}.get(type_id)
        a = self.asset(body.get("active_id", -1))
        terms = a.get(kind) if (a and kind) else None
        if terms is None or a.get("suspended") or terms.get("suspended") or not self.asset_open(a, now):
            return self.refuse(4037)
        stake = float(body.get("price", 0))
        cur = self.currency(bal["currency"]) or {}
        if stake > bal["amount"]:
            return self.refuse(4128)
        if stake <= 0 or stake < float(cur.get("min_deal_amount", 1)) or stake > float(cur.get("max_deal_amount", 1e12)):
            return self.refuse(4001)
        expired = int(body.get("expired", 0))
        if expired not in self.grid(terms, now) or expired * 1000 <= now + int(terms.get("deadtime", 5)) * 1000:
            return self.refuse(4021)
        direction = body.get("direction")
        if direction not in ("call", "put"):
            return self.refuse(4001)
        tick_ms, broker_value, _, _ = self.model.quote(a["id"], now)
        client_value = body.get("value")
        self.recorded["quotes"].append({"client": client_value, "broker": broker_value})
        bound = self.sc.get("quote_bound")
        if bound is not None and client_value is not None:
            if abs(float(client_value) / 1e6 - broker_value) > float(bound):
                return self.refuse(4001)
        oid = self.next_option_id
        self.next_option_id += 1
        bal["amount"] = round(bal["amount"] - stake, 2)
        commission = float(terms.get("commission", 15))
        pos = {"id": oid, "user_id": self.user["id"], "balance_id": bal["id"], "active": a,
               "kind": kind, "type_id": type_id, "direction": direction, "stake": stake,
               "profit_percent": 100 - commission, "open_time": now, "open_quote": broker_value,
               "expiration_time": expired, "expiration_size": int(terms.get("exp_time", 60)),
               "status": "open", "result": None, "close_quote": None, "close_profit": 0,
               "version": 1, "currency": bal["currency"], "client_value": client_value,
               "refund_value": body.get("refund_value", 0)}
        self.positions[oid] = pos
        log("option opened")

        async def after():
            for c in self.user_conns():
                await self.push(c, "position-changed", self.position_wire(pos), "portfolio")
                await self.push_balance(c, bal, bump=False)
        self.balance_index += 1
        return (SUCCESS, {"id": oid}, after)

    def position_wire(self, p):
        a = p["active"]
        event = {"id": p["id"], "option_type_id": p["type_id"], "option_type": p["kind"],
                 "profit_percent": p["profit_percent"], "expiration_time": p["expiration_time"],
                 "expiration_size": p["expiration_size"], "result": p["result"] or "opened",
                 "client_platform_id": 9, "direction": p["direction"], "active": a["name"].split(".", 1)[-1],
                 "currency": p["currency"], "params": {}, "amount": p["stake"],
                 "refund_value": p["refund_value"]}
        if p["result"] in ("win", "equal"):
            event["win_enrolled_amount"] = p["close_profit"]
        return {"id": str(p["id"]), "status": p["status"], "user_balance_id": p["balance_id"],
                "external_id": p["id"], "active_id": a["id"],
                "instrument_type": "binary-option" if p["kind"] == "binary" else "turbo-option",
                "invest": p["stake"], "open_time": p["open_time"], "open_quote": p["open_quote"],
                "close_quote": p["close_quote"], "close_reason": "expired" if p["status"] == "closed" else None,
                "close_profit": p["close_profit"], "version": p["version"], "raw_event": event}

    async def push_balance(self, conn, bal, bump=True):
        if bump:
            self.balance_index += 1
        rec = self.balance_wire(bal)
        rec["index"] = self.balance_index
        await self.push(conn, "balance-changed", {"current_balance": rec})

    async def expire_due(self):
        now = self.clock.now()
        due = sorted((p for p in self.positions.values()
                      if p["status"] == "open" and p["expiration_time"] * 1000 <= now),
                     key=lambda p: (p["expiration_time"], p["id"]))
        for p in due:
            close = self.model.quote(p["active"]["id"], p["expiration_time"] * 1000)[1]
            up = close > p["open_quote"]
            if close == p["open_quote"]:
                result, credit = "equal", p["stake"]
            elif (up and p["direction"] == "call") or (not up and p["direction"] == "put"):
                result, credit = "win", round(p["stake"] * (1 + p["profit_percent"] / 100), 2)
            else:
                result, credit = "loose", 0.0
            p.update(status="closed", result=result, close_quote=close, close_profit=credit, version=2)
            bal = self.balances[p["balance_id"]]
            bal["amount"] = round(bal["amount"] + credit, 2)
            self.balance_index += 1
            log("option expired: %s" % result)
            for c in self.user_conns():
                await self.push(c, "position-changed", self.position_wire(p), "portfolio")
                rec = self.balance_wire(bal)
                rec["index"] = self.balance_index
                await self.push(c, "balance-changed", {"current_balance": rec})

    # -- time ----------------------------------------------------------------
    async def push_ticks(self, conn, now):
        k = self.model.tick_of(now)
        if conn.last_tick == k or not conn.subscriptions:
            return
        conn.last_tick = k
        for sub in list(conn.subscriptions.values()):
            name = sub["name"]
            if name not in ("quote-generated", "candle-generated", "candles-generated"):
                continue
            try:
                aid = int(sub["filters"].get("active_id"))
            except (TypeError, ValueError):
                continue
            if self.asset(aid) is None:
                continue
            t, value, bid, ask = self.model.quote(aid, now)
            phase = "T" if self.asset_open(self.asset(aid), now) else "C"
            if name == "quote-generated":
                await self.push(conn, name, {"active_id": aid, "time": t // 1000, "value": value,
                                             "bid": bid, "ask": ask, "phase": phase})
            elif name == "candle-generated":
                size = int(sub["filters"].get("size", 1))
                c = self.model.candle(aid, size, now // 1000 // size, now)
                if c:
                    c.update(active_id=aid, size=size, at=t * 1000000, bid=bid, ask=ask, phase=phase)
                    await self.push(conn, name, c)
            else:
                candles = {}
                for size in CANDLE_SIZES:
                    c = self.model.candle(aid, size, now // 1000 // size, now)
                    if c:
                        candles[str(size)] = c
                await self.push(conn, name, {"active_id": aid, "at": t * 1000000, "value": value,
                                             "bid": bid, "ask": ask, "candles": candles, "phase": phase})

    async def run_scheduled(self):
        now = self.clock.now()
        for s in self.scheduled:
            if s["fired"] or s.get("after_close"):
                continue
            if "after_signin_ms" in s:
                signed = [c for c in self.conns.values() if c.signin_at is not None and not c.closed]
                if not signed or now < min(c.signin_at for c in signed) + int(s["after_signin_ms"]):
                    continue
            s["fired"] = True
            await self.apply_scheduled(s)

    async def apply_scheduled(self, s):
        kind = s.get("kind")
        self.record({"dir": "note", "name": "scheduled", "kind": kind})
        log("scheduled %s" % kind)
        if kind == "close":
            for c in list(self.conns.values()):
                await self.close_conn(c, int(s.get("code", 1012)))
            for other in self.scheduled:
                if other.get("after_close") and not other["fired"]:
                    other["fired"] = True
                    await self.apply_scheduled(dict(other, after_close=False))
        elif kind == "reset":
            for c in list(self.conns.values()):
                self.tcp_reset(c)
        elif kind == "refuse_upgrades":
            self.refuse_upgrades = int(s.get("count", 1))
            self.refuse_status = int(s.get("status", 503))
        elif kind == "stop_timesync":
            self.timesync_stopped_until = self.clock.now() + int(s.get("duration_ms", 11000))
        elif kind == "clock_jump":
            await self.advance(int(s.get("ms", 61000)))

    async def close_conn(self, c, code):
        c.closed = True
        c.closing = True
        try:
            await c.ws.close(code=code, message=b"broker close")
        except (ConnectionError, RuntimeError):
            pass
        finally:
            c.close_done.set()
        self.record({"dir": "note", "name": "ws-close", "conn": c.id, "code_sent": code})

    def tcp_reset(self, c):
        c.closed = True
        transport = c.request.transport
        if transport is None:
            return
        sock = transport.get_extra_info("socket")
        if sock is not None:
            try:
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            except OSError:
                pass
        transport.abort()

    async def advance(self, ms):
        """Moves the clock; a manual clock fires each expiry and time sync it passes, in order."""
        if self.clock.mode != "manual":
            self.clock.offset += ms
            await self.expire_due()
            await self.run_scheduled()
            for c in list(self.conns.values()):
                await self.send_timesync(c)
            return
        target = self.clock.manual_now + ms
        syncs = 0
        while True:
            now = self.clock.manual_now
            next_sync = (now // 1000 + 1) * 1000
            opens = [p["expiration_time"] * 1000 for p in self.positions.values() if p["status"] == "open"]
            nxt = min([next_sync] + opens)
            if nxt > target:
                break
            self.clock.manual_now = nxt
            await self.expire_due()
            await self.run_scheduled()
            if nxt == next_sync and syncs < 600:
                syncs += 1
                for c in list(self.conns.values()):
                    await self.send_timesync(c)
        self.clock.manual_now = target
        await self.expire_due()
        await self.run_scheduled()
        for c in list(self.conns.values()):
            await self.push_ticks(c, target)

    async def ticker(self):
        last_sync = 0.0
        while True:
            await asyncio.sleep(0.25)
            try:
                now = self.clock.now()
                await self.expire_due()
                await self.run_scheduled()
                for c in list(self.conns.values()):
                    await self.push_ticks(c, now)
                mono = time.monotonic()
                if mono - last_sync >= 0.9:
                    last_sync = mono
                    for c in list(self.conns.values()):
                        await self.send_timesync(c)
            except Exception as e:  # keep ticking: one bad push must not stop time
                log("ticker error: %s" % type(e).__name__)

    # -- HTTP ----------------------------------------------------------------
    @property
    def base(self):
        scheme = "https" if self.tls_dir else "http"
        return "%s://%s:%d" % (scheme, LOOPBACK, self.port)

    def ok(self, result):
        return web.json_response({"isSuccessful": True, "result": result})

    async def http_handler(self, request):
        path = re.sub("/+", "/", request.path)
        body = await request.read()
        self.record({"dir": "http", "method": request.method, "path": request.path_qs,
                     "name": "%s %s" % (request.method, path), "headers": dict(request.headers),
                     "body": body.decode("utf-8", "replace")})
        log("http %s %s" % (request.method, path))
        if path == "/echo/websocket" and request.headers.get("Upgrade", "").lower() == "websocket":
            return await self.ws_handler(request)
        route = HTTP_ROUTES.get((request.method, path))
        if route is None and request.method == "GET" and path.startswith("/storage/public/"):
            route = HTTP_ROUTES[("GET", "/storage/public/*")]
        delay = int(self.sc.get("http", {}).get("delay_ms", 0))
        rule = self.take_fault(path)
        if rule:
            if rule.get("kind") == "delay":
                delay += int(rule.get("ms", 0))
            elif rule.get("kind") == "drop":
                if request.transport is not None:
                    request.transport.abort()
                return web.Response(status=500)
            elif rule.get("kind") == "fail":
                return web.json_response({"message": rule.get("msg", "failure")},
                                         status=int(rule.get("status", 500)))
        if delay:
            await asyncio.sleep(delay / 1000)
        if route is None:
            self.record({"dir": "note", "name": "unhandled", "request": "%s %s" % (request.method, path)})
            return web.json_response({"isSuccessful": False, "message": "unhandled"}, status=404)
        return await getattr(self, route)(request, body)

    async def http_configuration(self, request, body):
        base = self.base
        ws = ("wss" if self.tls_dir else "ws") + "://%s:%d/echo/websocket" % (LOOPBACK, self.port)
        return self.ok({
            "socket_url": ws,
            "hosts": {"site": base, "auth": base + "/auth/", "analytics": base + "/analytics",
                      "gateway": base + "/gateway", "updates": base + "/updates", "stats": base + "/stats/",
                      "billing": base + "/billing/", "features": base + "/features/", "chat": base + "/chat/",
                      "verify": base + "/verify/", "locale": base},
            "resources_endpoint": base, "web_endpoint": base, "web_static_endpoint": base,
            "video_education_endpoint": base + "/video/", "fsms_endpoint": base + "/fsms/",
            "support_email": self.sc.get("company", {}).get("email", ""),
            "notifications_url": base + "/notifications/"})

    async def http_app_init(self, request, body):
        return self.ok({"country": self.user.get("country_id", 0), "company": self.sc.get("company", {})})

    async def http_company(self, request, body):
        return self.ok(self.sc.get("company", {}))

    async def http_features(self, request, body):
        return self.ok({"features": self.features})

    async def http_locales(self, request, body):
        return self.ok(self.sc.get("locales", []))

    async def http_translations(self, request, body):
        tr = self.sc.get("translations", {})
        modified = tr.get("modified")
        since = request.headers.get("If-Modified-Since")
        if modified and since:
            try:
                if parsedate_to_datetime(since) >= parsedate_to_datetime(modified):
                    return web.Response(status=304)
            except (TypeError, ValueError):
                pass
        lang = request.query.get("locale", "en").split("_")[0]
        doc = {"isSuccessful": True, "message": [],
               "result": {"version": tr.get("version", ""), "expired": False, lang: tr.get("strings", {})}}
        headers = {"Last-Modified": modified} if modified else {}
        return web.json_response(doc, headers=headers)

    async def http_login(self, request, body):
        try:
            req = json.loads(body or b"{}")
        except ValueError:
            req = {}
        outcome = dict(self.sc.get("http", {}).get("login", {"code": "success"}))
        if outcome.get("code") != "success":
            return web.json_response(outcome, status=int(outcome.pop("http_status", 200)))
        if req.get("identifier") != self.user["email"] or req.get("password") != self.user["password"]:
            return web.json_response({"code": "invalid_credentials"})
        ssid = secrets.token_hex(16)
        self.sessions[ssid] = {"user_id": self.user["id"], "alive": True, "created": self.clock.now()}
        resp = web.json_response({"code": "success", "ssid": ssid})
        path = self.sc.get("http", {}).get("cookie_path", "/")
        if path:
            resp.set_cookie("ssid", ssid, path=path, httponly=True)
        else:
            resp.headers.add("Set-Cookie", "ssid=%s; HttpOnly" % ssid)
        return resp

    async def http_login_token(self, request, body):
        ssid = request.cookies.get("ssid")
        s = self.sessions.get(ssid)
        if not s or not s["alive"]:
            return web.json_response({"code": "invalid_session"}, status=401)
        return web.json_response({"code": "success", "token": secrets.token_hex(16)})

    async def http_logout(self, request, body):
        ssid = request.cookies.get("ssid")
        if ssid in self.sessions:
            self.sessions[ssid]["alive"] = False
        return web.json_response({})

    async def http_min_version(self, request, body):
        return web.json_response({"min": self.sc.get("http", {}).get("min_version", 1)})

    async def http_package(self, request, body):
        size = int(self.sc.get("http", {}).get("package_size", 1572864))
        return web.Response(status=200, headers={"Content-Length": str(size),
                                                 "Content-Type": "application/octet-stream"})

    async def http_timezones(self, request, body):
        return self.ok([{"id": "UTC", "offset": 0, "name": "UTC"}])

    async def http_support_phones(self, request, body):
        return self.ok({"phones": [], "email": self.sc.get("company", {}).get("email", "")})

    async def http_manager(self, request, body):
        return self.ok({"manager": None})

    async def http_accept(self, request, body):
        return web.json_response({"isSuccessful": True})

    async def http_image(self, request, body):
        if not self.sc.get("http", {}).get("images", True):
            return web.Response(status=404)
        return web.Response(body=PNG_1x1, content_type="image/png")

    # -- control port --------------------------------------------------------
    async def ctl_reset(self, request):
        for c in list(self.conns.values()):
            await self.close_conn(c, 1000)
        self.reset_state()
        self.record({"dir": "note", "name": "reset"})
        return web.json_response({"ok": True})

    async def ctl_scenario(self, request):
        data = await request.json()
        if "file" in data:
            sc = scenario_mod.load(data["file"])
        else:
            sc = scenario_mod.load_inline(data.get("inline", data))
        for c in list(self.conns.values()):
            await self.close_conn(c, 1000)
        self.load_scenario(sc)
        self.record({"dir": "note", "name": "scenario"})
        return web.json_response({"ok": True})

    def targets(self, data):
        if data.get("conn") is not None:
            c = self.conns.get(int(data["conn"]))
            return [c] if c else []
        return list(self.conns.values())

    async def ctl_inject(self, request):
        data = await request.json()
        action = data.get("action")
        self.record({"dir": "note", "name": "inject", "action": action})
        result = {"ok": True}
        if action == "push":
            for c in self.targets(data):
                await self.push(c, data["name"], data.get("msg"), data.get("microserviceName"))
        elif action == "close":
            for c in self.targets(data):
                await self.close_conn(c, int(data.get("code", 1000)))
        elif action == "tcp_reset":
            for c in self.targets(data):
                self.tcp_reset(c)
        elif action == "stop_timesync":
            self.timesync_stopped_until = self.clock.now() + int(data.get("ms", 11000))
        elif action == "advance_clock":
            await self.advance(int(data.get("ms", 0)))
            result["now"] = self.clock.now()
        elif action == "balance":
            bal = self.balances.get(int(data["id"]))
            if bal is None:
                return web.json_response({"ok": False, "error": "no such balance"}, status=404)
            bal["amount"] = float(data["amount"])
            for c in self.user_conns():
                await self.push_balance(c, bal)
        elif action == "feature":
            rec = data["feature"]
            self.features = [f for f in self.features if f.get("name") != rec.get("name")] + [rec]
            for c in self.targets(data):
                await self.push(c, "feature-updated", rec)
        elif action == "fault":
            rule = dict(data["rule"])
            if "kind" in rule and "match" not in rule:
                await self.apply_scheduled(dict(rule, fired=True))
            else:
                self.faults.insert(0, rule)
        elif action == "flood":
            result["sent"] = await self.flood(data)
        else:
            return web.json_response({"ok": False, "error": "unknown action"}, status=400)
        return web.json_response(result)

    async def flood(self, data):
        """Pushes at a steady rate without tracing each frame; returns the count sent."""
        rate = int(data.get("rate", 1000))
        seconds = float(data.get("seconds", 1))
        name = data.get("name", "quote-generated")
        targets = self.targets(data)
        total = int(rate * seconds)
        start = time.monotonic()
        sent = 0
        batch = max(1, rate // 100)
        while sent < total and targets:
            for _ in range(min(batch, total - sent)):
                sent += 1
                frame = json.dumps({"name": name, "msg": {"n": sent, "active_id": 1, "time": sent,
                                                          "value": 1.0, "bid": 1.0, "ask": 1.0, "phase": "T"}})
                for c in targets:
                    if not c.closed:
                        try:
                            await c.ws.send_str(frame)
                        except (ConnectionError, RuntimeError):
                            c.closed = True
            ahead = start + sent / rate - time.monotonic()
            if ahead > 0:
                await asyncio.sleep(ahead)
        self.record({"dir": "note", "name": "flood", "sent": sent, "seconds": round(time.monotonic() - start, 3)})
        return sent

    async def ctl_trace(self, request):
        since = int(request.query.get("since", 0))
        lines = "".join(json.dumps(e, ensure_ascii=False) + "\n" for e in self.trace[since:])
        return web.Response(text=lines, content_type="application/x-ndjson")

    def find(self, name, after, direction):
        for e in self.trace[after:]:
            if e.get("name") == name and (direction is None or e.get("dir") == direction):
                return e
        return None

    async def ctl_wait(self, request):
        name = request.query["name"]
        after = int(request.query.get("after", 0))
        direction = request.query.get("dir")
        deadline = time.monotonic() + int(request.query.get("timeout_ms", 5000)) / 1000
        async with self.trace_cond:
            while True:
                e = self.find(name, after, direction)
                if e is not None:
                    return web.json_response(e)
                left = deadline - time.monotonic()
                if left <= 0:
                    return web.json_response({"timeout": True}, status=408)
                try:
                    await asyncio.wait_for(self.trace_cond.wait(), left)
                except asyncio.TimeoutError:
                    pass

    async def ctl_state(self, request):
        return web.json_response({
            "now": self.clock.now(),
            "balances": [self.balance_wire(b) for b in self.balances.values()],
            "balance_index": self.balance_index,
            "positions": [self.position_wire(p) for p in self.positions.values()],
            "subscriptions": {str(c.id): sorted(s["name"] for s in c.subscriptions.values())
                              for c in self.conns.values()},
            "connections": [{"id": c.id, "authenticated": c.user_id is not None,
                             "session_id": c.session_id} for c in self.conns.values()],
            "sessions": [{"ssid": k, "alive": v["alive"]} for k, v in self.sessions.items()],
            "recorded": self.recorded,
            "trace_length": len(self.trace),
        })

    async def ctl_quotes(self, request):
        q = request.query
        aid = int(q["active_id"])
        now = self.clock.now()
        if self.asset(aid) is None:
            return web.json_response({"error": "unknown asset"}, status=404)
        frm = int(q.get("from", now - 60000))
        to = int(q.get("to", now))
        # "ahead=1" lets a test look past the clock: the series is a pure function of time.
        horizon = to if q.get("ahead") == "1" else now
        return web.json_response(self.model.series(aid, frm, to, horizon))

    def control_app(self):
        app = web.Application()
        app.router.add_post("/reset", self.ctl_reset)
        app.router.add_post("/scenario", self.ctl_scenario)
        app.router.add_post("/inject", self.ctl_inject)
        app.router.add_get("/trace", self.ctl_trace)
        app.router.add_get("/wait", self.ctl_wait)
        app.router.add_get("/state", self.ctl_state)
        app.router.add_get("/quotes", self.ctl_quotes)
        return app

    def main_app(self):
        app = web.Application(client_max_size=16 * 1024 * 1024)
        app.router.add_route("*", "/{tail:.*}", self.http_handler)
        return app


def handler_names():
    """Every request name the broker handles, for the contract cross-check."""
    names = set(COMMANDS) | set(SOCKET_MESSAGES) | set(SUBSCRIPTIONS) | set(PUSHES)
    names |= {"%s %s" % k for k in HTTP_ROUTES}
    names.add("GET /echo/websocket")
    return names
