"""Functional dependencies, candidate keys and normal forms, from Python.

The analysis of fdnormal, called in process: ``analyse(text)`` returns what
``fdnormal --json`` writes for the same text, as dicts, lists and strings.
``keys`` and ``closure`` take dependencies as Python values: a dependency is
a pair ``(left, right)`` of iterables of attribute names (a single string is
one name). A long key search stops on Ctrl-C with KeyboardInterrupt.

    >>> import fdkeys
    >>> fdkeys.keys([("A", "B"), ("B", "C")])
    [['A']]
    >>> fdkeys.closure({"B"}, [("A", "B"), ("B", "C")])
    ['B', 'C']
"""

import html
import json
import sys
import warnings

from . import _fdkeys

__all__ = [
    "Analysis",
    "Discovery",
    "IncompleteInputError",
    "NotationWarning",
    "analyse",
    "closure",
    "discover",
    "check",
    "keys",
    "__version__",
]

__version__ = _fdkeys.version


class IncompleteInputError(ValueError):
    """The text ended before the full stop that ends a dependency set."""


class NotationWarning(UserWarning):
    """Something legal but almost never meant in the text (fdnormal's
    warnings). ``line`` and ``column`` count from 1, the column in bytes."""

    def __init__(self, line, column, message):
        super().__init__(f"{line}:{column}: {message}")
        self.line = line
        self.column = column
        self.message = message


def _text(raw):
    return raw.decode("utf-8", "replace")


def _strings(value, what):
    """A list of strings from one string or an iterable of them."""
    if isinstance(value, str):
        return [value]
    try:
        items = list(value)
    except TypeError:
        raise TypeError(f"{what}: expected a string or an iterable of "
                        f"strings, not {type(value).__name__}") from None
    for item in items:
        if not isinstance(item, str):
            raise TypeError(f"{what}: expected strings, not "
                            f"{type(item).__name__}")
    return items


def _dependencies(dependencies):
    pairs = []
    for number, dependency in enumerate(dependencies, start=1):
        try:
            left, right = dependency
        except (TypeError, ValueError):
            raise TypeError(f"dependency {number}: expected a pair "
                            "(left, right) of attribute names") from None
        pairs.append((_strings(left, f"dependency {number}, left side"),
                      _strings(right, f"dependency {number}, right side")))
    return pairs


_NOTATIONS = ("auto", "braces", "letters", "names")


def analyse(text, *, relation=None, closures=(), check=None, implies=(),
            explain=False, max_keys=0, notation="auto"):
    """The whole analysis of the dependency set in ``text``, as fdnormal's
    JSON: an :class:`Analysis`, a dict equal to what ``fdnormal --json``
    writes with the same options.

    relation   extra attributes, a set in the notation ("{A,B,C}")
    closures   sets whose closure to list ("{A}" or several)
    check      a decomposition to check ("{A,B} {B,C}", or a list of sets)
    implies    dependencies to decide, each with a derivation ("{A} -> {C}")
    explain    add the explanations
    max_keys   stop the key search after this many keys (0: no limit)
    notation   "auto" (the default, which tells them apart), "braces",
               "letters" (AB -> C) or "names" (EmpNo, ProjNo -> Hours)

    Raises ValueError for a malformed option value, IncompleteInputError
    when the text ends early; warns with NotationWarning as fdnormal does.
    """
    if not isinstance(text, str):
        raise TypeError(f"text: expected a string, not {type(text).__name__}")
    if relation is not None and not isinstance(relation, str):
        raise TypeError("relation: expected a set as a string, such as "
                        "'{A,B,C}'")
    if check is not None:
        check = " ".join(_strings(check, "check"))
    if isinstance(max_keys, bool) or not isinstance(max_keys, int):
        raise TypeError("max_keys: expected an integer")
    if max_keys < 0:
        raise ValueError(f"max_keys: {max_keys} is negative")
    if notation not in _NOTATIONS:
        raise ValueError(f"--notation takes braces, letters, names or auto, "
                         f"not {notation!r}")
    outcome = _fdkeys.analyse(text, relation, _strings(closures, "closures"),
                              check, _strings(implies, "implies"),
                              bool(explain), max_keys, notation)
    for line, column, message in outcome["warnings"]:
        warnings.warn(NotationWarning(line, column, _text(message)),
                      stacklevel=2)
    if outcome["status"] == "incomplete_input":
        raise IncompleteInputError(_text(outcome["error"]))
    if outcome["status"] != "ok":
        raise ValueError(_text(outcome["error"]))
    return Analysis(json.loads(_text(outcome["json"])))


