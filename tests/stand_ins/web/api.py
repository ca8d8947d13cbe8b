"""The web service's sign-in, account, stock and catalogue endpoints, as the workstation calls them."""

import hmac

from wire import BadRequest, Response, want_text

UNAUTHORIZED = ("unauthorized", "Требуется вход в Brovik")
LIMIT_STOCK_ROWS = 500
MAX_PAGE_LIMIT = 1000


def _same(a, b):
    return hmac.compare_digest(a.encode("utf-8"), b.encode("utf-8"))


def signed_in_user(state, req):
    value = req.header("Authorization")
    if value is None or not value.startswith("JWT "):
        return None
    return state.user_of_access(value[4:])


def _int_arg(req, name, low, high, default=None):
    text = req.arg(name)
    if text is None:
        if default is None:
            raise BadRequest(f"{name} is missing")
        return default
    if not text.isdigit() or not low <= int(text) <= high:
        raise BadRequest(f"{name} must be a whole number from {low} to {high}")
    return int(text)


def user_json(state, user):
    account = state.account(user["client_id"])
    organizations = [{"id": o["id"], "name": o.get("name"),
                      "organization": {"inn": o.get("inn"), "fullName": o.get("name")} if o.get("details", True)
                      else None} for o in account["organizations"]]
    cabinet = state.cabinet_url(account)
    scope = user.get("employee_scope") or {}
    return {
        "userId": user["user_id"],
        "login": user["login"],
        "email": user["login"],
        "firstName": user.get("first_name"),
        "lastName": user.get("last_name"),
        "roles": user["roles"],
        "client": {"clientId": account["client_id"], "name": account.get("name"),
                   "clientOrganizations": organizations,
                   "host": {"name": cabinet} if cabinet is not None else None},
        "organizationIds": scope.get("organization_ids"),
        "warehouseIds": scope.get("warehouse_ids"),
        "brandIds": scope.get("brand_ids"),
        "locale": "ru",
    }


def warehouse_json(w):
    return {"id": w["id"], "name": w.get("name"), "organizationIds": w.get("organization_ids"),
            "fboOrganizationId": w.get("fbo_organization_id"), "service": w.get("service"),
            "deleted": bool(w.get("deleted", False)), "clientId": w.get("client_id"),
            "address": w.get("address")}


def _tokens_or_second_factor(state, user, code, challenge_allowed):
    if user.get("disabled"):
        return Response.error(403, "user_disabled", "Пользователь заблокирован")
    expected = user.get("two_factor_code")
    if expected:
        if challenge_allowed:
            challenge = state.new_challenge(user)
            return Response.json(401, {"error": "2fa_required", "message": "Требуется код двухфакторной авторизации",
                                       "params": {"loginChallenge": challenge}})
        if not code:
            return Response.error(401, "2fa_required", "Требуется код двухфакторной авторизации")
        if not _same(code, expected):
            return Response.error(401, "invalid_2fa_code", "Неверный код двухфакторной авторизации")
    return Response.json(200, state.issue_tokens(user))


def login_password(state, req):
    body = req.json()
    login = want_text(body, "login", max_bytes=256)
    password = want_text(body, "password", max_bytes=4096)
    code = want_text(body, "code", nullable=True) if "code" in body else None
    user = state.user_by_login(login)
    if user is None or not _same(password, user["password"]):
        return Response.error(401, "invalid_credentials", "Неверный логин или пароль")
    return _tokens_or_second_factor(state, user, code, challenge_allowed=False)


def login_yandex(state, req):
    body = req.json()
    if ("code" in body) == ("loginChallenge" in body):
        raise BadRequest("give either code or loginChallenge")
    if "code" in body:
        yandex_login = state.take_yandex_code(want_text(body, "code"))
        if yandex_login is None:
            return Response.error(400, "invalid_grant", "Код Яндекса недействителен или уже использован")
        user = state.user_by_yandex(yandex_login)
        if user is None:
            return Response.error(401, "yandex_not_linked", "Аккаунт Яндекса не привязан к пользователю Brovik")
        return _tokens_or_second_factor(state, user, None, challenge_allowed=True)
    challenge = want_text(body, "loginChallenge")
    totp = want_text(body, "totp")
    user = state.challenge_user(challenge)
    if user is None:
        return Response.error(400, "invalid_challenge", "Подтверждение входа истекло, войдите снова")
    if not totp:
        return Response.json(401, {"error": "2fa_required", "message": "Требуется код двухфакторной авторизации",
                                   "params": {"loginChallenge": challenge}})
    if not _same(totp, user.get("two_factor_code") or ""):
        return Response.error(401, "invalid_2fa_code", "Неверный код двухфакторной авторизации")
    state.spend_challenge(challenge)
    return Response.json(200, state.issue_tokens(user))


