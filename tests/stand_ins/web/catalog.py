"""A seller's catalogue made up on demand: the same seed always gives the same products.

Products are grouped as the service groups them: a model (title, brand, category, price,
characteristics) has one to three views (colours, each with a main photo), and each view one
product per size. Product identifiers run from `id_base` upwards, so "sortBy=ID" pages are
slices of the index range and any page is made without making the ones before it.
"""

import bisect
import json
import random
import threading
from collections import OrderedDict
from urllib.parse import quote

from catalog_data import BRANDS, CATEGORIES, COLOURS, COUNTRIES, PATTERNS, SEASONS, SIZES


def ean13(twelve):
    total = sum(map(int, twelve[0::2])) + 3 * sum(map(int, twelve[1::2]))
    return twelve + str((10 - total % 10) % 10)


def _compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def _encoded(value):
    return _compact(value).encode("utf-8")


class ImageHosts:
    """Where marketplace photo addresses point. They are data only: nothing here fetches them."""

    def __init__(self, fixed, family):
        self.fixed = list(fixed)
        self.family = family  # (prefix, suffix) of numbered hosts, or None

    def enabled(self):
        return bool(self.fixed) or self.family is not None

    def url(self, rng, model_id, view_id):
        choices = len(self.fixed) + (1 if self.family else 0)
        pick = rng.randrange(choices)
        if pick == len(self.fixed):
            prefix, suffix = self.family
            vol = view_id // 100000
            return (f"https://{prefix}{rng.randint(1, 32):02d}{suffix}/vol{vol}/part{view_id // 1000}/"
                    f"{view_id}/images/big/{rng.randint(1, 4)}.webp")
        host = self.fixed[pick]
        return f"https://{host}/multimedia-{rng.randint(1, 9)}/wc1000/{model_id}{view_id % 1000:03d}.jpg"