def keys(dependencies, *, relation=()):
    """The candidate keys of the relation of every name in ``dependencies``
    (and in ``relation``): a list of keys, each a list of names, both in the
    order fdnormal writes them."""
    return _fdkeys.keys(_dependencies(dependencies),
                        _strings(relation, "relation"))


def closure(attributes, dependencies):
    """Everything ``attributes`` determines under ``dependencies``, as a
    sorted list of names."""
    return _fdkeys.closure(_strings(attributes, "attributes"),
                           _dependencies(dependencies))


def _is_null(value):
    return value is None or (isinstance(value, float) and value != value)


def _encode_rows(rows, width, nulls_equal):
    """Each column's cells as codes: equal values share one, NULLs (None,
    NaN) share one when nulls_equal, else each has its own."""
    values = [{} for _ in range(width)]
    codes = [[] for _ in range(width)]
    fresh = [0] * width  # NULLs numbered apart from the values
    for number, row in enumerate(rows, start=1):
        row = list(row)
        if len(row) != width:
            raise ValueError(f"row {number} has {len(row)} cells; there are "
                             f"{width} columns")
        for c, value in enumerate(row):
            if _is_null(value):
                value = _Null if nulls_equal else _Null(fresh[c])
                fresh[c] += 1
            try:
                codes[c].append(values[c].setdefault(value, len(values[c])))
            except TypeError:
                raise TypeError(f"row {number}, column {c + 1}: "
                                f"{type(value).__name__} is not hashable") \
                    from None
    return codes


class _Null:
    """A NULL that equals only itself (nulls="distinct"); the class itself
    stands for the one NULL of nulls="equal"."""

    def __init__(self, number):
        self.number = number


def _encode_frame(frame, nulls_equal):
    import numpy
    import pandas
    codes = []
    for _, column in frame.items():
        found, _ = pandas.factorize(column, use_na_sentinel=True)
        distinct = int(found.max(initial=-1)) + 1
        null = found < 0
        if nulls_equal:
            found[null] = distinct
        else:
            found[null] = numpy.arange(distinct, distinct + int(null.sum()))
        codes.append([int(code) for code in found])
    return codes


def _error_text(error):
    """The bound as the library reads it: a decimal fraction or a
    percentage, exactly as written (a float by its shortest decimal)."""
    if error is None:
        return ""
    if isinstance(error, str):
        if not error:
            raise ValueError("error: an empty bound")
        return error
    if isinstance(error, bool) or not isinstance(error, (int, float)):
        raise TypeError("error: expected a number or a text such as '1%'")
    import decimal
    return format(decimal.Decimal(repr(error)), "f")


