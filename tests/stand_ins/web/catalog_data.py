"""Words the made-up catalogue is built from: categories, brands, colours, sizes."""

# Invented brands; the identifiers are what the employee scope's brand sets name.
BRANDS = [
    {"id": 40001, "name": "Северный ветер", "code": "SVV"},
    {"id": 40002, "name": "Городской лис", "code": "GLS"},
    {"id": 40003, "name": "Лён и хлопок", "code": "LNH"},
    {"id": 40004, "name": "Кедр Спорт", "code": "KDR"},
    {"id": 40005, "name": "Полярная сова", "code": "PLS"},
    {"id": 40006, "name": "Тёплый дом", "code": "TPD"},
    {"id": 40007, "name": "Мастерская «Ладога»", "code": "LDG"},
    {"id": 40008, "name": "Soft Line", "code": "SFT"},
    {"id": 40009, "name": "Ягода", "code": "YGD"},
    {"id": 40010, "name": "Урбан Шаг", "code": "URB"},
]

COLOURS = [
    ("чёрный", "BLK"), ("белый", "WHT"), ("серый меланж", "GRM"), ("тёмно-синий", "NVY"),
    ("бежевый", "BEG"), ("хаки", "KHK"), ("бордовый", "BRD"), ("голубой", "LBL"),
    ("зелёный", "GRN"), ("молочный", "MLK"), ("розовый", "PNK"), ("графитовый", "GRF"),
]

COUNTRIES = ["Россия", "Беларусь", "Узбекистан", "Киргизия", "Турция", "Китай"]
SEASONS = ["лето", "весна", "осень", "зима", "всесезон"]
PATTERNS = ["однотонный", "полоска", "клетка", "принт"]

SIZES = {
    "letters": ["XS", "S", "M", "L", "XL", "XXL"],
    "ru": ["42", "44", "46", "48", "50", "52"],
    "jeans": ["26/32", "28/32", "30/32", "32/32", "34/34", "36/34"],
    "shoes": ["36", "37", "38", "39", "40", "41", "42", "43", "44", "45"],
    "socks": ["23-25", "25-27", "27-29", "29-31"],
    "one": ["Единый"],
    "none": [None],
    "bedding": ["1,5-спальный", "2-спальный", "Евро", "Семейный"],
}

_CLOTHES_MATERIALS = ["100% хлопок", "95% хлопок, 5% эластан", "хлопок 80%, полиэстер 20%"]


def _category(cid, name, noun, code, sizes, styles, prices, brands, *, marked=False, clothes=False,
              materials=(), benefits=("Удобно носить каждый день",), model_values=(), size_param=None,
              weight=0, gift=False):
    return {"id": cid, "name": name, "noun": noun, "code": code, "sizes": sizes, "styles": styles,
            "prices": prices, "brands": brands, "marked": marked, "clothes": clothes,
            "materials": list(materials), "benefits": list(benefits), "model_values": list(model_values),
            "size_param": size_param, "weight": weight, "gift": gift}


CATEGORIES = [
    _category(1101, "Футболки", "Футболка", "FT", "letters",
              ["базовая", "оверсайз", "с принтом «Горы»", "поло", "удлинённая"],
              [590, 790, 990, 1290, 1490.5], [0, 1, 2, 7], marked=True, clothes=True,
              materials=_CLOTHES_MATERIALS, benefits=("Мягкий трикотаж не теряет форму после стирки",),
              size_param="Размер производителя"),
    _category(1102, "Худи и свитшоты", "Худи", "HD", "letters",
              ["с капюшоном", "на молнии", "флисовое"], [1990, 2490, 2990, 3490],
              [0, 1, 3, 7], marked=True, clothes=True, materials=_CLOTHES_MATERIALS,
              size_param="Размер производителя"),
    _category(1103, "Платья", "Платье", "PL", "ru", ["миди", "макси", "трикотажное", "льняное"],
              [1990, 2790, 3490, 4990], [2, 7, 8], marked=True, clothes=True,
              materials=["100% лён", "вискоза 70%, полиэстер 30%"], size_param="Российский размер"),
    _category(1104, "Джинсы", "Джинсы", "DJ", "jeans", ["прямые", "скинни", "мом", "широкие"],
              [2490, 2990, 3990], [1, 9], marked=True, clothes=True,
              materials=["98% хлопок, 2% эластан", "100% хлопок"], size_param="Размер W/L"),
    _category(1105, "Куртки", "Куртка", "KR", "ru", ["демисезонная", "утеплённая", "ветровка"],
              [4990, 6990, 8990, 12990], [0, 4, 9], marked=True, clothes=True,
              materials=["полиэстер 100%", "нейлон, утеплитель 150 г/м²"],
              benefits=("Не продувается и держит тепло", "Лёгкая и тёплая")),
    _category(1106, "Кроссовки", "Кроссовки", "KS", "shoes", ["беговые", "кожаные", "на платформе"],
              [3490, 4990, 6990], [3, 9], marked=True,
              materials=["натуральная кожа", "текстиль, ЭВА"],
              model_values=[(52, "Материал подошвы", "ЭВА", None)]),
    _category(1107, "Носки", "Носки", "NS", "socks", ["хлопковые, 3 пары", "спортивные", "тёплые"],
              [199.9, 349, 490], [2, 3, 8], materials=["хлопок 80%, полиамид 20%"], gift=True),
    _category(1108, "Шапки", "Шапка", "SH", "one", ["вязаная", "бини", "с помпоном"],
              [790, 990, 1290], [0, 4, 5], materials=["шерсть 50%, акрил 50%"]),
    _category(1109, "Рюкзаки", "Рюкзак", "RK", "one", ["городской", "школьный", "туристический"],
              [1990, 2990, 4490], [1, 3, 9], materials=["полиэстер 600D"],
              model_values=[(61, "Объём", 30, "л")], weight=650),
    _category(1110, "Кружки", "Кружка", "KZ", "none", ["керамическая", "эмалированная", "термокружка"],
              [390, 590, 890], [5, 6], model_values=[(61, "Объём", 350, "мл")], weight=320, gift=True),
    _category(1111, "Уход за руками", "Крем для рук", "KM", "none", ["увлажняющий", "питательный", "защитный"],
              [249.99, 349, 449], [6, 8], model_values=[(61, "Объём", 50, "мл"), (64, "Срок годности", "36 месяцев", None)],
              weight=70, gift=True),
    _category(1112, "Постельное бельё", "Комплект постельного белья", "KPB", "bedding",
              ["сатин", "поплин", "бязь"], [2990, 3990, 5490], [2, 5, 6], marked=True,
              materials=["100% хлопок"], model_values=[(70, "Плотность ткани", 120, "г/м²")]),
]
