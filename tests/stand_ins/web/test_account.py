"""The signed-in user, the application data, shard routing, stock and the photo endpoint."""

import struct
import unittest

from harness import shared

server = shared()
STOCK = "/sb01/api/wms/stock/find?warehouseId={}&page=1&limit=500&count=false"


def signed_in(login="demo@brovik.test", password="brovik-demo"):
    return server.sign_in(login, password)["accessToken"]


class AccountData(unittest.TestCase):
    def setUp(self):
        server.control("POST", "reset")

    def test_user_names_its_account_host_on_the_shard(self):
        user = server.call("GET", "/auth/user", token=signed_in()).json()
        self.assertEqual((user["userId"], user["client"]["clientId"], user["roles"]), (7001, 5001, ["USER"]))
        self.assertEqual(user["client"]["host"], {"name": server.origin + "/sb01"})
        organizations = {o["id"]: o["organization"] for o in user["client"]["clientOrganizations"]}
        self.assertEqual(organizations[301]["inn"], "7707083893")
        self.assertIsNone(organizations[303]["inn"])
        self.assertIsNone(organizations[304])
        self.assertEqual([user[k] for k in ("organizationIds", "warehouseIds", "brandIds")], [None, None, None])

    def test_employee_scope_stands_beside_the_user_keys(self):
        user = server.call("GET", "/auth/user", token=signed_in("cashier@brovik.test", "brovik-cashier")).json()
        self.assertEqual((user["organizationIds"], user["warehouseIds"], user["brandIds"]),
                         ([301], [11], [40001, 40002, 40003]))

    def test_application_data_lists_every_warehouse_and_the_label_templates(self):
        data = server.call("GET", "/sb01/api/knowledge/getApplicationData", token=signed_in()).json()
        self.assertEqual(data["user"]["userId"], 7001)
        stores = {w["id"]: w for w in data["warehouses"]}
        self.assertEqual(sorted(stores), [11, 12, 13, 14, 15, 16, 17])
        self.assertTrue(all(isinstance(w["deleted"], bool) for w in data["warehouses"]))
        own = [w["id"] for w in data["warehouses"] if not w["deleted"] and w["fboOrganizationId"] is None
               and w["service"] in (None, "NONE") and w["clientId"] == 5001]
        self.assertEqual(own, [11, 12])
        self.assertEqual([t["type"] for t in data["labels"]], ["PRODUCT", ["PRODUCT", "CLOTHES"], "BOX", "PRODUCT"])

    def test_account_paths_need_a_valid_access_token(self):
        paths = ["/auth/user", "/sb01/api/knowledge/getApplicationData", STOCK.format(11) + "&productIds=100001",
                 "/sb01/api/product/find?page=1&limit=200", "/sb01/api/order-submissions/capabilities"]
        for path in paths:
            for name, headers in [("none", {}), ("bearer", {"Authorization": "Bearer x"}),
                                  ("unknown token", {"Authorization": "JWT x.y.z"})]:
                with self.subTest(path=path, header=name):
                    self.assertEqual(server.call("GET", path, headers=headers).status, 401)

    def test_api_paths_answer_only_on_the_account_shard(self):
        token = signed_in()
        cases = [("/sb01/api/knowledge/getApplicationData", 200), ("/sb02/api/knowledge/getApplicationData", 404),
                 ("/api/knowledge/getApplicationData", 404), ("/sb01/auth/user", 404)]
        for path, status in cases:
            with self.subTest(path):
                self.assertEqual(server.call("GET", path, token=token).status, status)
        lavka = signed_in("lavka@brovik.test", "brovik-lavka")
        self.assertEqual(server.call("GET", "/sb02/api/knowledge/getApplicationData", token=lavka).status, 200)

    def test_cabinet_address_can_be_changed_per_account(self):
        token = signed_in()
        for url in (None, "https://elsewhere.brovik.test/sb01/"):
            with self.subTest(url):
                server.control("POST", "accounts", {"client_id": 5001, "cabinet_url": url})
                host = server.call("GET", "/auth/user", token=token).json()["client"]["host"]
                self.assertEqual(host, None if url is None else {"name": url})


class Stock(unittest.TestCase):
    def setUp(self):
        server.control("POST", "reset")
        self.token = signed_in()

    def stock(self, warehouse, ids, token=None):
        target = STOCK.format(warehouse) + "".join(f"&productIds={i}" for i in ids)
        return server.call("GET", target, token=token or self.token)

    def test_rows_follow_the_asked_products(self):
        answer = self.stock(11, [100003, 100001, 100003, 999, 100002])
        self.assertEqual(answer.status, 200)
        rows = answer.json()["rows"]
        self.assertEqual([r["id"] for r in rows], [100003, 100001, 100002])
        self.assertTrue(all(set(r) == {"id", "stock", "reserved", "cell"} for r in rows))

    def test_stock_set_by_a_test_is_served(self):
        cell = {"warehouseId": 11, "name": "B-1", "fullName": None}
        server.control("POST", "stock", {"warehouse_id": 11, "rows": [
            {"product_id": 100001, "stock": 7, "reserved": None, "cell": cell},
            {"product_id": 100002, "stock": None, "reserved": None, "cell": None}]})
        rows = self.stock(11, [100001, 100002]).json()["rows"]
        self.assertEqual(rows, [{"id": 100001, "stock": 7, "reserved": None, "cell": cell},
                                {"id": 100002, "stock": None, "reserved": None, "cell": None}])
        self.assertNotEqual(self.stock(12, [100001]).json()["rows"][0]["cell"], cell)

    def test_refuses_stores_the_user_may_not_see(self):
        cases = [("another account's store", 16, self.token), ("deleted store", 14, self.token),
                 ("outside the employee scope", 12, signed_in("cashier@brovik.test", "brovik-cashier")),
                 ("user without stock rights", 11, signed_in("viewer@brovik.test", "brovik-viewer"))]
        for name, warehouse, token in cases:
            with self.subTest(name):
                self.assertEqual(self.stock(warehouse, [100001], token).status, 403)

    def test_refuses_malformed_queries(self):
        for target in ["/sb01/api/wms/stock/find?productIds=100001", STOCK.format("x"),
                       STOCK.format(11) + "&productIds=-1"]:
            with self.subTest(target):
                self.assertEqual(server.call("GET", target, token=self.token).status, 400)


def png_size(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR"
    return struct.unpack(">II", data[16:24])


class Photos(unittest.TestCase):
    def test_draws_the_asked_size_on_either_path(self):
        for prefix in ("", "/sb01"):
            with self.subTest(prefix):
                answer = server.call("GET", prefix + "/files/image?path=products/1/2/main.jpg&width=640&height=320")
                self.assertEqual((answer.status, answer.header("Content-Type")), (200, "image/png"))
                self.assertEqual(png_size(answer.body), (640, 320))

    def test_refuses_paths_that_are_not_photo_paths(self):
        for path in ["/lead", "a//b", "a/../b", "a%2Fb", "a:b", "x" * 1025, ""]:
            with self.subTest(path):
                answer = server.call("GET", "/files/image?width=640&height=640&path=" + path.replace("%", "%25"))
                self.assertEqual(answer.status, 400)


if __name__ == "__main__":
    unittest.main()