def discover(rows, columns=None, *, nulls="equal", max_lhs=0, threads=0,
             error=None):
    """Every minimal non-trivial dependency X -> A and every minimal key
    that hold in a table: ``rows`` a list of rows (sequences of values, in
    the order of ``columns``) or a pandas DataFrame (``columns`` then
    defaults to its own).

    Cells compare as Python values; None and NaN are NULL, equal to each
    other by default (as GROUP BY groups them), each one different from
    every cell with ``nulls="distinct"``. Columns keep their names as
    given ("order no" stays "order no"; they must be distinct, non-empty and
    free of control characters); ``dependencies`` (single right sides) and
    ``keys`` use them, sets sorted by byte value. The result has the members
    of ``fddiscover --json``: ``source`` (``kind`` "dataframe" or "rows",
    ``rows``, ``columns`` with each column's ``name``, ``original`` and
    ``type``: integer, real, date or text, the narrowest that holds every
    non-NULL cell), ``nulls``, ``dependencies``, ``keys`` and ``complete``;
    ``rows`` and ``columns`` are also given at the top, as in 1.2.
    ``complete`` is False when ``max_lhs`` (the largest left side looked
    at; 0: no bound) cut the search. ``threads`` 0: every core.

    ``error`` (a fraction such as 0.01, or a text such as "1%") also gives
    what holds but for a few rows: every minimal dependency and key for
    which at most floor(error x rows) rows must be removed, exactly. Every
    dependency has ``error`` and ``rows_to_remove``; with ``error``,
    ``error_bound`` and ``approximate_keys`` (``keys`` stays exact).
    """
    if nulls not in ("equal", "distinct"):
        raise ValueError(f"nulls: {nulls!r} is not 'equal' or 'distinct'")
    for name, value in (("max_lhs", max_lhs), ("threads", threads)):
        if isinstance(value, bool) or not isinstance(value, int):
            raise TypeError(f"{name}: expected an integer")
        if value < 0:
            raise ValueError(f"{name}: {value} is negative")
    columns, codes, count, _, kind, column_cells = _encoded(rows, columns,
                                                            nulls)
    types = [_column_type(column_cells(c)) for c in range(len(codes))]
    _check_column_names(columns)
    found = _fdkeys.discover(columns, codes, count, max_lhs, threads,
                             _error_text(error))
    for column, type_name in zip(found["columns"], types):
        column["type"] = type_name
    result = {
        "source": {"kind": kind, "name": "", "rows": count,
                   "columns": found["columns"]},
        "nulls": nulls,
    }
    if "error_bound" in found:
        result["error_bound"] = found["error_bound"]
    result["dependencies"] = found["dependencies"]
    result["keys"] = found["keys"]
    if "approximate_keys" in found:
        result["approximate_keys"] = found["approximate_keys"]
    result.update({"complete": found["complete"], "rows": count,
                   "columns": found["columns"]})
    return Discovery(result)


def _check_column_names(columns):
    """As fddiscover takes a header: names distinct, each a line of text."""
    seen = {}
    for position, name in enumerate(columns, start=1):
        if name == "":
            raise ValueError(f"column {position} has no name")
        if any(ord(c) < 0x20 or ord(c) == 0x7F for c in name):
            raise ValueError(f"column {position} ({name!r}) holds a control "
                             f"character in its name")
        if name in seen:
            raise ValueError(f"columns {seen[name]} and {position} have the "
                             f"same name {name!r}")
        seen[name] = position


def _column_type(cells):
    """integer, real, date or text: the narrowest that holds every cell
    that is not NULL (a column of NULLs only is text)."""
    import datetime
    found = None
    for value in cells:
        if _is_null(value):
            continue
        if isinstance(value, bool):
            kind = "text"
        elif isinstance(value, int) or type(value).__name__.startswith(
                ("int", "uint")):
            kind = "integer"
        elif isinstance(value, float) or type(value).__name__.startswith(
                "float"):
            kind = "real"
        elif isinstance(value, datetime.date) and not isinstance(
                value, datetime.datetime):
            kind = "date"
        else:
            kind = "text"
        if found is None or found == kind:
            found = kind
        elif {found, kind} == {"integer", "real"}:
            found = "real"
        else:
            return "text"
    return found or "text"


def _encoded(rows, columns, nulls):
    """(columns, codes, row count, cell(row, column), source kind,
    cells(column)) of rows or a frame."""
    if nulls not in ("equal", "distinct"):
        raise ValueError(f"nulls: {nulls!r} is not 'equal' or 'distinct'")
    frame = _as_frame(rows)
    if frame is not None:
        if columns is None:
            columns = [str(label) for label in frame.columns]
        if len(columns) != frame.shape[1]:
            raise ValueError(f"{len(columns)} column names for "
                             f"{frame.shape[1]} columns")
        codes = _encode_frame(frame, nulls == "equal")
        return (_strings(columns, "columns"), codes, frame.shape[0],
                lambda r, c: frame.iat[r, c], "dataframe",
                lambda c: frame.iloc[:, c])
    if columns is None:
        raise TypeError("columns: the names are needed for a list of rows")
    rows = [list(row) for row in rows]
    columns = _strings(columns, "columns")
    codes = _encode_rows(rows, len(columns), nulls == "equal")
    return (columns, codes, len(rows), lambda r, c: rows[r][c], "rows",
            lambda c: (row[c] for row in rows))


