"""Stock of each product in each store: made up from the catalogue's seed until a test sets it
or a sale takes from it."""

import copy
import random


class StockBook:
    def __init__(self):
        self._rows = {}  # (warehouse_id, product_id) -> {"stock", "reserved", "cell"}

    @staticmethod
    def _made_up(seed, warehouse_id, product_id):
        rng = random.Random((seed * 1_000_003 + warehouse_id) * 10_000_019 + product_id)
        if rng.random() < 0.08:
            return {"stock": None, "reserved": None, "cell": None}  # never stocked in this store
        stock = 0 if rng.random() < 0.1 else rng.randint(1, 40)
        reserved = min(stock, rng.choice((0, 0, 0, 0, 1, 2)))
        rack, shelf = rng.randint(1, 12), rng.randint(1, 5)
        name = f"A-{rack:02d}-{shelf}"
        roll = rng.random()
        if roll < 0.10:
            cell = None
        elif roll < 0.15:
            cell = {"warehouseId": warehouse_id, "name": name, "fullName": None}
        elif roll < 0.18:
            # Kept in a cell of the central warehouse: not a place in this store.
            cell = {"warehouseId": warehouse_id + 1000, "name": f"Ц-{rack:02d}", "fullName": f"Центральный склад / Ц-{rack:02d}"}
        else:
            cell = {"warehouseId": warehouse_id, "name": name,
                    "fullName": f"Торговый зал / Стеллаж A-{rack:02d} / Полка {shelf}"}
        return {"stock": stock, "reserved": reserved, "cell": cell}

    def row(self, seed, warehouse_id, product_id):
        row = self._rows.get((warehouse_id, product_id))
        return copy.deepcopy(row) if row is not None else self._made_up(seed, warehouse_id, product_id)

    def set(self, warehouse_id, product_id, row):
        self._rows[(warehouse_id, product_id)] = {"stock": row.get("stock"), "reserved": row.get("reserved"),
                                                  "cell": row.get("cell")}

    def take(self, seed, warehouse_id, product_id, quantity):
        """A sold quantity leaves the store; stock may go below zero, the sale has happened."""
        row = self.row(seed, warehouse_id, product_id)
        row["stock"] = (row["stock"] or 0) - quantity
        self.set(warehouse_id, product_id, row)
