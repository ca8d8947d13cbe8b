"""Retail sales posted by the workstation become orders.

A sale is keyed by its operation identifier: posting the same sale again (after a lost
confirmation) answers with the order already made and is recorded as a repeat; another sale
under a known operation identifier or number is a conflict.
"""

import base64
import time
from http.cookies import CookieError, SimpleCookie

from api import store_for
from wire import BadRequest, Response, want_int, want_object, want_text

MAX_ID = 2 ** 63 - 1


def capabilities(state, req, user, account):
    if not user.get("can_submit_sales", True):
        return Response.error(403, "forbidden", "Нет права передавать розничные продажи")
    return Response.json(200, {"version": 1, "currency": "RUB", "csrfToken": state.new_csrf(user)})


def _csrf_ok(state, req, user):
    header = req.header("X-XSRF-TOKEN")
    cookie_text = req.header("Cookie")
    if not header or not cookie_text:
        return False
    try:
        cookie = SimpleCookie()
        cookie.load(cookie_text)
    except CookieError:
        return False
    morsel = cookie.get("XSRF-TOKEN")
    return morsel is not None and morsel.value == header and state.csrf_user_id(header) == user["user_id"]


def _read_submission(body):
    sale = {
        "operation_id": want_text(body, "operationId", max_bytes=64),
        "number": want_text(body, "number", max_bytes=256),
        "warehouse_id": want_int(body, "warehouseId", 1, MAX_ID),
        "organization_id": want_int(body, "organizationId", 1, MAX_ID),
        "occurred_at": want_int(body, "occurredAt", 1, 2 ** 64 - 1),
        "total_minor": want_int(body, "totalMinor", -2 ** 63, MAX_ID),
    }
    if not sale["operation_id"] or not sale["number"]:
        raise BadRequest("operationId and number must not be empty")
    lines = body.get("products")
    if not isinstance(lines, list) or not 1 <= len(lines) <= 500:
        raise BadRequest("products must hold 1 to 500 lines")
    sale["lines"] = []
    for line in lines:
        if not isinstance(line, dict):
            raise BadRequest("a product line must be an object")
        sale["lines"].append((want_int(line, "productId", 1, MAX_ID), want_int(line, "quantity", 1, 2 ** 32 - 1),
                              want_int(line, "unitPriceMinor", 0, MAX_ID)))
    customer = want_object(body, "customer", nullable=True)
    if customer is not None:
        for key in ("name", "phone", "email"):
            want_text(customer, key)
    receipt = want_object(body, "receipt")
    for key in ("registerSerial", "storageSerial", "fiscalSign"):
        want_text(receipt, key)
    for key in ("documentNumber", "shiftNumber"):
        want_int(receipt, key, 0, 2 ** 64 - 1)
    return sale


def _refusal(sale, user, account, catalog):
    """Why the account cannot take this sale, as an answer; None when it can."""
    if store_for(user, account, sale["warehouse_id"]) is None:
        return Response.error(403, "forbidden", "Нет доступа к складу продажи")
    organizations = [o["id"] for o in account["organizations"]]
    if sale["organization_id"] not in organizations:
        return Response.error(400, "unknown_organization", "Организация не найдена в кабинете")
    if sum(q * p for _, q, p in sale["lines"]) != sale["total_minor"]:
        return Response.error(400, "total_mismatch", "Сумма продажи не совпадает с суммой строк")
    if len({pid for pid, _, _ in sale["lines"]}) != len(sale["lines"]):
        return Response.error(400, "repeated_product", "Товар указан в продаже дважды")
    if account.get("check_products", True):
        unknown = [pid for pid, _, _ in sale["lines"] if not catalog.contains(pid)]
        if unknown:
            return Response.error(400, "unknown_product", f"Товары не найдены: {unknown}")
    return None


def _confirmation(order):
    return {"operationId": order["operation_id"], "orderId": order["order_id"], "number": order["number"],
            "status": "CREATED"}


def submit_order(state, req, user, account):
    if not _csrf_ok(state, req, user):
        return Response.error(403, "csrf", "Неверный CSRF-токен")
    if not user.get("can_submit_sales", True):
        return Response.error(403, "forbidden", "Нет права передавать розничные продажи")
    body = req.json()
    sale = _read_submission(body)
    catalog = state.catalog(account)
    with state.lock:
        order = state.orders.get(sale["operation_id"])
        if order is not None:
            same = order["body"] == body and order["client_id"] == account["client_id"]
            order["repeats"].append({"time": time.time(), "same_body": same,
                                     "body_base64": base64.b64encode(req.body).decode("ascii")})
            if not same:
                return Response.error(409, "operation_conflict", "Операция уже передана с другими данными")
            return Response.json(200, _confirmation(order))
        refusal = _refusal(sale, user, account, catalog)
        if refusal is not None:
            return refusal
        if (account["client_id"], sale["number"]) in state.order_numbers:
            return Response.error(409, "number_conflict", "Продажа с этим номером уже передана")
        order = {"operation_id": sale["operation_id"], "order_id": state.next_order_id, "number": sale["number"],
                 "client_id": account["client_id"], "user_id": user["user_id"], "warehouse_id": sale["warehouse_id"],
                 "created_at": time.time(), "body": body,
                 "body_base64": base64.b64encode(req.body).decode("ascii"), "repeats": []}
        state.next_order_id += 1
        state.orders[sale["operation_id"]] = order
        state.order_numbers[(account["client_id"], sale["number"])] = sale["operation_id"]
        for product_id, quantity, _ in sale["lines"]:
            state.stock.take(catalog.seed, sale["warehouse_id"], product_id, quantity)
    return Response.json(201, _confirmation(order))
