"""Sign-in by password and two-factor code, token renewal and sign-out, and Yandex sign-in."""

import unittest
from urllib.parse import parse_qsl, urlencode, urlsplit

from harness import shared

server = shared()
RETURN = "https://localhost/application/"
CLIENT_ID = "0123456789abcdef0123456789abcdef"
STATE = "ab" * 32


class PasswordSignIn(unittest.TestCase):
    def setUp(self):
        server.control("POST", "reset")

    def test_answers_by_credentials_and_code(self):
        cases = [
            ("known user", "demo@brovik.test", "brovik-demo", None, 200, None),
            ("login in other letter case", "DEMO@Brovik.test", "brovik-demo", None, 200, None),
            ("wrong password", "demo@brovik.test", "brovik-demО", None, 401, "invalid_credentials"),
            ("unknown login", "nobody@brovik.test", "brovik-demo", None, 401, "invalid_credentials"),
            ("code needed, none given", "2fa@brovik.test", "brovik-2fa", None, 401, "2fa_required"),
            ("code needed, empty given", "2fa@brovik.test", "brovik-2fa", "", 401, "2fa_required"),
            ("wrong code", "2fa@brovik.test", "brovik-2fa", "135790", 401, "invalid_2fa_code"),
            ("right code", "2fa@brovik.test", "brovik-2fa", "246810", 200, None),
            ("blocked user", "blocked@brovik.test", "brovik-blocked", None, 403, "user_disabled"),
        ]
        for name, login, password, code, status, error in cases:
            with self.subTest(name):
                answer = server.call("POST", "/auth/jwt/login", {"login": login, "password": password, "code": code})
                self.assertEqual(answer.status, status)
                if error:
                    self.assertEqual(answer.json()["error"], error)
                    self.assertNotIn("params", answer.json())

    def test_refuses_bodies_that_are_not_a_login_request(self):
        for name, body in [("not JSON", b"{login"), ("a key twice", b'{"login":"a","login":"b","password":"p"}'),
                           ("no password", b'{"login":"demo@brovik.test"}'), ("array", b"[]")]:
            with self.subTest(name):
                self.assertEqual(server.call("POST", "/auth/jwt/login", body).status, 400)

    def test_state_changed_by_a_test_takes_effect(self):
        server.control("POST", "users", {"user_id": 7001, "two_factor_code": "111"})
        answer = server.call("POST", "/auth/jwt/login", {"login": "demo@brovik.test", "password": "brovik-demo"})
        self.assertEqual(answer.json()["error"], "2fa_required")
        state = server.control("GET", "state")
        state["users"] = [dict(u, password="new") for u in state["users"] if u["user_id"] == 7001]
        server.control("PUT", "state", state)
        self.assertEqual(server.sign_in(password="new", code="111")["tokenType"], "JWT")
        server.control("POST", "reset")
        self.assertEqual(server.sign_in()["tokenType"], "JWT")

    def test_tokens_carry_the_lifetimes_set_for_new_tokens(self):
        server.control("POST", "tokens", {"access_ttl": 5, "refresh_ttl": 60})
        tokens = server.sign_in()
        self.assertEqual(list(tokens), ["accessToken", "refreshToken", "accessTokenExpiresIn",
                                        "refreshTokenExpiresIn", "tokenType"])
        self.assertEqual((tokens["accessTokenExpiresIn"], tokens["refreshTokenExpiresIn"], tokens["tokenType"]),
                         (5, 60, "JWT"))
        self.assertEqual(tokens["accessToken"].count("."), 2)

    def test_expired_access_token_is_refused(self):
        tokens = server.sign_in()
        self.assertEqual(server.call("GET", "/auth/user", token=tokens["accessToken"]).status, 200)
        server.control("POST", "tokens/expire", {"user_id": 7001, "refresh": False})
        self.assertEqual(server.call("GET", "/auth/user", token=tokens["accessToken"]).status, 401)
        renewed = server.call("POST", "/auth/jwt/refresh", {"refreshToken": tokens["refreshToken"]})
        self.assertEqual(renewed.status, 200)

    def test_renewal_spends_the_refresh_token(self):
        tokens = server.sign_in()
        first = server.call("POST", "/auth/jwt/refresh", {"refreshToken": tokens["refreshToken"]})
        self.assertEqual(first.status, 200)
        fresh = first.json()
        self.assertNotEqual(fresh["accessToken"], tokens["accessToken"])
        self.assertEqual(server.call("POST", "/auth/jwt/refresh", {"refreshToken": tokens["refreshToken"]}).status, 401)
        self.assertEqual(server.call("GET", "/auth/user", token=fresh["accessToken"]).status, 200)

    def test_expired_refresh_token_is_refused(self):
        tokens = server.sign_in()
        server.control("POST", "tokens/expire", {"access": False})
        self.assertEqual(server.call("POST", "/auth/jwt/refresh", {"refreshToken": tokens["refreshToken"]}).status, 401)

    def test_sign_out_ends_both_tokens(self):
        tokens = server.sign_in()
        answer = server.call("POST", "/auth/jwt/logout", {"refreshToken": tokens["refreshToken"]},
                             token=tokens["accessToken"])
        self.assertEqual(answer.status, 200)
        self.assertEqual(server.call("GET", "/auth/user", token=tokens["accessToken"]).status, 401)
        self.assertEqual(server.call("POST", "/auth/jwt/refresh", {"refreshToken": tokens["refreshToken"]}).status, 401)

    def test_sign_out_needs_the_access_token(self):
        tokens = server.sign_in()
        self.assertEqual(server.call("POST", "/auth/jwt/logout", {"refreshToken": tokens["refreshToken"]}).status, 401)


