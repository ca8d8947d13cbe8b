"""The accounts, users and stores the service starts with, unless a state file replaces them.

Tests and the demo rely on these identifiers, logins and passwords: the README lists them.
"""

import copy
import json


def inn10(first9):
    weights = [2, 4, 10, 3, 5, 9, 4, 6, 8]
    check = sum(int(d) * w for d, w in zip(first9, weights)) % 11 % 10
    return first9 + str(check)


def inn12(first10):
    w11 = [7, 2, 4, 10, 3, 5, 9, 4, 6, 8]
    n11 = sum(int(d) * w for d, w in zip(first10, w11)) % 11 % 10
    w12 = [3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8]
    n12 = sum(int(d) * w for d, w in zip(first10 + str(n11), w12)) % 11 % 10
    return first10 + str(n11) + str(n12)


def _params(obj):
    # The account stores an element's drawing parameters as compact JSON text, keys sorted.
    return json.dumps(obj, ensure_ascii=False, separators=(",", ":"), sort_keys=True)


def _text(row, text, size, lines=1, align="LEFT"):
    return {"type": "TEXT", "row": row, "align": align, "text": text,
            "params": _params({"maxLines": lines, "textFont": "Arial", "textSize": size, "wordWrap": True})}


def _barcode(row, kind, width, height):
    return {"type": "BARCODE", "row": row, "align": "CENTER", "text": "${product.barcode}",
            "params": _params({"height": height, "includeText": True, "scale": 1, "textSize": 8,
                               "type": kind, "width": width})}


def label_templates():
    return [
        {"id": 9101, "name": "Ценник 58×40 с ценой и штрихкодом", "width": 58, "height": 40, "version": 3,
         "type": "PRODUCT", "categories": [], "createdAt": "2024-03-11T09:15:00Z",
         "elements": [_text(1, "${product.name}", 10, 2), _text(2, "Арт. ${product.article}", 8),
                      _text(3, "Цена: ${product.price} ₽", 14), _barcode(4, "ean13", 150, 10)]},
        {"id": 9102, "name": "Одежда 43×25: размер и цвет", "width": 43, "height": 25, "version": 1,
         "type": ["PRODUCT", "CLOTHES"], "categories": [{"categoryId": 1101}, {"categoryId": 1102}, {"id": 1103}],
         "elements": [_text(1, "${product.name}", 7, 2), _text(2, "Р. ${product.size}, ${product.view.color}", 7),
                      _barcode(3, "code128", 120, 8)]},
        {"id": 9103, "name": "Короб 100×150", "width": 100, "height": 150, "version": 2, "type": "BOX",
         "categories": [], "elements": [_text(1, "Короб № ${box.number}", 20)]},
        {"id": 9104, "name": "Маркировка 58×60 (DataMatrix)", "width": 58, "height": 60, "version": 1,
         "type": "PRODUCT", "categories": [{"categoryId": 1106}],
         "elements": [_text(1, "${product.name}", 9, 2),
                      {"type": "BARCODE", "row": 2, "align": "CENTER", "text": "${product.barcode}",
                       "params": _params({"height": 30, "scale": 2, "type": "datamatrix", "width": 30})},
                      _text(3, "Размер ${product.size}", 9)]},
    ]


def _warehouse(wid, name, client_id, **extra):
    record = {"id": wid, "name": name, "organization_ids": None, "fbo_organization_id": None,
              "service": None, "deleted": False, "client_id": client_id, "address": None}
    record.update(extra)
    return record


def _user(user_id, client_id, login, password, first, last, roles, **extra):
    record = {"user_id": user_id, "client_id": client_id, "login": login, "password": password,
              "first_name": first, "last_name": last, "roles": roles, "two_factor_code": None,
              "yandex_login": None, "disabled": False, "can_view_stock": True, "can_submit_sales": True,
              "employee_scope": {"organization_ids": None, "warehouse_ids": None, "brand_ids": None}}
    record.update(extra)
    return record


