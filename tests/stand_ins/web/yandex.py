"""A loopback stand-in for Yandex ID's authorisation page.

GET /authorize checks the four query pairs and shows a form; the form's answer redirects to the
return address with "code" and "state", or with "error=access_denied" and "state". Tests that
drive the sign-in window without a person set the page to answer at once (a 302 redirect, or a
page whose script navigates), optionally with a query of their own.
"""

import html
import re
from urllib.parse import parse_qsl, urlencode, urlsplit

from wire import Response

HEX32 = re.compile(r"^[0-9a-f]{32}$")
MODES = ("form", "redirect", "script")
OUTCOMES = ("code", "deny")


class YandexPage:
    def __init__(self, client_id=None, redirect_uri=None):
        self.client_id = client_id        # None: any 32 lowercase hexadecimal digits
        self.redirect_uri = redirect_uri  # None: any https address whose path is /application/
        self.configure({})

    def configure(self, settings):
        unknown = set(settings) - {"mode", "outcome", "login", "query"}
        if unknown:
            raise ValueError("unknown keys: " + ", ".join(sorted(unknown)))
        mode, outcome = settings.get("mode", "form"), settings.get("outcome", "code")
        if mode not in MODES or outcome not in OUTCOMES:
            raise ValueError(f"mode is one of {MODES}, outcome one of {OUTCOMES}")
        self.mode, self.outcome = mode, outcome
        self.login = settings.get("login", "demo.cashier")
        # A query template in place of the made one: {state} and {code} are filled in.
        self.query = settings.get("query")
        return self.describe()

    def describe(self):
        return {"mode": self.mode, "outcome": self.outcome, "login": self.login, "query": self.query,
                "client_id": self.client_id, "redirect_uri": self.redirect_uri}

    def _request_error(self, pairs):
        counts = {}
        for key, _ in pairs:
            counts[key] = counts.get(key, 0) + 1
        if any(counts.get(k) != 1 for k in ("response_type", "client_id", "redirect_uri", "state")):
            return "Нужно ровно по одному параметру response_type, client_id, redirect_uri и state."
        values = dict(pairs)
        if values["response_type"] != "code":
            return "Поддерживается только response_type=code."
        if (self.client_id or "") != values["client_id"] and not (self.client_id is None and HEX32.match(values["client_id"])):
            return "Неизвестное приложение (client_id)."
        target = urlsplit(values["redirect_uri"])
        if self.redirect_uri is not None:
            if values["redirect_uri"] != self.redirect_uri:
                return "Адрес возврата не совпадает с зарегистрированным."
        elif target.scheme != "https" or not target.netloc or target.path != "/application/":
            return "Адрес возврата должен быть https-адресом страницы /application/."
        if not values["state"]:
            return "Пустой state."
        return None

    def _return_address(self, state, values, outcome, login):
        token = values["state"]
        if self.query is not None:
            code = state.issue_yandex_code(login) if "{code}" in self.query else ""
            query = self.query.replace("{state}", token).replace("{code}", code)
        elif outcome == "code":
            query = urlencode([("code", state.issue_yandex_code(login)), ("state", token)])
        else:
            query = urlencode([("error", "access_denied"), ("error_description", "Пользователь отказал в доступе"),
                               ("state", token)])
        redirect_uri = values["redirect_uri"]
        return redirect_uri + ("&" if "?" in redirect_uri else "?") + query

    def authorize(self, state, req):
        if req.method == "POST":
            form = parse_qsl(req.body.decode("utf-8", "replace"), keep_blank_values=True)
            answers = dict(form)
            pairs = [(k, v) for k, v in form if k not in ("decision", "login")]
        else:
            answers, pairs = {}, req.pairs
        problem = self._request_error(pairs)
        if problem:
            return Response.html(400, _page("Ошибка авторизации", f"<p class=error>{html.escape(problem)}</p>"))
        values = dict(pairs)
        if req.method == "POST":
            outcome = "code" if answers.get("decision", "allow") == "allow" else "deny"
            return Response.redirect(self._return_address(state, values, outcome, answers.get("login", self.login)))
        if self.mode == "redirect":
            return Response.redirect(self._return_address(state, values, self.outcome, self.login))
        if self.mode == "script":
            target = self._return_address(state, values, self.outcome, self.login)
            return Response.html(200, _page("Яндекс ID", f"<p>Переход…</p><script>location.replace({_js(target)});</script>"))
        hidden = "".join(f'<input type=hidden name="{html.escape(k)}" value="{html.escape(v)}">' for k, v in pairs)
        form = (f'<form method=post action="/authorize">{hidden}'
                f'<label>Логин Яндекс ID<input name=login value="{html.escape(self.login)}" autofocus></label>'
                '<button name=decision value=allow>Войти</button>'
                '<button name=decision value=deny class=secondary>Отказать</button></form>')
        return Response.html(200, _page("Вход с Яндекс ID", "<p>Приложение «Brovik Розница» просит доступ к вашему "
                                                            "аккаунту.</p>" + form))


def return_page(state, req):
    return Response.html(200, _page("Brovik", "<p>Вход выполнен. Это окно можно закрыть.</p>"))


def _js(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("<", "\\x3c") + '"'


def _page(title, body):
    return ("<!doctype html><html lang=ru><head><meta charset=utf-8>"
            f"<title>{html.escape(title)}</title><style>body{{font:16px sans-serif;margin:40px;max-width:420px}}"
            "label,input,button{display:block;width:100%;margin:8px 0;padding:8px;box-sizing:border-box}"
            "button{background:#fc3f1d;color:#fff;border:0}.secondary{background:#ddd;color:#000}"
            f".error{{color:#b00}}</style></head><body><h1>{html.escape(title)}</h1>{body}</body></html>")
