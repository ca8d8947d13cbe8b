"""The demo run: the banner names the demo sign-in, both stores have stock, every product can be
sold in both stores, and no product names a photo address off loopback."""

import unittest
from urllib.parse import urlsplit

from harness import StandIn


class Demo(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = StandIn("--demo")

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def test_banner_names_the_demo_sign_in(self):
        line = self.server.process.stdout.readline().decode()
        self.assertTrue(line.startswith("standin: listening "))
        banner = b"".join(self.server.process.stdout.readline() for _ in range(4)).decode()
        self.assertIn("логин demo@brovik.test, пароль brovik-demo", banner)

    def catalogue(self, token):
        rows = []
        for page in (1, 2):
            rows += self.server.call("GET", f"/sb01/api/product/find?page={page}&limit=200", token=token).json()["rows"]
        self.assertEqual(len(rows), 300)
        return rows

    def test_catalogue_photos_stay_on_the_service(self):
        rows = self.catalogue(self.server.sign_in()["accessToken"])
        urls = [u for r in rows for u in ((r["view"]["mainImage"] or {}).get("url"), r["view"]["mainImageUrl"]) if u]
        self.assertTrue(urls)
        self.assertEqual({urlsplit(u).hostname for u in urls}, {"localhost"})

    def test_every_product_sells_in_both_stores(self):
        # A sale holds one organisation's unmarked products, and the workstation shows the whole
        # catalogue in each store: one organisation with an INN, admitted by both demo stores.
        token = self.server.sign_in()["accessToken"]
        rows = self.catalogue(token)
        self.assertEqual([r["id"] for r in rows if r["view"]["model"]["category"]["marked"]], [])
        organizations = {row["organizationId"] for row in rows}
        self.assertEqual(len(organizations), 1)
        organization = organizations.pop()
        data = self.server.call("GET", "/sb01/api/knowledge/getApplicationData", token=token).json()
        inns = {o["id"]: (o["organization"] or {}).get("inn") for o in data["user"]["client"]["clientOrganizations"]}
        self.assertTrue(inns.get(organization))
        stores = {w["id"]: w["organizationIds"] for w in data["warehouses"]}
        for store in (11, 12):
            with self.subTest(store):
                self.assertTrue(not stores[store] or organization in stores[store])

    def test_both_stores_have_stock(self):
        token = self.server.sign_in()["accessToken"]
        for store in (11, 12):
            with self.subTest(store):
                rows = self.server.call("GET", f"/sb01/api/wms/stock/find?warehouseId={store}&productIds=100001"
                                        "&productIds=100002&productIds=100003", token=token).json()["rows"]
                self.assertTrue(any(r["stock"] for r in rows))


if __name__ == "__main__":
    unittest.main()
