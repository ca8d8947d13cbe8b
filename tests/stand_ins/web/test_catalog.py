"""Catalogue pages: paging, totals, the faults a page can carry, and what the products hold."""

import json
import re
import unittest
from urllib.parse import quote, urlsplit

from catalog import Catalog, ImageHosts
from harness import shared
from images import valid_photo_path

server = shared()
FIND = "/sb01/api/product/find?page={}&limit={}&count=false&deleted=false&ignoreParams=false&sortBy=ID&ascending=true"
FAMILY = re.compile(r"^basket-[0-9]{1,3}\.wbbasket\.ru$")
FIXED_HOSTS = {"ir.ozone.ru", "cdn1.ozone.ru", "ir-2.ozone.ru", "main-cdn.sbermegamarket.ru",
               "cdn.sbermegamarket.ru", "avatars.mds.yandex.net"}


def ean13_valid(code):
    if not re.fullmatch(r"[0-9]{13}", code):
        return False
    total = sum(int(d) * (3 if i % 2 else 1) for i, d in enumerate(code[:12]))
    return (10 - total % 10) % 10 == int(code[12])


class Paging(unittest.TestCase):
    def setUp(self):
        server.control("POST", "reset")
        self.token = server.sign_in()["accessToken"]

    def page(self, n, limit=200):
        answer = server.call("GET", FIND.format(n, limit), token=self.token)
        self.assertEqual(answer.status, 200)
        return answer

    def test_pages_are_slices_of_the_catalogue_by_identifier(self):
        pages = [self.page(n).json() for n in (1, 2, 3)]
        self.assertEqual([len(p["rows"]) for p in pages], [200, 100, 0])
        self.assertEqual([(p["hasMorePages"], p["total"], p["page"]) for p in pages],
                         [(True, 300, 1), (False, 300, 2), (False, 300, 3)])
        self.assertEqual([r["id"] for p in pages for r in p["rows"]], list(range(100001, 100301)))
        self.assertEqual(list(pages[0]), ["rows", "hasMorePages", "total", "page"])

    def test_same_seed_gives_the_same_bytes(self):
        first = self.page(2).body
        server.control("POST", "reset")
        self.token = server.sign_in()["accessToken"]
        self.assertEqual(self.page(2).body, first)
        server.control("POST", "catalog", {"client_id": 5001, "seed": 99})
        self.assertNotEqual(self.page(2).body, first)

    def test_warming_makes_every_page_up_to_the_first_empty_one(self):
        before = self.page(2).body
        server.control("POST", "catalog", {"client_id": 5001, "count": 401})
        self.assertEqual(server.control("POST", "catalog/warm", {"client_id": 5001, "limit": 200})["pages"], 4)
        self.assertEqual(len(self.page(3).json()["rows"]), 1)
        self.assertEqual(self.page(2).body[:200], before[:200])

    def test_page_keys_follow_the_catalogue_modes(self):
        cases = [
            ("total on every page", {"total": "always"}, [(True, 300), (False, 300)]),
            ("no total", {"total": "never"}, [(True, None), (False, None)]),
            ("total on the last page", {"total": "last"}, [(True, None), (False, 300)]),
            ("total on the first page", {"total": "first"}, [(True, 300), (False, None)]),
        ]
        for name, config, expected in cases:
            with self.subTest(name):
                server.control("POST", "catalog", {"client_id": 5001, **config})
                got = [(p.get("hasMorePages"), p.get("total")) for p in (self.page(1).json(), self.page(2).json())]
                self.assertEqual(got, expected)
        server.control("POST", "catalog", {"client_id": 5001, "has_more_pages": "never", "page_field": False})
        self.assertEqual(list(self.page(1).json()), ["rows", "total"])

    def test_page_overrides_make_inconsistent_pages(self):
        server.control("POST", "catalog", {"client_id": 5001, "page_overrides": {
            "1": {"extra_rows": 1}, "2": {"total": 301, "page": 7, "repeat_previous": True}}})
        first, second = self.page(1).json(), self.page(2).json()
        self.assertEqual(len(first["rows"]), 201)
        self.assertEqual((second["total"], second["page"]), (301, 7))
        self.assertEqual(second["rows"][-1]["id"], first["rows"][199]["id"])
        server.control("POST", "catalog", {"client_id": 5001, "page_overrides": {"1": {"rows": 0, "total": None}}})
        self.assertEqual((self.page(1).json()["rows"], self.page(1).json()["total"]), ([], None))

    def test_fifty_thousand_products_end_on_page_250(self):
        server.control("POST", "catalog", {"client_id": 5001, "count": 50000})
        last = self.page(250).json()
        self.assertEqual((len(last["rows"]), last["rows"][-1]["id"], last["hasMorePages"], last["total"]),
                         (200, 150000, False, 50000))
        self.assertEqual(self.page(251).json()["rows"], [])

    def test_products_hold_the_service_record_shapes(self):
        products = self.page(1).json()["rows"] + self.page(2).json()["rows"]
        for p in products:
            with self.subTest(p["id"]):
                self.assertTrue(p["barcode"] and ean13_valid(p["barcode"]))
                self.assertTrue(all(ean13_valid(b["barcode"]) for b in p["barcodes"] or []))
                model = p["view"]["model"]
                self.assertTrue(re.search("[а-яё]", model["title"]))
                self.assertEqual(set(model["category"]), {"categoryId", "name", "marked"})
                self.assertEqual(set(model["brand"]), {"brandId", "name"})
                self.assertIsInstance(p["price"] if p["price"] is not None else model["price"], (int, float))
                if p.get("params") is not None:
                    self.assertIsInstance(json.loads(p["params"]), dict)
                image = p["view"]["mainImage"] or {}
                if image.get("path") is not None:
                    self.assertTrue(valid_photo_path(image["path"]))
                for url in (image.get("url"), p["view"]["mainImageUrl"]):
                    if url is not None:
                        host = urlsplit(url).hostname
                        self.assertTrue(host == "localhost" or host in FIXED_HOSTS or FAMILY.match(host), url)
        self.assertTrue(any(p["name"] is None for p in products))
        self.assertTrue(any(p["article"] is None for p in products))
        self.assertTrue(any(p["price"] is None for p in products))
        self.assertTrue(any(p["view"]["mainImage"] is None for p in products))
        self.assertTrue(any(len(p["barcodes"] or []) == 2 for p in products))


