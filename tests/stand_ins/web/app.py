"""Routes a request to its endpoint: the sign-in paths at the service's root, the "api/" paths
below the account's shard, the image endpoint, the Yandex page, and the control paths."""

import api
import control
import images
import sales
import yandex
from knobs import KnobBoard, RequestLog
from wire import BadRequest, Response

ROOT = {
    ("POST", "/auth/jwt/login"): api.login_password,
    ("POST", "/auth/jwt/login/yandex"): api.login_yandex,
    ("POST", "/auth/jwt/refresh"): api.refresh,
    ("POST", "/auth/jwt/logout"): api.logout,
    ("GET", "/auth/user"): api.auth_user,
    ("GET", "/application/"): yandex.return_page,
}

# Answered for the signed-in user's account, on the account's shard only.
ACCOUNT = {
    ("GET", "/api/knowledge/getApplicationData"): api.application_data,
    ("GET", "/api/wms/stock/find"): api.stock_find,
    ("GET", "/api/product/find"): api.product_find,
    ("GET", "/api/order-submissions/capabilities"): sales.capabilities,
    ("POST", "/api/order-submissions"): sales.submit_order,
}


class App:
    def __init__(self, state, yandex_page, log_path=None):
        self.state = state
        self.yandex = yandex_page
        self.knobs = KnobBoard()
        self.log = RequestLog(log_path)

    def handle(self, req):
        try:
            return self._route(req)
        except BadRequest as e:
            return Response.error(400, "bad_request", str(e))

    def _route(self, req):
        key = (req.method, req.path)
        if key in ROOT:
            return ROOT[key](self.state, req)
        if req.path == "/authorize" and req.method in ("GET", "POST"):
            return self.yandex.authorize(self.state, req)
        if (req.method, req.unsharded_path) == ("GET", "/files/image"):
            return images.image(self.state, req)
        key = (req.method, req.unsharded_path)
        if key in ACCOUNT:
            user = api.signed_in_user(self.state, req)
            if user is None:
                return Response.error(401, *api.UNAUTHORIZED)
            account = self.state.account(user["client_id"])
            if req.shard != account.get("shard"):
                return Response.error(404, "account_not_on_shard", "Кабинет обслуживается другим адресом")
            return ACCOUNT[key](self.state, req, user, account)
        if req.path in {p for _, p in ROOT} | {"/authorize"} or \
                req.unsharded_path in {p for _, p in ACCOUNT} | {"/files/image"}:
            return Response.error(405, "method_not_allowed", "Метод не поддерживается")
        return Response.error(404, "not_found", "Адрес не найден")

    def control(self, req):
        return control.handle(self, req)