def authorize_query(**changes):
    pairs = {"response_type": "code", "client_id": CLIENT_ID, "redirect_uri": RETURN, "state": STATE}
    pairs.update(changes)
    return "/authorize?" + urlencode([(k, v) for k, v in pairs.items() if v is not None])


def returned_pairs(answer):
    location = urlsplit(answer.header("Location"))
    return f"{location.scheme}://{location.netloc}{location.path}", parse_qsl(location.query)


class YandexSignIn(unittest.TestCase):
    def setUp(self):
        server.control("POST", "reset")

    def yandex_code(self, login):
        body = urlencode({"response_type": "code", "client_id": CLIENT_ID, "redirect_uri": RETURN, "state": STATE,
                          "login": login, "decision": "allow"})
        answer = server.call("POST", "/authorize", body.encode(),
                             {"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(answer.status, 302)
        return dict(returned_pairs(answer)[1])["code"]

    def test_page_shows_a_form_that_returns_a_code_and_the_state(self):
        page = server.call("GET", authorize_query())
        self.assertEqual(page.status, 200)
        self.assertIn("<form method=post", page.body.decode())
        self.assertIn(STATE, page.body.decode())
        code = self.yandex_code("demo.cashier")
        answer = server.call("POST", "/auth/jwt/login/yandex", {"code": code})
        self.assertEqual(answer.status, 200)
        self.assertEqual(answer.json()["tokenType"], "JWT")

    def test_code_is_spent_by_its_exchange(self):
        code = self.yandex_code("demo.cashier")
        self.assertEqual(server.call("POST", "/auth/jwt/login/yandex", {"code": code}).status, 200)
        again = server.call("POST", "/auth/jwt/login/yandex", {"code": code})
        self.assertEqual((again.status, again.json()["error"]), (400, "invalid_grant"))

    def test_refusal_returns_an_error_and_the_state(self):
        body = urlencode({"response_type": "code", "client_id": CLIENT_ID, "redirect_uri": RETURN, "state": STATE,
                          "decision": "deny"})
        answer = server.call("POST", "/authorize", body.encode(), {"Content-Type": "application/x-www-form-urlencoded"})
        address, pairs = returned_pairs(answer)
        self.assertEqual(address, RETURN)
        self.assertEqual([k for k, _ in pairs], ["error", "error_description", "state"])
        self.assertEqual(dict(pairs)["state"], STATE)

    def test_account_with_two_factor_code_gets_a_challenge(self):
        first = server.call("POST", "/auth/jwt/login/yandex", {"code": self.yandex_code("twofactor.cashier")})
        self.assertEqual((first.status, first.json()["error"]), (401, "2fa_required"))
        challenge = first.json()["params"]["loginChallenge"]
        cases = [("empty code", "", 401, "2fa_required"), ("wrong code", "111111", 401, "invalid_2fa_code"),
                 ("right code", "246810", 200, None), ("challenge spent", "246810", 400, "invalid_challenge")]
        for name, totp, status, error in cases:
            with self.subTest(name):
                answer = server.call("POST", "/auth/jwt/login/yandex", {"loginChallenge": challenge, "totp": totp})
                self.assertEqual(answer.status, status)
                if error:
                    self.assertEqual(answer.json()["error"], error)

    def test_unlinked_yandex_account_is_refused(self):
        answer = server.call("POST", "/auth/jwt/login/yandex", {"code": self.yandex_code("stranger")})
        self.assertEqual((answer.status, answer.json()["error"]), (401, "yandex_not_linked"))

    def test_exchange_takes_either_a_code_or_a_challenge(self):
        for body in ({}, {"code": "x", "loginChallenge": "y", "totp": ""}):
            with self.subTest(body):
                self.assertEqual(server.call("POST", "/auth/jwt/login/yandex", body).status, 400)

    def test_malformed_authorisation_requests_are_refused(self):
        cases = [("no state", authorize_query(state=None)), ("token flow", authorize_query(response_type="token")),
                 ("client id not hexadecimal", authorize_query(client_id="x" * 32)),
                 ("return page elsewhere", authorize_query(redirect_uri="https://localhost/other/")),
                 ("plain http return", authorize_query(redirect_uri="http://localhost/application/")),
                 ("state twice", authorize_query() + "&state=" + STATE)]
        for name, target in cases:
            with self.subTest(name):
                self.assertEqual(server.call("GET", target).status, 400)

    def test_unattended_modes_answer_at_once(self):
        server.control("POST", "yandex", {"mode": "redirect", "outcome": "code", "login": "demo.cashier"})
        answer = server.call("GET", authorize_query())
        self.assertEqual(answer.status, 302)
        address, pairs = returned_pairs(answer)
        self.assertEqual((address, [k for k, _ in pairs], dict(pairs)["state"]), (RETURN, ["code", "state"], STATE))
        server.control("POST", "yandex", {"mode": "script", "outcome": "deny"})
        page = server.call("GET", authorize_query()).body.decode()
        self.assertIn("location.replace(", page)
        self.assertIn("error=access_denied", page)

    def test_query_template_shapes_the_return(self):
        server.control("POST", "yandex", {"mode": "redirect", "query": "state={state}&state={state}&code={code}&x=1"})
        _, pairs = returned_pairs(server.call("GET", authorize_query()))
        self.assertEqual([k for k, _ in pairs], ["state", "state", "code", "x"])
        code = dict(pairs)["code"]
        self.assertEqual(server.call("POST", "/auth/jwt/login/yandex", {"code": code}).status, 200)


if __name__ == "__main__":
    unittest.main()