def _attributes(product):
    """Name and value texts of every characteristic the workstation can make of a product."""
    view = product.get("view") or {}
    model = view.get("model") or {}
    texts = [(k, (model.get(f) or {}).get("name") if f in ("brand", "category") else model.get(f))
             for k, f in (("Бренд", "brand"), ("Категория", "category"), ("Состав", "materials"),
                          ("Описание", "description"))]
    texts = [(k, v) for k, v in texts if v]
    for source in (model, view, product):
        for value in (json.loads(source["params"]) if source.get("params") else None,
                      source.get("paramValues") or source.get("values")):
            groups = value.values() if isinstance(value, dict) else [[e] for e in value or []]
            for elements in groups:
                name = next((e["paramName"] for e in elements if "paramName" in e), "Характеристика 0000")
                texts.append((name, ", ".join(_value_text(e) for e in elements)))
    return texts


def _value_text(element):
    option = element.get("option") or {}
    value = option.get("name")
    if value is None:
        value = next((element[k] for k in ("stringValue", "doubleValue", "longValue", "booleanValue", "dateValue")
                      if element.get(k) is not None), "")
    # Numbers and flags are written no longer than their JSON form ("Да"/"Нет" for a flag).
    text = value if isinstance(value, str) else json.dumps(value) + "  "
    unit = (element.get("unit") or {}).get("name")
    return text + " " + unit if unit else text


def size_estimate(product, base):
    """An upper bound of the workstation's size measure of the product it makes of this one."""
    view = product.get("view") or {}
    model = view.get("model") or {}
    image = view.get("mainImage") or {}
    url = (base + "files/image?path=" + quote(image["path"], safe="") + "&width=640&height=640"
           if image.get("path") else image.get("url") or view.get("mainImageUrl") or "")
    texts = [product.get("name") or model.get("title") or "", product.get("article") or model.get("article") or "",
             product.get("size") or "", view.get("color") or "", url]
    barcodes = {b["barcode"] for b in product.get("barcodes") or []} | {product.get("barcode") or ""}
    return (280 + sum(len(t.encode()) for t in texts)
            + sum(48 + len(n.encode()) + len(v.encode()) for n, v in _attributes(product))
            + sum(24 + len(b.encode()) for b in barcodes))


class CatalogueSize(unittest.TestCase):
    def test_fifty_thousand_products_stay_within_the_import_budget(self):
        base = "https://localhost:65535/sb01/"
        catalog = Catalog(20240601, 50000, 100001, [301, 302], base,
                          ImageHosts(sorted(FIXED_HOSTS), ("basket-", ".wbbasket.ru")))
        total = sum(size_estimate(json.loads(catalog.product_json(i)), base) for i in range(catalog.count))
        self.assertLess(total, 64 * 1024 * 1024)


if __name__ == "__main__":
    unittest.main()
