"""Injected faults and the request log."""

import base64
import http.client
import json
import socket
import time
import unittest

from harness import shared

server = shared()
EIGHT_MIB = 8 * 1024 * 1024


class Knobs(unittest.TestCase):
    def setUp(self):
        server.control("POST", "reset")
        self.token = server.sign_in()["accessToken"]

    def user(self, conn=None, timeout=15):
        return server.call("GET", "/auth/user", token=self.token, conn=conn, timeout=timeout)

    def test_status_replaces_the_answer_without_the_service_acting(self):
        for status in (400, 401, 402, 403, 404, 500, 502, 503, 504):
            with self.subTest(status):
                server.knob(match={"path": "/auth/user"}, status=status)
                answer = self.user()
                self.assertEqual((answer.status, answer.json()["error"]), (status, "injected"))
        server.knob(match={"method": "POST", "path": "/auth/jwt/login"}, status=503)
        self.assertEqual(server.call("POST", "/auth/jwt/login", {"login": "demo@brovik.test",
                                                                 "password": "brovik-demo"}).status, 503)
        self.assertEqual(len(server.control("GET", "tokens")["access"]), 1)  # only the one of setUp

    def test_knob_counts_skip_and_times(self):
        server.knob(match={"path": "/auth/user"}, status=500, skip=1, times=2)
        self.assertEqual([self.user().status for _ in range(5)], [200, 500, 500, 200, 200])
        server.knob(match={"path": "/auth/user"}, status=503, times=0)
        self.assertEqual([self.user().status for _ in range(3)], [503, 503, 503])
        server.control("DELETE", "knobs")
        self.assertEqual(self.user().status, 200)

    def test_knobs_set_together_apply_in_their_order(self):
        ids = server.control("POST", "knobs", [{"match": {"path": "/auth/user"}, "status": 502},
                                               {"match": {"path": "/auth/user"}, "status": 504}])["ids"]
        self.assertEqual(len(ids), 2)
        self.assertEqual([self.user().status for _ in range(3)], [502, 504, 200])
        self.assertEqual([k["applied"] for k in server.control("GET", "knobs")["knobs"]], [1, 1])

    def test_match_narrows_by_method_path_and_query(self):
        server.knob(match={"method": "GET", "path": "/api/product/find", "query": {"page": "2"}}, status=500, times=0)
        pages = [server.call("GET", f"/sb01/api/product/find?page={n}&limit=200", token=self.token).status
                 for n in (1, 2, 3)]
        self.assertEqual(pages, [200, 500, 200])

    def test_body_replacements(self):
        cases = [
            ("literal body", {"body": "не JSON"}, "не JSON".encode()),
            ("JSON body", {"body_json": {"a": [1, "б"]}}, '{"a":[1,"б"]}'.encode()),
            ("bytes", {"body_base64": base64.b64encode(b"\xff\x00").decode()}, b"\xff\x00"),
        ]
        for name, settings, body in cases:
            with self.subTest(name):
                server.knob(match={"path": "/auth/user"}, **settings)
                answer = self.user()
                self.assertEqual((answer.status, answer.body), (200, body))
        server.knob(match={"path": "/auth/user"}, status=401, body_json={"error": "2fa_required"},
                    headers={"X-Extra": "1"})
        answer = self.user()
        self.assertEqual((answer.status, answer.json(), answer.header("X-Extra")), (401, {"error": "2fa_required"}, "1"))

    def test_malformed_body_no_longer_parses(self):
        server.knob(match={"path": "/auth/user"}, malformed=True)
        with self.assertRaises(ValueError):
            self.user().json()

    def test_padding_reaches_an_exact_size_in_every_framing(self):
        for framing in ("length", "chunked", "close"):
            for size in (EIGHT_MIB, EIGHT_MIB + 1):
                with self.subTest(framing=framing, size=size):
                    server.knob(match={"path": "/auth/user"}, pad_to=size, framing=framing)
                    answer = self.user()
                    self.assertEqual(len(answer.body), size)
                    self.assertEqual(answer.json()["userId"], 7001)
                    self.assertEqual(answer.header("Content-Length"), str(size) if framing == "length" else None)
                    self.assertEqual(answer.header("Transfer-Encoding"), "chunked" if framing == "chunked" else None)

    def test_dropped_connection_has_no_answer(self):
        server.knob(match={"path": "/auth/user"}, action="drop")
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionError)):
            self.user()
        # The client sees the connection close a moment before the server has logged why.
        outcome = "pending"
        for _ in range(250):
            outcome = server.control("GET", "log")["requests"][-1]["outcome"]
            if outcome != "pending":
                break
            time.sleep(0.02)
        self.assertEqual(outcome, "dropped before the service acted")

    def test_reused_matches_only_requests_after_the_first_on_a_connection(self):
        server.knob(match={"path": "/auth/user", "reused": True}, action="drop", times=0)
        conn = server.connect()
        try:
            self.assertEqual(self.user(conn).status, 200)
            with self.assertRaises((http.client.RemoteDisconnected, ConnectionError)):
                self.user(conn)
        finally:
            conn.close()
        self.assertEqual(self.user().status, 200)  # the first request of a new connection
        server.control("DELETE", "knobs")
        server.knob(match={"path": "/auth/user", "reused": False}, status=503)
        conn = server.connect()
        try:
            server.call("GET", "/nowhere", conn=conn)
            self.assertEqual(self.user(conn).status, 200)
            self.assertEqual(self.user().status, 503)
        finally:
            conn.close()

    def test_body_cut_short(self):
        for framing in ("length", "chunked"):
            with self.subTest(framing):
                server.knob(match={"path": "/auth/user"}, drop_after_bytes=10, framing=framing)
                with self.assertRaises(http.client.IncompleteRead):
                    self.user()

    def test_delay_outlasts_the_client_time_out(self):
        server.knob(match={"path": "/auth/user"}, delay_ms=3000)
        with self.assertRaises((socket.timeout, TimeoutError)):
            self.user(timeout=0.3)

    def test_delay_after_the_service_acted(self):
        server.knob(match={"path": "/auth/jwt/login"}, delay_ms=3000, delay_phase="after")
        with self.assertRaises((socket.timeout, TimeoutError)):
            server.call("POST", "/auth/jwt/login", {"login": "demo@brovik.test", "password": "brovik-demo"},
                        timeout=0.3)
        self.assertEqual(len(server.control("GET", "tokens")["access"]), 2)

    def test_bad_knobs_are_refused(self):
        for settings in ({"status": 99}, {"action": "explode"}, {"framing": "gzip"}, {"oops": 1},
                     {"body": "a", "body_json": {}}, {"match": {"host": "x"}},
                         {"match": {"reused": 1}}):
            with self.subTest(settings):
                with self.assertRaises(AssertionError):
                    server.control("POST", "knobs", settings)


