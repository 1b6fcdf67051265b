"""fdkeys.keys and fdkeys.closure on Python values: the same answers as the
report on the same dependencies, written in the notation."""

import random

import pytest

import fdkeys


def random_dependencies(rng):
    names = [f"A{i}" for i in range(rng.randint(1, 7))]
    def some(least):
        return rng.sample(names, rng.randint(least, min(3, len(names))))
    return [(some(0), some(1))
            for _ in range(rng.randint(1, 6))]


def as_text(dependencies):
    return "".join("{%s} -> {%s}\n" % (",".join(lhs), ",".join(rhs))
                   for lhs, rhs in dependencies) + "."


@pytest.mark.parametrize("seed", range(40))
def test_keys_and_closure_equal_the_report(seed):
    rng = random.Random(seed)
    dependencies = random_dependencies(rng)
    relation = sorted({n for lhs, rhs in dependencies for n in lhs + rhs})
    of = rng.sample(relation, rng.randint(0, len(relation)))
    report = fdkeys.analyse(as_text(dependencies),
                            closures=["{%s}" % ",".join(of)])
    assert fdkeys.keys(dependencies) == report["keys"]
    assert fdkeys.closure(of, dependencies) == report["closures"][0]["closure"]


def test_values_as_people_write_them():
    dependencies = [("emp_no", ["name", "dept"]), ({"dept"}, ("Größe",))]
    assert fdkeys.keys(dependencies) == [["emp_no"]]
    assert fdkeys.keys(dependencies, relation=["z"]) == [["emp_no", "z"]]
    assert fdkeys.closure("dept", dependencies) == ["Größe", "dept"]  # bytes: G < d
    assert fdkeys.keys([((), "A")]) == [[]]  # {} -> {A}: the empty key
    assert fdkeys.keys([]) == [[]]


@pytest.mark.parametrize("dependencies, message", [
    ([("A",)], "dependency 1: expected a pair"),
    ([("A", "B"), 5], "dependency 2: expected a pair"),
    ([(["A", 1], "B")], "dependency 1, left side: expected strings"),
    ([("A", None)], "dependency 1, right side"),
])
def test_malformed_dependencies(dependencies, message):
    with pytest.raises(TypeError, match=message):
        fdkeys.keys(dependencies)
    with pytest.raises(TypeError, match=message):
        fdkeys.closure(["A"], dependencies)