FIXTURE = {
    "accounts": [
        {
            "client_id": 5001,
            "name": "Бровик Демо",
            "shard": "sb01",
            "cabinet_url": "auto",
            "organizations": [
                {"id": 301, "name": "ООО «Северное сияние»", "inn": inn10("770708389"), "details": True},
                {"id": 302, "name": "ИП Соколова Анна Викторовна", "inn": inn12("5012345678"), "details": True},
                {"id": 303, "name": "ООО «Без ИНН»", "inn": None, "details": True},
                {"id": 304, "name": None, "inn": None, "details": False},
            ],
            "warehouses": [
                _warehouse(11, "Магазин «Тверская, 12»", 5001, organization_ids=[301, 302], service="NONE",
                           address="Москва, ул. Тверская, д. 12"),
                _warehouse(12, "Магазин «Невский, 48»", 5001, address="Санкт-Петербург, Невский пр., д. 48"),
                _warehouse(13, "Склад маркетплейса (FBO)", 5001, fbo_organization_id=301),
                _warehouse(14, "Закрытый магазин «Арбат»", 5001, deleted=True),
                _warehouse(15, "Склад FBS", 5001, service="FBS"),
                _warehouse(16, "Склад партнёра", 5002),
                _warehouse(17, "Склад без владельца", None),
            ],
            "labels": label_templates(),
            "catalog": {"seed": 20240601, "count": 300, "id_base": 100001, "organization_ids": [301, 302]},
            "check_products": True,
        },
        {
            "client_id": 5002,
            "name": "Лавка у дома",
            "shard": "sb02",
            "cabinet_url": "auto",
            "organizations": [{"id": 401, "name": "ООО «Лавка у дома»", "inn": inn10("500100732"), "details": True}],
            "warehouses": [_warehouse(21, "Лавка «Садовая, 5»", 5002, service="NONE",
                                      address="Казань, ул. Садовая, д. 5")],
            "labels": [],
            "catalog": {"seed": 7, "count": 40, "id_base": 200001, "organization_ids": [401]},
            "check_products": True,
        },
    ],
    "users": [
        _user(7001, 5001, "demo@brovik.test", "brovik-demo", "Анна", "Соколова", ["USER"],
              yandex_login="demo.cashier"),
        _user(7002, 5001, "2fa@brovik.test", "brovik-2fa", "Пётр", "Ёлкин", ["ADMIN"],
              two_factor_code="246810", yandex_login="twofactor.cashier"),
        _user(7003, 5001, "cashier@brovik.test", "brovik-cashier", "Мария", "Иванова", ["WAREHOUSE"],
              employee_scope={"organization_ids": [301], "warehouse_ids": [11], "brand_ids": [40001, 40002, 40003]}),
        _user(7004, 5001, "fulfillment@brovik.test", "brovik-ff", "Олег", "Смирнов", ["USER", "FULFILLMENT_CLIENT"]),
        _user(7005, 5002, "lavka@brovik.test", "brovik-lavka", "Ильдар", "Хасанов", ["API"],
              yandex_login="lavka.owner"),
        _user(7006, 5001, "blocked@brovik.test", "brovik-blocked", "Денис", "Орлов", ["USER"], disabled=True),
        _user(7007, 5001, "viewer@brovik.test", "brovik-viewer", "Ольга", "Кузнецова", ["USER"],
              can_view_stock=False, can_submit_sales=False),
    ],
    "settings": {"access_ttl": 3600, "refresh_ttl": 2592000, "yandex_code_ttl": 600, "challenge_ttl": 300},
}


def initial_state():
    return copy.deepcopy(FIXTURE)


# The organisation the demo's catalogue belongs to. The workstation shows the account's whole
# catalogue in each of its stores, sells one organisation's products in one sale, on a register
# registered to that organisation's INN, and refuses marked goods (their codes need the register's
# check, which it does not make): so that every product a demo store shows can be sold there, the
# demo gives all of them to one organisation that both demo stores admit, marks no category, and
# registers the demo's register to that organisation's INN (tests/app/demo_session.sh reads it
# from here).
DEMO_ORGANIZATION = 301


def demo_state():
    """The state of a demo run: the built-in one, the first account's catalogue all of
    DEMO_ORGANIZATION and unmarked."""
    state = initial_state()
    state["accounts"][0]["catalog"].update(organization_ids=[DEMO_ORGANIZATION], marked_categories=False)
    return state
