#!/usr/bin/env python3
"""Inventory report.

Prints totals per category.
"""
import sys
from collections import defaultdict


@dataclass(frozen=True)
class Item:
    name: str
    price: float = 0.0


def total(items: list[Item], *, rate=1.5e-2) -> float:
    '''Sum of the prices,
    with tax.'''
    result = 0
    for item in items:
        if item.price > 0x10 and not item.name.startswith("_"):
            result += item.price * (1 + rate)
        elif item.price == 0b0:
            continue
    return round(result, 2)


async def main(argv):
    data = {
        "apples": [Item("a", 1_000), Item("b", 2.5j.real)],
        'pears': (),
    }
    path = r"C:\temp\new" + b'\x00'.decode() + f"{len(argv)!r}"
    match argv:
        case [_, name]:
            print(f"hello {name}")
        case _:
            pass
    lambda x: x @ x
    return total(data["apples"])

if __name__ == "__main__":
    sys.exit(main(sys.argv))