def check(rows, dependency, columns=None, *, nulls="equal"):
    """Whether ``dependency`` ("X -> A", names as the table has them, comma
    separated; or "{X} -> {A}") holds in a table (rows or a DataFrame, as
    for discover()), its ``error`` and ``rows_to_remove``, and the
    ``groups`` of rows that break it: their ``lhs_values`` and, for each
    value of A, its ``count`` and first ``rows`` (numbered from 1), the
    most frequent value first. A list of such dicts, one per right-side
    column."""
    if not isinstance(dependency, str):
        raise TypeError("dependency: expected a text such as 'zip -> city'")
    columns, codes, count, cell, _, _ = _encoded(rows, columns, nulls)
    found = _fdkeys.check(columns, codes, count, dependency)

    def value(r, c):
        v = cell(r, c)
        return None if _is_null(v) else v

    for c in found:
        lhs, rhs = c.pop("lhs_columns"), c.pop("rhs_column")
        for g in c["groups"]:
            first = min(v["rows"][0] for v in g["rhs_values"]) - 1
            g["lhs_values"] = [value(first, x) for x in lhs]
            for v in g["rhs_values"]:
                v["value"] = value(v["rows"][0] - 1, rhs)
            g["rhs_values"] = [
                {"value": v["value"], "count": v["count"], "rows": v["rows"]}
                for v in g["rhs_values"]]
            g["lhs_values"], g["rhs_values"] = \
                g.pop("lhs_values"), g.pop("rhs_values")
    return found


def _as_frame(rows):
    """rows itself when it is a pandas DataFrame (pandas is optional)."""
    pandas = sys.modules.get("pandas")
    if pandas is not None and isinstance(rows, pandas.DataFrame):
        return rows
    return None


def _set(names):
    return "{" + ",".join(names) + "}"


def _dependency(d):
    return f"{_set(d['lhs'])} \N{RIGHTWARDS ARROW} {_set(d['rhs'])}"


class Analysis(dict):
    """fdnormal's JSON report as a dict; a notebook shows it as a table."""

    def _repr_html_(self):
        rows = [("Relation", _set(self.get("relation", [])))]
        if self.get("keys") is not None:
            shown = ", ".join(_set(k) for k in self["keys"])
            if not self.get("keys_complete", True):
                shown += " (incomplete)"
            rows.append(("Keys", shown))
        for member, label in (("prime", "Prime"), ("nonprime", "Non-prime")):
            if self.get(member) is not None:
                rows.append((label, _set(self[member])))
        if self.get("normal_form") is not None:
            rows.append(("Normal form", self["normal_form"]))
        if self.get("minimal_cover") is not None:
            rows.append(("Minimal cover", "; ".join(
                _dependency(d) for d in self["minimal_cover"])))
        for v in self.get("violations") or []:
            rows.append((f"Not {v['form']}",
                         f"{_dependency(v)}: {v['reason']}"))
        if self.get("synthesis_3nf") is not None:
            rows.append(("3NF synthesis", ", ".join(
                _set(r["attributes"]) for r in self["synthesis_3nf"])))
        bcnf = self.get("decomposition_bcnf")
        if bcnf is not None:
            rows.append(("BCNF decomposition", ", ".join(
                _set(r["attributes"]) for r in bcnf["relations"])))
        for c in self.get("closures") or []:
            rows.append((f"{_set(c['of'])}+", _set(c["closure"])))
        return _table(rows)


def _table(rows):
    body = "".join(
        f"<tr><th style=\"text-align:left\">{html.escape(label)}</th>"
        f"<td style=\"text-align:left\">{html.escape(value)}</td></tr>"
        for label, value in rows)
    return f"<table class=\"fdkeys\">{body}</table>"


class Discovery(dict):
    """What discover() found, as a dict; a notebook shows it as a table."""

    def _repr_html_(self):
        rows = [("Columns", ", ".join(
            c["name"] if c["name"] == c["original"]
            else f"{c['name']} ({c['original']})" for c in self["columns"])),
            ("Rows", str(self["rows"]))]
        rows += [("Dependency", _dependency(d)) for d in self["dependencies"]]
        rows.append(("Keys", ", ".join(_set(k) for k in self["keys"])
                     or "none (two rows are equal)"))
        if not self["complete"]:
            rows.append(("Complete", "no: max_lhs cut the search"))
        return _table(rows)
