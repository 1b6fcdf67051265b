"""fdkeys.discover(..., error=E) and fdkeys.check on seeded tables whose
planted dependencies are broken in a few rows: the dependencies, keys and
rows to remove against a count over every column set, and the breaking
groups with their values and row numbers."""

import itertools
import random
from collections import Counter, defaultdict

import pytest

import fdkeys


def seeded(seed, count=30):
    rng = random.Random(seed)
    rows = []
    for _ in range(count):
        a = rng.randrange(4)
        c = rng.randrange(3)
        rows.append([a, a % 2, c, (a % 2 + c) % 3])
    for _ in range(1 + seed % 3):
        rows[rng.randrange(count)][1] = 7
    for _ in range(2):
        rows[rng.randrange(count)][rng.randrange(4)] = None
    return rows


def groups_of(rows, lhs, nulls):
    """Rows by their values of lhs; under "distinct" a NULL makes a row a
    group of its own."""
    groups = defaultdict(list)
    for number, row in enumerate(rows):
        key = tuple(row[c] for c in lhs)
        if nulls == "distinct" and None in key:
            key = ("row", number)
        groups[key].append(number)
    return groups


def value_key(value, number, nulls):
    return ("null", number) if value is None and nulls == "distinct" else value


def removal(rows, lhs, a, nulls):
    total = 0
    for members in groups_of(rows, lhs, nulls).values():
        counts = Counter(value_key(rows[r][a], r, nulls) for r in members)
        total += len(members) - max(counts.values())
    return total


def key_rows(rows, columns, nulls):
    return len(rows) - len(groups_of(rows, columns, nulls))


def every_answer(rows, width, bound, nulls):
    subsets = [s for k in range(width + 1)
               for s in itertools.combinations(range(width), k)]
    found = set()
    for a in list(range(width)) + [None]:
        def count(s):
            return key_rows(rows, s, nulls) if a is None \
                else removal(rows, s, a, nulls)
        within = [s for s in subsets
                  if (a is None or a not in s) and count(s) <= bound]
        for s in within:
            if not any(set(t) < set(s) for t in within):
                found.add((s, a, count(s)))
    return found


@pytest.mark.parametrize("seed", range(1, 7))
@pytest.mark.parametrize("nulls", ["equal", "distinct"])
@pytest.mark.parametrize("error", [0.05, "10%"])
def test_discover_within_a_bound_equals_every_column_set(seed, nulls, error):
    rows = seeded(seed)
    names = ["C0", "C1", "C2", "C3"]
    found = fdkeys.discover(rows, names, nulls=nulls, error=error)
    bound = 1 if error == 0.05 else 3  # floor(30 x E)
    got = {(tuple(names.index(n) for n in d["lhs"]), names.index(d["rhs"][0]),
            d["rows_to_remove"]) for d in found["dependencies"]}
    got |= {(tuple(names.index(n) for n in k["attributes"]), None,
             k["rows_to_remove"]) for k in found["approximate_keys"]}
    assert got == every_answer(rows, 4, bound, nulls)
    for d in found["dependencies"]:
        assert d["error"] == pytest.approx(d["rows_to_remove"] / 30)
    assert found["error_bound"] == pytest.approx(0.05 if error == 0.05 else 0.1)
    exact = fdkeys.discover(rows, names, nulls=nulls)
    assert found["keys"] == exact["keys"]
    assert all(d["rows_to_remove"] == 0 for d in exact["dependencies"])
    assert "approximate_keys" not in exact


@pytest.mark.parametrize("seed", range(1, 5))
@pytest.mark.parametrize("nulls", ["equal", "distinct"])
def test_check_groups_and_rows(seed, nulls):
    rows = seeded(seed)
    names = ["zip", "city name", "C2", "C3"]
    [c] = fdkeys.check(rows, "zip -> city name", names, nulls=nulls)
    assert c["lhs"] == ["zip"] and c["rhs"] == ["city name"]
    assert c["rows_to_remove"] == removal(rows, [0], 1, nulls)
    assert c["holds"] == (c["rows_to_remove"] == 0)
    want = []
    groups = groups_of(rows, [0], nulls)
    for key, members in sorted(groups.items(), key=lambda g: g[1][0]):
        by_value = defaultdict(list)
        for r in members:
            by_value[value_key(rows[r][1], r, nulls)].append(r)
        if len(by_value) < 2:
            continue
        values = sorted(by_value.values(), key=lambda rs: (-len(rs), rs[0]))
        want.append({"lhs_values": [rows[members[0]][0]],
                     "rhs_values": [{"value": rows[rs[0]][1],
                                     "count": len(rs),
                                     "rows": [r + 1 for r in rs[:10]]}
                                    for rs in values]})
    assert c["groups"] == want


def test_check_reads_both_forms_and_refuses_unknown_names():
    rows = [[1, "a"], [1, "b"], [2, "c"]]
    names = ["k", "v"]
    assert fdkeys.check(rows, "{k} -> {v}", names) == \
        fdkeys.check(rows, "k -> v", names)
    with pytest.raises(ValueError, match="no column 'w'"):
        fdkeys.check(rows, "k -> w", names)
    with pytest.raises(ValueError):
        fdkeys.discover(rows, names, error=1.5)
    with pytest.raises(TypeError):
        fdkeys.discover(rows, names, error=True)
