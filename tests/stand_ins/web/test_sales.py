"""Posted sales: the submission settings, the order made of a sale, repeats and refusals."""

import copy
import http.client
import re
import unittest

from harness import shared

server = shared()
CAPABILITIES = "/sb01/api/order-submissions/capabilities"
SUBMIT = "/sb01/api/order-submissions"


def submission(operation="0123456789abcdef0123456789abcdef", document=57, lines=((100001, 2, 59000),)):
    return {
        "operationId": operation,
        "number": f"РН-ФН9999078900001234-ФД{document}",
        "warehouseId": 11,
        "organizationId": 301,
        "occurredAt": 1767225600,
        "totalMinor": sum(q * p for _, q, p in lines),
        "products": [{"productId": i, "quantity": q, "unitPriceMinor": p} for i, q, p in lines],
        "customer": None,
        "receipt": {"registerSerial": "00106700123456", "storageSerial": "9999078900001234",
                    "documentNumber": document, "fiscalSign": "3522805566", "shiftNumber": 12},
    }


class Submission(unittest.TestCase):
    def setUp(self):
        server.control("POST", "reset")
        self.token = server.sign_in()["accessToken"]
        self.csrf = server.call("GET", CAPABILITIES, token=self.token).json()["csrfToken"]

    def post(self, body, csrf=None, cookie=None, token=None, conn=None):
        csrf = self.csrf if csrf is None else csrf
        headers = {"X-XSRF-TOKEN": csrf, "Cookie": "XSRF-TOKEN=" + (csrf if cookie is None else cookie)}
        return server.call("POST", SUBMIT, body, headers, token=token or self.token, conn=conn)

    def stock_of(self, product_id):
        return server.control("GET", f"stock?warehouse_id=11&product_id={product_id}")["rows"][0]["stock"]

    def test_capabilities_offer_version_one_in_roubles(self):
        answer = server.call("GET", CAPABILITIES, token=self.token).json()
        self.assertEqual((answer["version"], answer["currency"]), (1, "RUB"))
        self.assertRegex(answer["csrfToken"], re.compile(r"^[A-Za-z0-9-]{16,128}$"))

    def test_a_sale_becomes_an_order_and_leaves_the_store(self):
        before = self.stock_of(100001)
        answer = self.post(submission())
        self.assertEqual(answer.status, 201)
        confirmation = answer.json()
        self.assertEqual(confirmation["operationId"], "0123456789abcdef0123456789abcdef")
        self.assertGreater(confirmation["orderId"], 0)
        self.assertEqual(self.stock_of(100001), before - 2)
        second = self.post(submission("f" * 32, document=58)).json()
        self.assertEqual(second["orderId"], confirmation["orderId"] + 1)

    def test_the_same_sale_again_gets_the_same_order(self):
        first = self.post(submission()).json()
        again = self.post(submission())
        self.assertEqual((again.status, again.json()["orderId"]), (200, first["orderId"]))
        orders = server.control("GET", "orders")["orders"]
        self.assertEqual(len(orders), 1)
        self.assertEqual([r["same_body"] for r in orders[0]["repeats"]], [True])

    def test_conflicting_sales_are_refused_and_recorded(self):
        self.post(submission())
        changed = submission(lines=((100001, 3, 59000),))
        self.assertEqual(self.post(changed).status, 409)
        self.assertEqual(self.post(submission("e" * 32)).status, 409)  # another operation, the same number
        self.assertEqual([r["same_body"] for r in server.control("GET", "orders")["orders"][0]["repeats"]], [False])

    def test_order_is_stored_when_its_confirmation_is_lost(self):
        server.knob(match={"method": "POST", "path": "/api/order-submissions"}, action="drop_reply")
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionError)):
            self.post(submission())
        stored = server.control("GET", "orders")["orders"]
        self.assertEqual(len(stored), 1)
        answer = self.post(submission())
        self.assertEqual((answer.status, answer.json()["orderId"]), (200, stored[0]["order_id"]))

    def test_sales_the_account_cannot_take_are_refused(self):
        cashier = server.sign_in("cashier@brovik.test", "brovik-cashier")["accessToken"]
        cashier_csrf = server.call("GET", CAPABILITIES, token=cashier).json()["csrfToken"]

        def changed(**fields):
            body = submission()
            body.update(fields)
            return body
        no_receipt = submission()
        del no_receipt["receipt"]
        cases = [
            ("no CSRF token", submission(), {"csrf": ""}, 403),
            ("cookie differs from header", submission(), {"cookie": "other-token-12345"}, 403),
            ("CSRF token of another user", submission(), {"csrf": cashier_csrf}, 403),
            ("store outside the account", changed(warehouseId=16), {}, 403),
            ("store outside the employee scope", changed(warehouseId=12),
             {"token": cashier, "csrf": cashier_csrf}, 403),
            ("unknown organisation", changed(organizationId=401), {}, 400),
            ("total differs from the lines", changed(totalMinor=1), {}, 400),
            ("unknown product", submission(lines=((999, 1, 100),)), {}, 400),
            ("product twice", submission(lines=((100001, 1, 100), (100001, 1, 100))), {}, 400),
            ("no receipt", no_receipt, {}, 400),
            ("quantity as text", changed(products=[{"productId": 100001, "quantity": "2", "unitPriceMinor": 1}]),
             {}, 400),
        ]
        for name, body, options, status in cases:
            with self.subTest(name):
                self.assertEqual(self.post(copy.deepcopy(body), **options).status, status)
        self.assertEqual(server.control("GET", "orders")["orders"], [])

    def test_user_without_the_right_gets_403(self):
        viewer = server.sign_in("viewer@brovik.test", "brovik-viewer")["accessToken"]
        self.assertEqual(server.call("GET", CAPABILITIES, token=viewer).status, 403)


if __name__ == "__main__":
    unittest.main()