def refresh(state, req):
    tokens = state.renew(want_text(req.json(), "refreshToken"))
    if tokens is None:
        return Response.error(401, "invalid_token", "Сессия истекла")
    return Response.json(200, tokens)


def logout(state, req):
    if signed_in_user(state, req) is None:
        return Response.error(401, *UNAUTHORIZED)
    refresh_token = want_text(req.json(), "refreshToken")
    state.sign_out(req.header("Authorization")[4:], refresh_token)
    return Response.json(200, {})


def auth_user(state, req):
    user = signed_in_user(state, req)
    if user is None:
        return Response.error(401, *UNAUTHORIZED)
    return Response.json(200, user_json(state, user))


def application_data(state, req, user, account):
    return Response.json(200, {
        "user": user_json(state, user),
        "warehouses": [warehouse_json(w) for w in account["warehouses"]],
        "labels": account.get("labels"),
        "currency": "RUB",
    })


def store_for(user, account, warehouse_id):
    """The account's live store the user may see, or None."""
    for w in account["warehouses"]:
        if w["id"] == warehouse_id and w.get("client_id") == account["client_id"] and not w.get("deleted"):
            allowed = (user.get("employee_scope") or {}).get("warehouse_ids")
            return w if allowed is None or warehouse_id in allowed else None
    return None


def stock_find(state, req, user, account):
    warehouse_id = _int_arg(req, "warehouseId", 1, 2 ** 63 - 1)
    limit = _int_arg(req, "limit", 1, LIMIT_STOCK_ROWS, default=LIMIT_STOCK_ROWS)
    _int_arg(req, "page", 1, 2 ** 31, default=1)
    ids = []
    for text in req.args("productIds"):
        if not text.isdigit():
            raise BadRequest("productIds must be whole numbers")
        ids.append(int(text))
    if not user.get("can_view_stock", True) or store_for(user, account, warehouse_id) is None:
        return Response.error(403, "forbidden", "Нет доступа к остаткам склада")
    catalog = state.catalog(account)
    rows, seen = [], set()
    with state.lock:
        for product_id in ids:
            if product_id in seen or not catalog.contains(product_id):
                continue
            seen.add(product_id)
            rows.append({"id": product_id, **state.stock.row(catalog.seed, warehouse_id, product_id)})
            if len(rows) == limit:
                break
    return Response.json(200, {"rows": rows})


def _page_fields(config, override, page, first, limit, count):
    total_mode = config.get("total", "always")
    last = first + limit >= count
    fields = {}
    if config.get("has_more_pages", "always") == "always":
        fields["hasMorePages"] = not last
    if total_mode == "always" or (total_mode == "last" and last) or (total_mode == "first" and page == 1):
        fields["total"] = count
    if config.get("page_field", True):
        fields["page"] = page
    for key, name in (("has_more_pages", "hasMorePages"), ("total", "total"), ("page", "page")):
        if key in override:
            fields[name] = override[key]
    return fields


def product_find(state, req, user, account):
    page = _int_arg(req, "page", 1, 2 ** 31, default=1)
    limit = _int_arg(req, "limit", 1, MAX_PAGE_LIMIT, default=20)
    return Response.raw_json(200, catalog_page(state, account, page, limit))


def catalog_page(state, account, page, limit):
    config = account.get("catalog") or {}
    override = (config.get("page_overrides") or {}).get(str(page))
    key = (account["client_id"], page, limit)
    if override is None:
        cached = state.pages.get(key)
        if cached is not None:
            return cached
    catalog = state.catalog(account)
    first = (page - 1) * limit
    rows = catalog.products_json(first, first + limit)
    override = override or {}
    if "rows" in override:
        rows = rows[:override["rows"]]
    if override.get("extra_rows"):
        rows += catalog.products_json(first + limit, first + limit + override["extra_rows"])
    if override.get("repeat_previous") and rows:
        # A product of an earlier page (or this page's first, on page 1) comes again.
        rows[-1] = catalog.product_json(max(first - 1, 0))
    fields = _page_fields(config, override, page, first, limit, catalog.count)
    tail = b"".join(b',"%s":%s' % (k.encode(), Response.json(200, v).body) for k, v in fields.items())
    body = b'{"rows":[' + b",".join(rows) + b"]" + tail + b"}"
    if not override:
        state.pages.put(key, body)
    return body