class Catalog:
    def __init__(self, seed, count, id_base, organization_ids, service_base, image_hosts, marked_categories=True):
        self.seed = seed
        self.count = count
        self.id_base = id_base
        self.organization_ids = list(organization_ids) or [None]
        self.marked_categories = marked_categories  # False: no category is marked
        self.service_base = service_base  # the account's cabinet address, ending in "/"
        self.image_hosts = image_hosts
        self._starts = []   # index of each model's first product
        self._layouts = []  # (category, n_views, sizes) of each model
        self._models = {}
        self._lock = threading.Lock()
        self._build_layout()

    def _rng(self, tag, n):
        # An integer seed: much cheaper to set up than a text one, and as stable.
        return random.Random((self.seed * 1_000_003 + tag) * 10_000_019 + n)

    def _build_layout(self):
        made, m = 0, 0
        while made < self.count:
            rng = self._rng(1, m)
            category = CATEGORIES[rng.randrange(len(CATEGORIES))]
            sizes = SIZES[category["sizes"]]
            n_sizes = rng.randint(1, len(sizes)) if len(sizes) > 1 else 1
            first = rng.randint(0, len(sizes) - n_sizes)
            n_views = rng.choice((1, 1, 2, 2, 3))
            self._starts.append(made)
            self._layouts.append((category, n_views, sizes[first:first + n_sizes]))
            made += n_views * n_sizes
            m += 1

    def ids(self):
        return range(self.id_base, self.id_base + self.count)

    def contains(self, product_id):
        return self.id_base <= product_id < self.id_base + self.count

    def _model(self, m):
        with self._lock:
            cached = self._models.get(m)
        if cached is not None:
            return cached
        category, n_views, sizes = self._layouts[m]
        rng = self._rng(2, m)
        brand = BRANDS[rng.choice(category["brands"])]
        style = rng.choice(category["styles"])
        title = f"{category['noun']} {style}"
        model_id = self.id_base * 100 + m
        article = f"{brand['code']}-{category['code']}-{m + 1:05d}"
        price = rng.choice(category["prices"])
        model = {
            "id": model_id, "title": title,
            "category": {"categoryId": category["id"], "name": category["name"],
                         "marked": category["marked"] and self.marked_categories},
            "brand": {"brandId": brand["id"], "name": brand["name"]},
            "paramValues": self._model_params(rng, category),
            "materials": rng.choice(category["materials"]) if category["materials"] else None,
            "description": (f"{title} от «{brand['name']}». {rng.choice(category['benefits'])}."
                            if rng.random() < 0.15 else None),
            "name": f"{category['noun']} {brand['code']}-{m + 1:05d}",
            "article": article,
            "price": price,
        }
        colours = rng.sample(COLOURS, n_views)
        organization_id = self.organization_ids[m % len(self.organization_ids)]
        views = [self._view(m, v, colours[v], model, rng) for v in range(n_views)]
        entry = (category, sizes, model, views, organization_id)
        with self._lock:
            self._models[m] = entry
        return entry

    @staticmethod
    def _model_params(rng, category):
        params = {"12": [{"paramId": 12, "paramName": "Страна производства",
                          "option": {"id": 1200 + COUNTRIES.index(c), "name": c}}
                         for c in [rng.choice(COUNTRIES)]]}
        if category["clothes"]:
            seasons = rng.sample(SEASONS, rng.randint(1, 2))
            # Only the first value names the parameter, as the service sends them.
            params["15"] = [{"paramName": "Сезон", "option": {"name": seasons[0]}}] + \
                           [{"option": {"name": s}} for s in seasons[1:]]
        for param_id, name, value, unit in category["model_values"]:
            key = "longValue" if isinstance(value, int) else "stringValue"
            element = {"paramName": name, key: value}
            if unit:
                element["unit"] = {"name": unit}
            params[str(param_id)] = [element]
        return params

    def _view(self, m, v, colour, model, rng):
        view_id = self.id_base * 1000 + m * 4 + v
        path = f"products/{model['id'] % 1000:03d}/{view_id}/main.jpg"
        roll = rng.random()
        main_image, main_image_url = {"path": path, "url": None}, None
        if roll < 0.12 and self.image_hosts.enabled():
            main_image = {"path": None, "url": self.image_hosts.url(rng, model["id"], view_id)}
        elif roll < 0.20 and self.image_hosts.enabled():
            main_image, main_image_url = None, self.image_hosts.url(rng, model["id"], view_id)
        elif roll < 0.28:
            # The service's own endpoint at another size: the workstation asks for 640 × 640.
            main_image = {"path": None,
                          "url": f"{self.service_base}files/image?path={quote(path, safe='')}&width=320&height=320"}
        elif roll < 0.32:
            main_image = None
        view = {"id": view_id, "color": colour[0], "mainImage": main_image, "mainImageUrl": main_image_url,
                "model": model}
        if rng.random() < 0.3:
            view["paramValues"] = [{"paramId": 5, "paramName": "Цвет", "option": {"name": colour[0]}},
                                   {"paramId": 6, "paramName": "Узор", "option": {"name": rng.choice(PATTERNS)}}]
        return _encoded(view), view_id, colour[1]

    def product(self, index):
        return json.loads(self.product_json(index))

    def product_json(self, index):
        """One product as compact UTF-8 JSON; the view (with its model) is encoded once per view."""
        m = bisect.bisect_right(self._starts, index) - 1
        category, sizes, model, views, organization_id = self._model(m)
        local = index - self._starts[m]
        (view_json, view_id, colour_code), size = views[local // len(sizes)], sizes[local % len(sizes)]
        product_id = self.id_base + index
        rng = self._rng(3, index)
        barcode = ean13("46" + f"{(self.id_base * 7919 + index * 104729) % 10 ** 10:010d}")
        barcodes = None
        roll = rng.random()
        if roll < 0.25:
            barcodes = [{"barcode": barcode}, {"barcode": ean13(f"2{(self.id_base + index) % 10 ** 11:011d}")}]
        elif roll < 0.5:
            barcodes = []
        size_code = "" if size is None else "-" + size.replace("/", "").replace(",", "").replace(" ", "")[:6]
        price = model["price"]
        if rng.random() < 0.6:
            price = price + (100 if size in ("XXL", "52", "Евро", "Семейный", "45") else 0)
        else:
            price = None
        name_roll = rng.random()
        name = None if name_roll < 0.03 else model["title"]
        product = {
            "id": product_id,
            "organizationId": organization_id,
            "name": name,
            "article": None if rng.random() < 0.05 else f"{model['article']}-{colour_code}{size_code}",
            "barcode": barcode,
            "barcodes": barcodes,
            "price": price,
            "size": size,
            "productViewId": view_id if rng.random() < 0.8 else None,
        }
        if category["size_param"] and size is not None:
            product["values"] = [{"paramId": 40, "paramName": category["size_param"], "stringValue": size}]
        if category["weight"]:
            grams = category["weight"] + rng.randint(-20, 60)
            product["params"] = _compact({"21": [{"paramName": "Вес с упаковкой", "longValue": grams,
                                                  "unit": {"name": "г"}}]})
        if category["gift"] and rng.random() < 0.3:
            product["paramValues"] = {"33": [{"paramName": "Подарочная упаковка", "booleanValue": True}]}
        return b"".join((_encoded(product)[:-1], b',"view":', view_json, b"}"))

    def products_json(self, first, end):
        return [self.product_json(i) for i in range(first, min(end, self.count))]


class PageCache:
    """Encoded pages kept by their exact query, so that a repeated import costs no generation."""

    def __init__(self, max_bytes=256 * 1024 * 1024):
        self._pages = OrderedDict()
        self._bytes = 0
        self._max = max_bytes
        self._lock = threading.Lock()

    def get(self, key):
        with self._lock:
            body = self._pages.get(key)
            if body is not None:
                self._pages.move_to_end(key)
            return body

    def put(self, key, body):
        with self._lock:
            if key in self._pages:
                return
            self._pages[key] = body
            self._bytes += len(body)
            while self._bytes > self._max and self._pages:
                _, old = self._pages.popitem(last=False)
                self._bytes -= len(old)

    def clear(self):
        with self._lock:
            self._pages.clear()
            self._bytes = 0