class Log(unittest.TestCase):
    def setUp(self):
        server.control("POST", "reset")

    def test_records_requests_byte_for_byte(self):
        body = '{"login":"demo@brovik.test","password":"brovik-demo","code":null}'.encode()
        server.call("POST", "/auth/jwt/login?x=1&x=2", body, {"Content-Type": "application/json", "X-Order": "a"})
        entry = server.control("GET", "log")["requests"][-1]
        self.assertEqual((entry["method"], entry["target"], entry["path"], entry["query"]),
                         ("POST", "/auth/jwt/login?x=1&x=2", "/auth/jwt/login", "x=1&x=2"))
        self.assertEqual(entry["query_pairs"], [["x", "1"], ["x", "2"]])
        self.assertEqual(base64.b64decode(entry["body_base64"]), body)
        names = [h[0] for h in entry["headers"]]
        self.assertLess(names.index("Content-Type"), names.index("X-Order"))
        self.assertEqual((entry["status"], entry["outcome"], entry["knob"]), (200, "answered", None))

    def test_numbers_requests_per_connection(self):
        conn = server.connect()
        token = server.sign_in()["accessToken"]
        for _ in range(3):
            server.call("GET", "/auth/user", token=token, conn=conn)
        conn.close()
        entries = server.control("GET", "log")["requests"][-3:]
        self.assertEqual(len({e["connection"] for e in entries}), 1)
        self.assertEqual([e["request_on_connection"] for e in entries], [1, 2, 3])
        since = entries[0]["seq"]
        self.assertEqual([e["seq"] for e in server.control("GET", f"log?since={since}")["requests"]],
                         [since + 1, since + 2])

    def test_log_file_holds_one_json_line_per_request(self):
        # A line is written when its request ends, and a request held by an earlier test's knob
        # may end after this one: the request is found by a mark of its own, not as the last line.
        target = f"/nowhere?mark={time.monotonic_ns()}"
        server.call("GET", target)
        with open(server.log_file, encoding="utf-8") as f:
            entries = [json.loads(line) for line in f]
        ours = [(e["path"], e["status"]) for e in entries if e["target"] == target]
        self.assertEqual(ours, [("/nowhere", 404)])


if __name__ == "__main__":
    unittest.main()
