"""The service's image endpoint: a product photo by its path, at the size asked for.

The stand-in has no photos; it draws a PNG whose colours follow from the path, so every path
always gives the same picture and two paths rarely the same one.
"""

import hashlib
import struct
import threading
import zlib
from collections import OrderedDict

from wire import Response

MAX_SIDE = 2048
_cache = OrderedDict()
_cache_lock = threading.Lock()
_CACHE_ENTRIES = 64


def valid_photo_path(path):
    if not 1 <= len(path.encode("utf-8")) <= 1024 or path.startswith("/"):
        return False
    if any(c in path for c in "#%:?\\") or any(ord(c) < 32 or 127 <= ord(c) <= 159 for c in path):
        return False
    return all(segment not in ("", ".", "..") for segment in path.split("/"))


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def draw_png(path, width, height):
    digest = hashlib.sha256(path.encode("utf-8")).digest()
    background, frame = bytes(digest[0:3]), bytes(digest[3:6])
    border = max(1, min(width, height) // 10)
    edge = b"\x00" + frame * width
    inner = b"\x00" + frame * border + background * (width - 2 * border) + frame * border
    rows = [edge if y < border or y >= height - border else inner for y in range(height)]
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(b"".join(rows), 6))
            + _chunk(b"IEND", b""))


def image(state, req):
    path = req.arg("path")
    width, height = req.arg("width"), req.arg("height")
    if path is None or not valid_photo_path(path):
        return Response.error(400, "bad_path", "Некорректный путь изображения")
    if not (width and height and width.isdigit() and height.isdigit()
            and 1 <= int(width) <= MAX_SIDE and 1 <= int(height) <= MAX_SIDE):
        return Response.error(400, "bad_size", "Некорректный размер изображения")
    key = (path, int(width), int(height))
    with _cache_lock:
        png = _cache.get(key)
    if png is None:
        png = draw_png(*key)
        with _cache_lock:
            _cache[key] = png
            while len(_cache) > _CACHE_ENTRIES:
                _cache.popitem(last=False)
    return Response(200, png, "image/png")
