#!/usr/bin/python3
"""The stand-in Brovik web service: HTTPS on loopback for the workstation's tests and demo.

    /usr/bin/python3 tests/stand_ins/web/standin.py --cert-dir DIR [--port 0] [--port-file FILE]

See README.md beside this file for the endpoints, the state, the knobs and the demo account.
"""

import argparse
import json
import os
import signal
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from app import App  # noqa: E402
from catalog import ImageHosts  # noqa: E402
from fixture import demo_state, initial_state  # noqa: E402
from httpserver import LoopbackServer, tls_context  # noqa: E402
from state import PublicAddress, ServiceState  # noqa: E402
from yandex import YandexPage  # noqa: E402

# Marketplace photo hosts as the catalogue names them. Data only: nothing of the stand-in's
# fetches them, and the demo leaves them out so that a demo run can never reach one.
DEFAULT_IMAGE_HOSTS = "ir.ozone.ru,cdn1.ozone.ru,ir-2.ozone.ru,main-cdn.sbermegamarket.ru,cdn.sbermegamarket.ru," \
                      "avatars.mds.yandex.net"
DEFAULT_IMAGE_FAMILY = "basket-,.wbbasket.ru"


def parse_args(argv):
    p = argparse.ArgumentParser(description="Stand-in Brovik web service on loopback (HTTPS).")
    p.add_argument("--cert-dir", help="folder with server.pem and server.key (tests/support/make_test_ca.sh)")
    p.add_argument("--cert", help="server certificate (PEM); overrides --cert-dir")
    p.add_argument("--key", help="server key (PEM); overrides --cert-dir")
    p.add_argument("--bind", default="127.0.0.1", help="loopback address to listen on (127.0.0.0/8 or ::1)")
    p.add_argument("--port", type=int, default=0, help="HTTPS port; 0 picks a free one")
    p.add_argument("--control-port", type=int, default=None,
                   help="also serve /__test/ over plain HTTP on this loopback port (0 picks one)")
    p.add_argument("--port-file", help="write {port, control_port, origin, pid} as JSON here once listening")
    p.add_argument("--public-host", default="localhost", help="host name in the addresses the service hands out")
    p.add_argument("--shard-host", default=None, help="host name of the cabinet addresses (default: --public-host)")
    p.add_argument("--public-port", type=int, default=None, help="port in handed-out addresses (default: --port)")
    p.add_argument("--state", help="JSON file replacing the built-in accounts and users")
    p.add_argument("--demo", action="store_true", help="demo run: banner with the demo sign-in, no marketplace photos")
    p.add_argument("--catalog-count", type=int, help="number of products of the first account's catalogue")
    p.add_argument("--image-hosts", default=None, help="comma-separated marketplace photo hosts, or 'none'")
    p.add_argument("--image-host-family", default=None, help="'PREFIX,SUFFIX' of numbered photo hosts, or 'none'")
    p.add_argument("--yandex-client-id", help="the only client_id the authorisation page accepts")
    p.add_argument("--yandex-redirect-uri", help="the only redirect_uri the authorisation page accepts")
    p.add_argument("--access-ttl", type=int, help="lifetime of new access tokens, seconds")
    p.add_argument("--refresh-ttl", type=int, help="lifetime of new refresh tokens, seconds")
    p.add_argument("--log-file", help="append every request as one JSON line here")
    p.add_argument("--exit-on-stdin-eof", action="store_true",
                   help="exit when standard input closes, so a dead test leaves no server behind")
    p.add_argument("--verbose", action="store_true")
    return p.parse_args(argv)


def image_hosts(args):
    fixed = args.image_hosts if args.image_hosts is not None else ("none" if args.demo else DEFAULT_IMAGE_HOSTS)
    family = args.image_host_family if args.image_host_family is not None else (
        "none" if args.demo else DEFAULT_IMAGE_FAMILY)
    hosts = [] if fixed == "none" else [h for h in fixed.split(",") if h]
    family = None if family == "none" else tuple(family.split(",", 1))
    return ImageHosts(hosts, family)


def initial(args):
    if args.state:
        with open(args.state, encoding="utf-8") as f:
            data = json.load(f)
    else:
        data = demo_state() if args.demo else initial_state()
    settings = data.setdefault("settings", {})
    if args.access_ttl is not None:
        settings["access_ttl"] = args.access_ttl
    if args.refresh_ttl is not None:
        settings["refresh_ttl"] = args.refresh_ttl
    if args.catalog_count is not None and data.get("accounts"):
        data["accounts"][0].setdefault("catalog", {})["count"] = args.catalog_count
    return data


def write_port_file(path, info):
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        json.dump(info, f)
    os.replace(temporary, path)  # a reader never sees half a file


def demo_banner(state):
    lines = ["", "Демо-сервер Brovik запущен: " + state.public.origin(), "Вход для демо:"]
    for user in state.users.values():
        if user["user_id"] in (7001, 7002):
            extra = f", код 2FA {user['two_factor_code']}" if user.get("two_factor_code") else ""
            lines.append(f"  логин {user['login']}, пароль {user['password']}{extra}")
    return "\n".join(lines) + "\n"


def main(argv):
    args = parse_args(argv)
    cert = args.cert or (args.cert_dir and os.path.join(args.cert_dir, "server.pem"))
    key = args.key or (args.cert_dir and os.path.join(args.cert_dir, "server.key"))
    if not cert or not key:
        sys.exit("standin: give --cert-dir (or --cert and --key)")
    public = PublicAddress(args.public_host, 0, args.shard_host)
    state = ServiceState(initial(args), public, image_hosts(args))
    app = App(state, YandexPage(args.yandex_client_id, args.yandex_redirect_uri), args.log_file)
    server = LoopbackServer(args.bind, args.port, app, tls_context(cert, key), verbose=args.verbose)
    public.port = args.public_port or server.port
    control = None
    if args.control_port is not None:
        control = LoopbackServer(args.bind, args.control_port, app, None, control_only=True, verbose=args.verbose)
        control.serve_in_thread()
    info = {"port": server.port, "control_port": control.port if control else None,
            "origin": public.origin(), "pid": os.getpid()}
    if args.port_file:
        write_port_file(args.port_file, info)
    print("standin: listening " + json.dumps(info), flush=True)
    if args.demo:
        print(demo_banner(state), flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    if args.exit_on_stdin_eof:
        def watch():
            while sys.stdin.buffer.read(4096):
                pass
            os._exit(0)
        threading.Thread(target=watch, daemon=True).start()
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main(sys.argv[1:])
