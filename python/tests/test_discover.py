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


def test_names_as_given_sort_as_bytes():
    columns, rows = ORDERS
    found = fdkeys.discover(rows, columns)
    assert found["columns"] == [
        {"name": "order no", "original": "order no", "type": "integer"},
        {"name": "customer", "original": "customer", "type": "text"},
        {"name": "region", "original": "region", "type": "text"},
        {"name": "Größe", "original": "Größe", "type": "real"}]
    assert found["source"] == {"kind": "rows", "name": "", "rows": 4,
                               "columns": found["columns"]}
    assert found["keys"] == [["order no"]]
    # None and NaN are the one NULL: Größe, customer and region agree; the
    # key "order no" determines them all. "G" sorts before "c".
    assert found["dependencies"] == [
        {"lhs": [x], "rhs": [y], "error": 0.0, "rows_to_remove": 0}
        for x in ("Größe", "customer", "order no", "region")
        for y in ("Größe", "customer", "region") if x != y]
    assert found["nulls"] == "equal"
    # What it found reads back into the engine.
    relation = [c["name"] for c in found["columns"]]
    assert fdkeys.keys([(d["lhs"], d["rhs"]) for d in found["dependencies"]],
                       relation=relation) == [["order no"]]
    assert "<table" in found._repr_html_()


HOSTILE = ["emp_no", "Order Date", "Größe", "order", "select", "it's",
           'say "hi"', "1st", "n" * 63, "日本語"]


def test_hostile_names_are_the_results_and_fddiscovers(tmp_path):
    """A DataFrame's own columns, whatever they hold, are the result's
    names; and the result is what fddiscover --json finds in the same table
    written as CSV."""
    pandas = pytest.importorskip("pandas")
    import csv
    import json
    import os
    import subprocess
    rows = [[i, f"2026-01-0{i % 4 + 1}", f"{i % 3}.5", f"d{i % 3}",
             f"m{i % 3}", f"p{i % 2}", f"w{i * 7 % 5}", f"v{i % 4}",
             f"x{i % 6}", f"日{i % 2}"] for i in range(1, 13)]
    frame = pandas.DataFrame(rows, columns=HOSTILE)
    found = fdkeys.discover(frame)
    assert [c["name"] for c in found["source"]["columns"]] == HOSTILE
    assert found["source"]["kind"] == "dataframe"
    named = {n for d in found["dependencies"] for n in d["lhs"] + d["rhs"]}
    assert named <= set(HOSTILE) and named
    program = os.environ.get("FDNORMAL")
    if not program:
        return
    fddiscover = os.path.join(os.path.dirname(program), "fddiscover")
    table = tmp_path / "t.csv"
    with open(table, "w", newline="", encoding="utf-8") as out:
        writer = csv.writer(out)
        writer.writerow(HOSTILE)
        writer.writerows([[str(v) for v in row] for row in rows])
    run = subprocess.run([fddiscover, "--json", str(table)],
                         capture_output=True, check=True, timeout=60)
    want = json.loads(run.stdout)
    for member in ("nulls", "dependencies", "keys", "complete"):
        assert found[member] == want[member], member
    assert [c["name"] for c in want["source"]["columns"]] == HOSTILE
    assert found["source"]["rows"] == want["source"]["rows"]


def test_dataframe_equals_its_rows():
    pandas = pytest.importorskip("pandas")
    columns, rows = ORDERS
    frame = pandas.DataFrame(rows, columns=list(columns))
    for nulls in ("equal", "distinct"):
        from_frame = fdkeys.discover(frame, nulls=nulls)
        from_rows = fdkeys.discover(rows, columns, nulls=nulls)
        assert from_frame["source"].pop("kind") == "dataframe"
        assert from_rows["source"].pop("kind") == "rows"
        assert from_frame == from_rows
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
    (lambda: fdkeys.discover([(1, 2)], ["a", "a"]), ValueError,
     "columns 1 and 2 have the same name 'a'"),
    (lambda: fdkeys.discover([(1,)], [""]), ValueError, "column 1 has no name"),
    (lambda: fdkeys.discover([(1,)], ["a\tb"]), ValueError,
     "control character"),
])
def test_refused_tables(call, error, message):
    with pytest.raises(error, match=message):
        call()
