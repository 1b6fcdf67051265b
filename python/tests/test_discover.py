"""fdkeys.discover on lists of rows and pandas DataFrames: the minimal
dependencies and keys of seeded random tables against a search of every
column set, the NULL rule, the names, the refusals."""

import itertools
import random

import pytest

import fdkeys


def agree(x, y, nulls):
    if x is None or y is None:
        return x is None and y is None and nulls == "equal"
    return x == y


def determines(rows, lhs, column, nulls):
    return all(agree(r[column], s[column], nulls)
               for r, s in itertools.combinations(rows, 2)
               if all(agree(r[c], s[c], nulls) for c in lhs))


def is_key(rows, columns, nulls):
    return not any(all(agree(r[c], s[c], nulls) for c in columns)
                   for r, s in itertools.combinations(rows, 2))


def every_answer(rows, width, nulls):
    """Minimal dependencies and keys by trying every column set."""
    names = [f"C{c}" for c in range(width)]
    subsets = [s for k in range(width + 1)
               for s in itertools.combinations(range(width), k)]
    dependencies = []
    for a in range(width):
        holding = [s for s in subsets
                   if a not in s and determines(rows, s, a, nulls)]
        dependencies += [(s, a) for s in holding
                         if not any(set(t) < set(s) for t in holding)]
    keys = [s for s in subsets if is_key(rows, s, nulls)]
    keys = [s for s in keys if not any(set(t) < set(s) for t in keys)]
    as_names = lambda s: [names[c] for c in s]  # noqa: E731
    return ({"lhs": as_names(s), "rhs": [names[a]], "error": 0.0,
             "rows_to_remove": 0} for s, a in dependencies), \
        [as_names(s) for s in keys]


@pytest.mark.parametrize("seed", range(30))
@pytest.mark.parametrize("nulls", ["equal", "distinct"])
def test_random_tables_against_every_column_set(seed, nulls):
    rng = random.Random(seed)
    width = rng.randint(1, 5)
    values = [None, 0, 1, 2][: rng.randint(2, 4)]
    rows = [[rng.choice(values) for _ in range(width)]
            for _ in range(rng.randint(0, 8))]
    found = fdkeys.discover(rows, [f"C{c}" for c in range(width)],
                            nulls=nulls, threads=1)
    dependencies, keys = every_answer(rows, width, nulls)
    # Set order: left side, then right side (the names sort as the ids).
    assert found["dependencies"] == sorted(
        dependencies, key=lambda d: (d["lhs"], d["rhs"]))
    assert found["keys"] == sorted(keys)
    assert found["complete"] and found["rows"] == len(rows)


ORDERS = [
    ("order no", "customer", "region", "Größe"),
    [(1, "Ann", "North", 1.5), (2, "Ann", "North", 1.5),
     (3, "Bob", None, None), (4, "Bob", None, float("nan"))],
]


def test_names_follow_the_notation_rule_and_sort_as_bytes():
    columns, rows = ORDERS
    found = fdkeys.discover(rows, columns)
    assert found["columns"] == [
        {"name": "OrderNo", "original": "order no"},
        {"name": "customer", "original": "customer"},
        {"name": "region", "original": "region"},
        {"name": "Groesse", "original": "Größe"}]
    assert found["keys"] == [["OrderNo"]]
    # None and NaN are the one NULL: Groesse, customer and region agree;
    # the key OrderNo determines them all.
    assert found["dependencies"] == [
        {"lhs": [x], "rhs": [y], "error": 0.0, "rows_to_remove": 0}
        for x in ("Groesse", "OrderNo", "customer", "region")
        for y in ("Groesse", "customer", "region") if x != y]
    assert found["nulls"] == "equal"
    # What it found reads back into the engine.
    relation = [c["name"] for c in found["columns"]]
    assert fdkeys.keys([(d["lhs"], d["rhs"]) for d in found["dependencies"]],
                       relation=relation) == [["OrderNo"]]
    assert "<table" in found._repr_html_()


def test_dataframe_equals_its_rows():
    pandas = pytest.importorskip("pandas")
    columns, rows = ORDERS
    frame = pandas.DataFrame(rows, columns=list(columns))
    for nulls in ("equal", "distinct"):
        assert (fdkeys.discover(frame, nulls=nulls)
                == fdkeys.discover(rows, columns, nulls=nulls))
    renamed = fdkeys.discover(frame, ["a", "b", "c", "d"])
    assert [c["name"] for c in renamed["columns"]] == ["a", "b", "c", "d"]


def test_max_lhs_marks_the_result_incomplete():
    rows = [(0, 0, 0), (0, 1, 1), (1, 0, 1), (1, 1, 0)]  # C2 = C0 xor C1
    whole = fdkeys.discover(rows, ["C0", "C1", "C2"])
    assert {"lhs": ["C0", "C1"], "rhs": ["C2"], "error": 0.0,
            "rows_to_remove": 0} in whole["dependencies"]
    cut = fdkeys.discover(rows, ["C0", "C1", "C2"], max_lhs=1)
    assert cut["dependencies"] == [] and not cut["complete"]


@pytest.mark.parametrize("call, error, message", [
    (lambda: fdkeys.discover([(1, 2), (3,)], ["A", "B"]), ValueError,
     "row 2 has 1 cells; there are 2 columns"),
    (lambda: fdkeys.discover([([1], 2)], ["A", "B"]), TypeError,
     "row 1, column 1: list is not hashable"),
    (lambda: fdkeys.discover([(1,)], ["A"], nulls="same"), ValueError,
     "nulls"),
    (lambda: fdkeys.discover([(1,)], ["A"], max_lhs=-1), ValueError,
     "max_lhs"),
    (lambda: fdkeys.discover([(1,)]), TypeError, "columns"),
])
def test_refused_tables(call, error, message):
    with pytest.raises(error, match=message):
        call()
