"""What the service knows: accounts with their stores and catalogues, users, issued tokens,
one-time sign-in codes and challenges, stock, and the orders made from posted sales.

Every method takes the one lock: requests run on many threads.
"""

import base64
import copy
import hashlib
import hmac
import json
import secrets
import threading
import time

from catalog import Catalog, PageCache
from stock import StockBook


def _b64url(raw):
    return base64.urlsafe_b64encode(raw).rstrip(b"=").decode("ascii")


class PublicAddress:
    """How the service names itself in the addresses it hands out."""

    def __init__(self, host, port, shard_host=None):
        self.host = host
        self.port = port
        self.shard_host = shard_host or host

    def origin(self, host=None):
        host = host or self.host
        return f"https://{host}" if self.port == 443 else f"https://{host}:{self.port}"


class ServiceState:
    def __init__(self, initial, public, image_hosts):
        self._initial = copy.deepcopy(initial)
        self.public = public
        self.image_hosts = image_hosts
        self.lock = threading.RLock()
        self._secret = secrets.token_bytes(32)
        self.pages = PageCache()
        self.load(initial)

    # --- whole state ---

    def load(self, data):
        with self.lock:
            self.accounts = {a["client_id"]: copy.deepcopy(a) for a in data.get("accounts", [])}
            self.users = {u["user_id"]: copy.deepcopy(u) for u in data.get("users", [])}
            self.settings = {"access_ttl": 3600, "refresh_ttl": 2592000, "yandex_code_ttl": 600,
                             "challenge_ttl": 300}
            self.settings.update(data.get("settings", {}))
            self.access_tokens = {}
            self.refresh_tokens = {}
            self.yandex_codes = {}
            self.challenges = {}
            self.csrf_tokens = {}
            self.orders = {}
            self.order_numbers = {}
            self.next_order_id = 880001
            self.stock = StockBook()
            self._catalogs = {}
            self.pages.clear()

    def reset(self):
        self.load(self._initial)

    def dump(self):
        with self.lock:
            return {"accounts": list(self.accounts.values()), "users": list(self.users.values()),
                    "settings": dict(self.settings)}

    # --- accounts and users ---

    def account(self, client_id):
        return self.accounts.get(client_id)

    def user_by_login(self, login):
        lower = login.strip().lower()
        for user in self.users.values():
            if user["login"].lower() == lower:
                return user
        return None

    def user_by_yandex(self, yandex_login):
        for user in self.users.values():
            if user.get("yandex_login") and user["yandex_login"].lower() == yandex_login.lower():
                return user
        return None

    def cabinet_url(self, account):
        url = account.get("cabinet_url", "auto")
        if url != "auto":
            return url
        origin = self.public.origin(self.public.shard_host)
        return f"{origin}/{account['shard']}" if account.get("shard") else f"{origin}/"

    def cabinet_base(self, account):
        url = self.cabinet_url(account) or self.public.origin()
        return url if url.endswith("/") else url + "/"

    def upsert(self, table, key, record):
        with self.lock:
            target = self.accounts if table == "accounts" else self.users
            merged = copy.deepcopy(target.get(record[key], {}))
            merged.update(copy.deepcopy(record))
            target[record[key]] = merged
            if table == "accounts":
                self._catalogs.pop(record[key], None)
                self.pages.clear()
            return merged

    # --- tokens ---

    def _jwt(self, user, kind, expires):
        header = _b64url(b'{"alg":"HS256","typ":"JWT"}')
        claims = {"sub": str(user["user_id"]), "cid": user["client_id"], "typ": kind,
                  "exp": expires, "jti": secrets.token_hex(12)}
        payload = _b64url(json.dumps(claims, separators=(",", ":")).encode())
        signature = hmac.new(self._secret, f"{header}.{payload}".encode(), hashlib.sha256).digest()
        return f"{header}.{payload}.{_b64url(signature)}"

    def issue_tokens(self, user):
        with self.lock:
            now = time.time()
            access_ttl, refresh_ttl = self.settings["access_ttl"], self.settings["refresh_ttl"]
            access = self._jwt(user, "access", int(now + access_ttl))
            refresh = self._jwt(user, "refresh", int(now + refresh_ttl))
            self.access_tokens[access] = {"user_id": user["user_id"], "expires": now + access_ttl,
                                          "refresh": refresh, "issued": now}
            self.refresh_tokens[refresh] = {"user_id": user["user_id"], "expires": now + refresh_ttl,
                                            "issued": now}
            return {"accessToken": access, "refreshToken": refresh, "accessTokenExpiresIn": access_ttl,
                    "refreshTokenExpiresIn": refresh_ttl, "tokenType": "JWT"}

    def user_of_access(self, token):
        with self.lock:
            entry = self.access_tokens.get(token)
            if entry is None or entry["expires"] <= time.time():
                return None
            user = self.users.get(entry["user_id"])
            return None if user is None or user.get("disabled") else user

    def renew(self, refresh_token):
        """New tokens for a valid refresh token, which is then spent; None when refused."""
        with self.lock:
            entry = self.refresh_tokens.pop(refresh_token, None)
            if entry is None or entry["expires"] <= time.time():
                return None
            user = self.users.get(entry["user_id"])
            if user is None or user.get("disabled"):
                return None
            return self.issue_tokens(user)

    def sign_out(self, access_token, refresh_token):
        with self.lock:
            entry = self.access_tokens.pop(access_token, None)
            spent = self.refresh_tokens.get(refresh_token)
            if entry and spent and spent["user_id"] == entry["user_id"]:
                del self.refresh_tokens[refresh_token]

    def expire_tokens(self, user_id=None, access=True, refresh=True):
        with self.lock:
            now, count = time.time(), 0
            for table, wanted in ((self.access_tokens, access), (self.refresh_tokens, refresh)):
                if not wanted:
                    continue
                for entry in table.values():
                    if user_id is None or entry["user_id"] == user_id:
                        entry["expires"] = min(entry["expires"], now)
                        count += 1
            return count

    def token_listing(self):
        with self.lock:
            def rows(table):
                return [{"token": t, **e} for t, e in table.items()]
            return {"access": rows(self.access_tokens), "refresh": rows(self.refresh_tokens)}

    # --- one-time sign-in material ---

    def issue_yandex_code(self, yandex_login):
        with self.lock:
            code = secrets.token_hex(10)
            self.yandex_codes[code] = {"yandex_login": yandex_login,
                                       "expires": time.time() + self.settings["yandex_code_ttl"]}
            return code

    def take_yandex_code(self, code):
        with self.lock:
            entry = self.yandex_codes.pop(code, None)
            if entry is None or entry["expires"] <= time.time():
                return None
            return entry["yandex_login"]

    def new_challenge(self, user):
        with self.lock:
            challenge = secrets.token_urlsafe(24)
            self.challenges[challenge] = {"user_id": user["user_id"],
                                          "expires": time.time() + self.settings["challenge_ttl"]}
            return challenge

    def challenge_user(self, challenge):
        with self.lock:
            entry = self.challenges.get(challenge)
            if entry is None or entry["expires"] <= time.time():
                return None
            return self.users.get(entry["user_id"])

    def spend_challenge(self, challenge):
        with self.lock:
            self.challenges.pop(challenge, None)

    def new_csrf(self, user):
        with self.lock:
            token = secrets.token_urlsafe(24).replace("_", "-")
            self.csrf_tokens[token] = user["user_id"]
            return token

    def csrf_user_id(self, token):
        with self.lock:
            return self.csrf_tokens.get(token)

    # --- catalogue ---

    def catalog(self, account):
        with self.lock:
            config = account.get("catalog") or {}
            built = self._catalogs.get(account["client_id"])
            if built is None:
                built = Catalog(config.get("seed", 1), config.get("count", 0), config.get("id_base", 1),
                                config.get("organization_ids", []), self.cabinet_base(account), self.image_hosts,
                                config.get("marked_categories", True))
                self._catalogs[account["client_id"]] = built
            return built

    def set_catalog(self, client_id, config):
        with self.lock:
            account = self.accounts[client_id]
            merged = dict(account.get("catalog") or {})
            merged.update(config)
            account["catalog"] = merged
            self._catalogs.pop(client_id, None)
            self.pages.clear()
            return merged
