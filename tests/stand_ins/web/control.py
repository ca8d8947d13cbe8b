"""The control paths under /__test/, used only by tests and the demo script: the request log,
knobs, and the service's state (accounts, users, tokens, stock, catalogue, orders, Yandex page).
They answer JSON, are never logged, and are never touched by knobs."""

import json

from api import catalog_page
from knobs import KnobError
from wire import BadRequest, Response


def _body(req):
    if not req.body:
        return {}
    try:
        return json.loads(req.body.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as e:
        raise BadRequest("the body is not JSON") from e


def _int(text, name):
    if text is None or not text.lstrip("-").isdigit():
        raise BadRequest(f"{name} must be a whole number")
    return int(text)


def _ok(value=None):
    return Response.json(200, {"ok": True} if value is None else value)


def _owner_of(state, warehouse_id):
    for account in state.accounts.values():
        if any(w["id"] == warehouse_id for w in account["warehouses"]):
            return account
    raise BadRequest(f"no account has warehouse {warehouse_id}")


def _knobs(app, req, rest):
    if req.method == "GET":
        return _ok({"knobs": app.knobs.list()})
    if req.method == "POST" and rest == "clear":
        # For clients that speak only GET and POST.
        app.knobs.clear()
        return _ok()
    if req.method == "POST":
        given = _body(req)
        knobs = given if isinstance(given, list) else [given]
        try:
            return _ok({"ids": [app.knobs.add(knob) for knob in knobs]})
        except KnobError as e:
            raise BadRequest(str(e))
    if req.method == "DELETE" and rest:
        return _ok({"removed": app.knobs.remove(_int(rest, "knob id"))})
    if req.method == "DELETE":
        app.knobs.clear()
        return _ok()
    return None


def _stock(app, req):
    state = app.state
    if req.method == "GET":
        warehouse_id = _int(req.arg("warehouse_id"), "warehouse_id")
        seed = state.catalog(_owner_of(state, warehouse_id)).seed
        with state.lock:
            rows = [{"product_id": pid, **state.stock.row(seed, warehouse_id, pid)}
                    for pid in (_int(t, "product_id") for t in req.args("product_id"))]
        return _ok({"rows": rows})
    body = _body(req)
    warehouse_id = body.get("warehouse_id")
    with state.lock:
        for row in body.get("rows", []):
            state.stock.set(warehouse_id, row["product_id"], row)
    return _ok()


def _catalog(app, req, rest):
    state = app.state
    if rest == "warm" and req.method == "POST":
        # Makes and caches every page now, so that a benchmark's first import costs no generation.
        body = _body(req)
        account = state.account(body.get("client_id"))
        if account is None:
            raise BadRequest("client_id names no account")
        limit = body.get("limit", 200)
        if not isinstance(limit, int) or not 1 <= limit <= 1000:
            raise BadRequest("limit is 1 to 1000")
        pages = (state.catalog(account).count + limit - 1) // limit + 1
        for page in range(1, pages + 1):
            catalog_page(state, account, page, limit)
        return _ok({"pages": pages})
    if req.method == "GET":
        account = state.account(_int(req.arg("client_id"), "client_id"))
        if account is None:
            raise BadRequest("no such account")
        catalog = state.catalog(account)
        answer = {"config": account.get("catalog"), "count": catalog.count, "first_id": catalog.id_base,
                  "last_id": catalog.id_base + catalog.count - 1}
        if req.arg("product_id") is not None:
            index = _int(req.arg("product_id"), "product_id") - catalog.id_base
            if not 0 <= index < catalog.count:
                raise BadRequest("no such product")
            answer["product"] = catalog.product(index)
        return _ok(answer)
    body = _body(req)
    client_id = body.pop("client_id", None)
    if client_id not in state.accounts:
        raise BadRequest("client_id names no account")
    return _ok({"config": state.set_catalog(client_id, body)})


def _tokens(app, req, rest):
    state = app.state
    if req.method == "GET":
        return _ok({"settings": state.settings, **state.token_listing()})
    body = _body(req)
    if rest == "expire":
        count = state.expire_tokens(body.get("user_id"), body.get("access", True), body.get("refresh", True))
        return _ok({"expired": count})
    with state.lock:
        for key in ("access_ttl", "refresh_ttl", "yandex_code_ttl", "challenge_ttl"):
            if key in body:
                state.settings[key] = body[key]
    return _ok({"settings": state.settings})


def _yandex(app, req, rest):
    if rest == "code" and req.method == "POST":
        return _ok({"code": app.state.issue_yandex_code(_body(req)["yandex_login"])})
    if req.method == "POST":
        try:
            return _ok(app.yandex.configure(_body(req)))
        except ValueError as e:
            raise BadRequest(str(e))
    return _ok(app.yandex.describe())


def handle(app, req):
    try:
        answer = _dispatch(app, req)
    except (BadRequest, KeyError, TypeError) as e:
        return Response.error(400, "bad_control_request", str(e))
    return answer or Response.error(404, "not_found", "unknown control path or method")


def _dispatch(app, req):
    state = app.state
    parts = req.path[len("/__test/"):].split("/", 1)
    name, rest = parts[0], parts[1] if len(parts) > 1 else ""
    if name == "health":
        return _ok({"ok": True, "port": state.public.port, "origin": state.public.origin()})
    if name == "log":
        if req.method == "DELETE":
            app.log.clear()
            return _ok()
        return _ok({"requests": app.log.entries(_int(req.arg("since") or "0", "since"))})
    if name == "knobs":
        return _knobs(app, req, rest)
    if name == "reset" and req.method == "POST":
        state.reset()
        app.knobs.clear()
        app.log.clear()
        app.yandex.configure({})
        return _ok()
    if name == "state":
        if req.method == "PUT":
            state.load(_body(req))
            return _ok()
        return _ok(state.dump())
    if name in ("accounts", "users") and req.method == "POST":
        key = "client_id" if name == "accounts" else "user_id"
        return _ok({"record": state.upsert(name, key, _body(req))})
    if name == "stock":
        return _stock(app, req)
    if name == "catalog":
        return _catalog(app, req, rest)
    if name == "tokens":
        return _tokens(app, req, rest)
    if name == "orders":
        with state.lock:
            return _ok({"orders": list(state.orders.values())})
    if name == "yandex":
        return _yandex(app, req, rest)
    return None
