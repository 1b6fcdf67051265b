"""fdkeys.analyse against fdnormal --json: every example, every report case
of fdnormal's own tests (with its options, errors and warnings)."""

import json
import warnings

import pytest

import fdkeys
from conftest import EXAMPLES, REPORT_CASES, fdnormal_json


@pytest.mark.parametrize("example", sorted(EXAMPLES.glob("*.fd")),
                         ids=lambda p: p.stem)
def test_example_equals_fdnormal_json(example):
    expected = json.loads(
        (EXAMPLES / "expected" / f"{example.stem}.fdnormal.json").read_text())
    result = fdkeys.analyse(example.read_text())
    assert result == expected
    ran = fdnormal_json(example)
    if ran is not None:
        assert result == ran


def case_args(case):
    args = case.with_suffix(".args")
    return args.read_text().splitlines() if args.exists() else []


# fdnormal's options that analyse takes, as its keywords: (name, value?).
KEYWORDS = {"--closure": ("closures", True), "--relation": ("relation", True),
            "--check": ("check", True), "--max-keys": ("max_keys", True),
            "--explain": ("explain", False), "--implies": ("implies", True),
            "--notation": ("notation", True)}
REPEATED = {"closures", "implies"}


def keywords(args):
    """analyse's keyword arguments for fdnormal's options; None when one has
    no keyword (--keys: the key list alone, which fdkeys.keys gives)."""
    kwargs = {}
    items = iter(args)
    for option in items:
        if option not in KEYWORDS:
            return None
        name, takes_value = KEYWORDS[option]
        value = next(items) if takes_value else True
        if name == "max_keys":
            value = int(value)
        if name in REPEATED:
            kwargs.setdefault(name, []).append(value)
        else:
            kwargs[name] = value
    return kwargs


REPORT_INPUTS = [case for case in sorted(REPORT_CASES.glob("*.in"))
                 if keywords(case_args(case)) is not None]


def expected_warnings(case):
    err = case.with_suffix(".err")
    lines = err.read_text().splitlines() if err.exists() else []
    return [line for line in lines if line.startswith("<stdin>:")]


@pytest.mark.parametrize("case", REPORT_INPUTS, ids=lambda p: p.stem)
def test_report_case(case):
    kwargs = keywords(case_args(case))
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        if case.with_suffix(".status").exists():
            error_line = case.with_suffix(".err").read_text().splitlines()[-1]
            expected_type = (fdkeys.IncompleteInputError
                             if case.with_suffix(".status").read_text().strip()
                             == "1" else ValueError)
            with pytest.raises(expected_type) as raised:
                fdkeys.analyse(case.read_text(), **kwargs)
            assert f"fdnormal: {raised.value}" == error_line
        else:
            result = fdkeys.analyse(case.read_text(), **kwargs)
            expected_json = case.with_suffix(".json")
            if expected_json.exists():
                assert result == json.loads(expected_json.read_text())
            ran = fdnormal_json(case, case_args(case))
            if ran is not None:
                assert result == ran
    shown = [f"<stdin>:{w.message.line}:{w.message.column}: warning: "
             f"{w.message.message}"
             for w in caught if issubclass(w.category, fdkeys.NotationWarning)]
    assert shown == expected_warnings(case)


def test_check_as_list_of_sets():
    text = (REPORT_CASES / "options.in").read_text()
    assert (fdkeys.analyse(text, check=["{A,B,C}", "{B,D}", "{C,D,E}"])
            == fdkeys.analyse(text, check="{A,B,C} {B,D} {C,D,E}"))


@pytest.mark.parametrize("call, error, message", [
    (lambda: fdkeys.analyse(b"{A} -> {B}."), TypeError, "text"),
    (lambda: fdkeys.analyse("{A} -> {B}.", relation=["A"]), TypeError,
     "relation"),
    (lambda: fdkeys.analyse("{A} -> {B}.", closures=[1]), TypeError,
     "closures"),
    (lambda: fdkeys.analyse("{A} -> {B}.", max_keys=-1), ValueError,
     "max_keys"),
    (lambda: fdkeys.analyse("{A} -> {B}.", max_keys=1.5), TypeError,
     "max_keys"),
    (lambda: fdkeys.analyse("{A} -> {B}.", closures="{A"), ValueError,
     "--closure"),
    (lambda: fdkeys.analyse("{A} -> {B}.", notation="morse"), ValueError,
     "--notation takes braces, letters, names or auto, not 'morse'"),
    (lambda: fdkeys.analyse("{A} -> {B}.", implies=["{A} {B}"]),
     ValueError, "--implies"),
])
def test_refused_arguments(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_max_keys_cuts_the_search():
    text = "".join(f"{{A{i}}} -> {{B{i}}} {{B{i}}} -> {{A{i}}}\n"
                   for i in range(4)) + "."
    whole = fdkeys.analyse(text)
    cut = fdkeys.analyse(text, max_keys=5)
    assert len(whole["keys"]) == 16 and whole["keys_complete"]
    assert len(cut["keys"]) == 5 and not cut["keys_complete"]
    assert cut["prime"] is None and cut["normal_form"] is None


def test_result_is_the_json_dict_and_shows_as_a_table():
    result = fdkeys.analyse((EXAMPLES / "university.fd").read_text(),
                            closures=["{Course}"])
    assert isinstance(result, dict)
    assert json.loads(json.dumps(result)) == result
    table = result._repr_html_()
    assert table.startswith("<table") and table.endswith("</table>")
    for shown in ("{Course,Student,Term}, {Lecturer,Student,Term}", "1NF",
                  "Not 2NF", "{Course}+"):
        assert shown in table


def test_table_escapes_what_it_shows():
    result = fdkeys.Analysis(relation=["A<B"], keys=[["A<B"]],
                             keys_complete=False)
    table = result._repr_html_()
    assert "A&lt;B" in table and "A<B" not in table
    assert "(incomplete)" in table
