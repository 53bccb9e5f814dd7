"""Command line, listeners and lifecycle."""
import argparse
import asyncio
import os
import signal
import ssl
import sys

from aiohttp import web

from . import server
from .server import LOOPBACK, Broker, log


def parse_args(argv):
    p = argparse.ArgumentParser(prog="testbroker", description="Loopback test broker")
    p.add_argument("--scenario", required=True)
    p.add_argument("--seed", type=int)
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--control-port", type=int, default=0)
    p.add_argument("--tls", metavar="DIR", help="folder made by mkcerts.sh")
    p.add_argument("--cert", default="server", help="certificate name inside --tls (server, bad-other, ...)")
    p.add_argument("--trace", metavar="FILE")
    p.add_argument("--max-seconds", type=float, default=600)
    return p.parse_args(argv)


async def run(args):
    broker = Broker(args.scenario, seed=args.seed, tls_dir=args.tls, cert_name=args.cert,
                    trace_path=args.trace)
    ssl_ctx = None
    if args.tls:
        ssl_ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ssl_ctx.load_cert_chain(os.path.join(args.tls, args.cert + ".crt"),
                                os.path.join(args.tls, args.cert + ".key"))
    main_runner = web.AppRunner(broker.main_app(), access_log=None, handle_signals=False)
    ctl_runner = web.AppRunner(broker.control_app(), access_log=None, handle_signals=False)
    await main_runner.setup()
    await ctl_runner.setup()
    main_site = web.TCPSite(main_runner, LOOPBACK, args.port, ssl_context=ssl_ctx)
    ctl_site = web.TCPSite(ctl_runner, LOOPBACK, args.control_port)
    await main_site.start()
    await ctl_site.start()
    broker.port = main_site._server.sockets[0].getsockname()[1]
    broker.control_port = ctl_site._server.sockets[0].getsockname()[1]

    loop = asyncio.get_running_loop()
    done = loop.create_future()

    def finish(code, why):
        if not done.done():
            done.set_result(code)
            log(why)

    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, finish, 0, "stopping on signal")

    def stdin_ready():
        try:
            data = os.read(sys.stdin.fileno(), 4096)
        except OSError:
            data = b""
        if not data:
            loop.remove_reader(sys.stdin.fileno())
            finish(0, "standard input closed; stopping")

    try:
        loop.add_reader(sys.stdin.fileno(), stdin_ready)
    except (OSError, ValueError) as e:
        # stdin that cannot be watched (a regular file, /dev/null): the time limit still ends the run
        log("standard input not watched: %s" % type(e).__name__)
    loop.call_later(args.max_seconds, finish, 3, "time limit of %g s reached" % args.max_seconds)
    ticker = loop.create_task(broker.ticker())

    print("READY port=%d control=%d" % (broker.port, broker.control_port), flush=True)
    log("listening on %s:%d (%s), control on %s:%d" % (LOOPBACK, broker.port, "https" if ssl_ctx else "http",
                                                      LOOPBACK, broker.control_port))
    code = await done
    ticker.cancel()
    for c in list(broker.conns.values()):
        await broker.close_conn(c, 1001)
    await main_runner.cleanup()
    await ctl_runner.cleanup()
    if broker.trace_file:
        broker.trace_file.close()
    return code


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    code = asyncio.run(run(args))
    if not server.stderr_usable():
        os._exit(code)  # a closed stderr would turn the exit code into 120 at interpreter shutdown
    sys.exit(code)
