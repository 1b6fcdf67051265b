// bindings.test.mjs - The WebAssembly entry point under Node, without the
// page: what the worker relies on but cannot show.

import {test, before} from "node:test";
import assert from "node:assert/strict";
import {readFileSync} from "node:fs";
import {join, dirname, resolve} from "node:path";
import {fileURLToPath} from "node:url";
import {createRequire} from "node:module";
import {execFileSync} from "node:child_process";
import {existsSync} from "node:fs";
import {computedViolations} from "../violations.js";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const site = resolve(process.env.FDKEYS_WEB_SITE ?? join(root, "build/web/site"));
let analysisModule;

before(async () => {
  const createAnalysisModule = createRequire(import.meta.url)(join(site, "fdnormal.js"));
  // Node's fetch cannot load a file path: hand the module its bytes.
  analysisModule = await createAnalysisModule({wasmBinary: readFileSync(join(site, "fdnormal.wasm"))});
});

const analyse = (request, progress) => JSON.parse(analysisModule.analyse(
    typeof request === "string" ? request : JSON.stringify(request), progress));

test("requests the worker could get wrong are answered, never thrown", () => {
  const cases = [
    ["not JSON", "{input:", "bad_request", /^malformed request: /],
    ["no input", {closures: []}, "bad_request", /^malformed request: /],
    ["input of the wrong type", {input: 7}, "bad_request", /^malformed request: /],
    ["closure of the wrong type", {input: "{A} -> {B}.", closures: "{A}"}, "bad_request", /^malformed request: /],
    ["bad option value", {input: "{A} -> {B}.", closures: ["{A"]}, "bad_request", /^--closure: /],
    ["early end", {input: "{A} -> {B}"}, "incomplete_input", /ended before the terminating '\.'/],
  ];
  for (const [name, request, status, error] of cases) {
    const outcome = analyse(request);
    assert.equal(outcome.status, status, name);
    assert.match(outcome.error, error, name);
    assert.equal(outcome.json, "", name);
  }
});

test("an answer carries the report, the text and the warnings apart", () => {
  const outcome = analyse({input: "{A,} -> {B} -> {C}.", text: true});
  assert.equal(outcome.status, "ok");
  assert.deepEqual(outcome.warnings.map((w) => [w.line, w.column]), [[1, 3]]);
  const report = JSON.parse(outcome.json);
  assert.deepEqual(report.keys, [["A", "B"]]);
  // The JSON is fdnormal --json's: warnings go beside it, as on standard error.
  assert.equal("warnings" in report, false);
  assert.ok(outcome.json.endsWith("}\n"));
  assert.match(outcome.text, /\{A,B\}/);
  // No text unless asked for.
  assert.equal(analyse({input: "{A} -> {B}."}).text, "");
});

test("progress is reported now and then, not once per key", () => {
  const input = Array.from({length: 14}, (_, i) => `{A${i}} -> {B${i}}\n{B${i}} -> {A${i}}\n`).join("") + ".";
  const counts = [];
  const outcome = analyse({input}, (keys) => counts.push(keys));
  assert.equal(JSON.parse(outcome.json).keys.length, 1 << 14);
  assert.ok(counts.length < 200, `${counts.length} progress calls`);
  assert.deepEqual(counts, [...counts].sort((x, y) => x - y));
  assert.ok(counts.every((n) => n <= 1 << 14));
});

test("the textbook notations are read into the same analysis, and say how", () => {
  const braces = analyse({input: "{A,B} -> {C}\n{C} -> {A}\n.", text: true});
  const letters = analyse({input: "AB -> C, C -> A.", text: true});
  assert.equal(letters.status, "ok");
  assert.equal(letters.notation, "letters");
  assert.equal(letters.reading, "read as single-letter attributes: AB is {A,B}");
  assert.equal(letters.text, braces.text);
  assert.equal(JSON.parse(letters.json).notation, "letters");
  assert.equal(braces.notation, "braces");
  assert.equal(braces.reading, "");

  const names = analyse({input: "emp_no -> emp_name", notation: "names"});
  assert.equal(names.status, "ok");
  assert.deepEqual(names.renamed, [{name: "EmpNo", original: "emp_no"},
                                   {name: "EmpName", original: "emp_name"}]);
  assert.deepEqual(JSON.parse(names.json).names, names.renamed);
  // The report has the names as typed, quoted ones too; SQL selects them.
  const quoted = analyse({input: "emp_no -> \"Emp Name\"", sql: {}});
  assert.deepEqual(JSON.parse(quoted.json).relation, ["Emp Name", "emp_no"]);
  assert.match(quoted.sql, /SELECT DISTINCT s\."emp_no", s\."Emp Name" FROM "source" AS s;/);

  const wrong = analyse({input: "A -> B\nC ->"});
  assert.equal(wrong.status, "notation_error");
  assert.deepEqual([wrong.error_line, wrong.error_column], [2, 3]);
  assert.match(wrong.error, /^missing right side after the arrow/);
  // Asked for braces, the letters are prose: the input ends early.
  assert.equal(analyse({input: "AB -> C.", notation: "braces"}).status, "incomplete_input");
});

test("the SQL script comes as fdnormal --sql writes it, or says why not", () => {
  const orders = readFileSync(join(root, "examples/orders.fd"), "utf8");
  const cases = [
    ["sqlite", "3nf", "orders_3nf_sqlite"],
    ["postgresql", "3nf", "orders_3nf_postgresql"],
  ];
  for (const [dialect, decomposition, golden] of cases) {
    const outcome = analyse({input: orders, sql: {dialect, decomposition}});
    const expected = readFileSync(join(root, "tests/sql/cases", `${golden}.out`), "utf8");
    assert.equal(outcome.sql, expected, golden);
    assert.equal(JSON.parse(outcome.json).sql, expected, golden);
    assert.equal(outcome.sql_error, "", golden);
  }
  // The 3NF script needs every key; the report is whole all the same.
  const cut = analyse({input: orders, max_keys: 1, sql: {dialect: "sqlite", decomposition: "3nf"}});
  assert.equal(cut.status, "ok");
  assert.equal(cut.sql, "");
  assert.match(cut.sql_error, /needs every candidate key/);
  assert.equal("sql" in JSON.parse(cut.json), false);
  // A dialect the writer does not know is refused like any option value.
  const bad = analyse({input: orders, sql: {dialect: "mysql"}});
  assert.equal(bad.status, "bad_request");
  assert.match(bad.error, /^--dialect: /);
});

test("the course questions travel in the request, and the second set's warnings apart", () => {
  const outcome = analyse({
    input: "{A} -> {B}, {B} -> {C}.",
    implications: ["{A} -> {C}", "{C} -> {A}"],
    second: "{A,} -> {B} -> {C}.",  // a trap: {A,B} -> {C}
    project: "{A,C}",
  });
  assert.equal(outcome.status, "ok");
  assert.deepEqual(outcome.warnings, []);
  assert.deepEqual(outcome.second_warnings.map((w) => [w.line, w.column]), [[1, 3]]);
  const report = JSON.parse(outcome.json);
  assert.deepEqual(report.implications.map((i) => [i.holds, i.proof?.length]), [[true, 3], [false, undefined]]);
  assert.deepEqual(report.equivalence.second_not_implied, []);
  assert.deepEqual(report.equivalence.first_not_implied, [{lhs: ["A"], rhs: ["B"]}, {lhs: ["B"], rhs: ["C"]}]);
  assert.deepEqual(report.projection.dependencies, [{lhs: ["A"], rhs: ["C"]}]);
  const early = analyse({input: "{A} -> {B}.", second: "{A} -> {B}"});
  assert.equal(early.status, "incomplete_input");
  assert.match(early.error, /^second set:1:11: input ended before/);
});

// fdexercise's golden runs, made again by the page's module: the same seed
// gives the same bytes in WebAssembly (32-bit size_t) as natively.
test("an exercise is fdexercise's, byte for byte, for every golden seed", () => {
  const cases = join(root, "tests/fdexercise/cases");
  const names = ["seed7-2nf", "keys-3nf", "twelve-1nf", "sheet"];
  for (const name of names) {
    const args = readFileSync(join(cases, `${name}.args`), "utf8").trim().split("\n")
        .flatMap((arg) => arg.includes("=") ? arg.split("=") : [arg]);
    const option = (flag) => {
      const at = args.indexOf(flag);
      return at === -1 ? null : args[at + 1];
    };
    const numberOf = (flag, fallback) => (option(flag) === null ? fallback : Number(option(flag)));
    const outcome = JSON.parse(analysisModule.exercise(JSON.stringify({
      seed: option("--seed"),
      attributes: numberOf("--attributes", 5),
      dependencies: numberOf("--dependencies", 4),
      form: option("--form"),
      keys: option("--keys") === null ? null : Number(option("--keys")),
    })));
    assert.equal(outcome.status, "ok", name);
    // A sheet's first exercise is the one exercise of the same seed.
    const expected = readFileSync(join(cases, `${name}.out`), "utf8").split("\n\n")[0];
    assert.equal(outcome.text, expected.endsWith("\n") ? expected : `${expected}\n`, name);
  }
});

test("an exercise request that cannot be met is refused with the reason", () => {
  const cases = [
    [{seed: "-1"}, "bad_request", /^malformed request: seed: /],
    [{attributes: 5}, "bad_request", /^malformed request: /],
    [{seed: "1", attributes: 0}, "bad_request", /^attributes must be 1 to 26, not 0$/],
    [{seed: "1", form: "4NF"}, "bad_request", /^malformed request: form: /],
    [{seed: "1", form: "3NF", keys: 1}, "refused", /^no schema has these properties: 3NF but not BCNF needs a second key/],
  ];
  for (const [request, status, error] of cases) {
    const outcome = JSON.parse(analysisModule.exercise(JSON.stringify(request)));
    assert.equal(outcome.status, status, JSON.stringify(request));
    assert.match(outcome.error, error, JSON.stringify(request));
    assert.equal(outcome.text, "");
  }
});

// A table in: the page's CSV reader and fddiscover's search, held against
// what fddiscover itself writes for the same files.
const discoverCases = join(root, "tests/fddiscover/cases");
const discover = (request, progress) =>
  JSON.parse(analysisModule.discover(JSON.stringify(request), progress));

test("a table gives fddiscover's own output, text and JSON", () => {
  const cases = [
    ["json", {file: "shop.csv"}, "json"],
    ["distinct_json", {file: "shop.csv", nulls: "distinct"}, "json"],
    ["header_only", {file: "header_only.csv"}, "json"],
    ["no_header_delimiter", {file: "pipes.csv", header: false, delimiter: "|"}, "json"],
    ["text", {file: "shop.csv"}, "text"],
    ["distinct", {file: "shop.csv", nulls: "distinct"}, "text"],
    ["equal_rows", {file: "equal_rows.csv"}, "text"],
    ["max_lhs", {file: "shop.csv", max_lhs: 1}, "text"],
  ];
  for (const [name, {file, ...options}, member] of cases) {
    const csv = readFileSync(join(discoverCases, file), "utf8");
    const outcome = discover({csv, name: file, ...options});
    assert.equal(outcome.status, "ok", name);
    assert.equal(outcome[member], readFileSync(join(discoverCases, `${name}.out`), "utf8"), name);
    assert.equal(outcome.complete, name !== "max_lhs", name);
  }
});

test("a table that does not read says where, as fddiscover does", () => {
  for (const name of ["malformed", "ragged", "unclosed", "empty"]) {
    const csv = readFileSync(join(discoverCases, `${name}.csv`), "utf8");
    const outcome = discover({csv, name: `${name}.csv`});
    assert.equal(outcome.status, "bad_request", name);
    const expected = readFileSync(join(discoverCases, `${name}.err`), "utf8");
    assert.equal(`fddiscover: ${outcome.error}\n`, expected, name);
  }
});

test("a table beyond the page's limit is refused with the limit named", () => {
  const wide = Array.from({length: 65}, (_, i) => `c${i}`).join(",") + "\n";
  assert.deepEqual(
      [discover({csv: wide}).status, discover({csv: wide}).error],
      ["refused", "the table has 65 columns; the page takes at most 100,000 rows of 64 columns (fddiscover takes larger tables)"]);
  const long = "a,b\n" + "1,2\n".repeat(11);
  const outcome = discover({csv: long, max_rows: 10});
  assert.equal(outcome.status, "refused");
  assert.match(outcome.error, /^the table has more than 10 rows; /);
  assert.equal(discover({csv: "a,b\n" + "1,2\n".repeat(10), max_rows: 10}).status, "ok");
});

test("the table search reports its progress", () => {
  // 8,000 rows of 15 columns of random digits: about half a second here,
  // long enough to report a few times and no more.
  let seed = 7;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) % 10;
  const rows = Array.from({length: 8000}, () => Array.from({length: 15}, next).join(","));
  const calls = [];
  const outcome = discover({csv: `${Array.from({length: 15}, (_, i) => `c${i}`).join(",")}\n${rows.join("\n")}\n`},
                           (phase, checked) => calls.push([phase, checked]));
  assert.equal(outcome.status, "ok");
  assert.ok(calls.length > 0 && calls.length < 100, `${calls.length} progress calls`);
  assert.ok(calls.every(([phase, checked]) => phase.length > 0 && checked >= 0), JSON.stringify(calls));
});

test("side values are read in the input's notation and refusals name their option", () => {
  const letters = analyse({input: "A -> B\nB -> C\n", closures: ["AB"], implications: ["A -> C"],
                           project: "AC", check: "AB BC", relation: "ABC"});
  assert.equal(letters.status, "ok", letters.error);
  const report = JSON.parse(letters.json);
  assert.deepEqual(report.closures[0].closure, ["A", "B", "C"]);
  assert.equal(report.implications[0].holds, true);
  const names = analyse({input: "emp_no -> dept_no\ndept_no -> dept_name\n", closures: ["emp_no"],
                         second: "emp_no -> dept_no, dept_name\ndept_no -> dept_name\n"});
  assert.equal(names.status, "ok", names.error);
  assert.deepEqual(JSON.parse(names.json).closures[0].closure, ["dept_name", "dept_no", "emp_no"]);
  assert.equal(JSON.parse(names.json).equivalence.equivalent, true);
  for (const [field, request] of [["closure", {closures: ["ab"]}], ["project", {project: "A,"}],
                                  ["implies", {implications: ["AB"]}], ["check", {check: "AB"}],
                                  ["relation", {relation: "AB"}], ["equivalent", {second: "A -> b\n"}]]) {
    const outcome = analyse({input: "A -> B\nB -> C\n", ...request});
    assert.equal(outcome.status, "bad_request", field);
    assert.equal(outcome.error_option, field, field);
  }
});

// The page lists the forms above the first that fails from the report;
// where fdnormal names a form's violations itself, the two must agree.
test("the violations the page computes are fdnormal's, on seeded schemas", () => {
  let seed = 20270105;
  const next = (n) => (seed = (seed * 1103515245 + 12345) % 2147483648) % n;
  const letters = "ABCDEF";
  const side = (most) => {
    const chosen = new Set(Array.from({length: 1 + next(most)}, () => letters[next(letters.length)]));
    return `{${[...chosen].join(",")}}`;
  };
  const compared = {"3NF": 0, BCNF: 0};
  for (let i = 0; i < 400; ++i) {
    const input = Array.from({length: 2 + next(5)}, () => `${side(3)} -> ${side(2)}`).join("\n") + "\n.";
    const report = JSON.parse(analyse({input}).json);
    const below = {"2NF": "3NF", "3NF": "BCNF"}[report.normal_form];
    if (!below) continue;
    assert.deepEqual(computedViolations(below, report), report.violations, input);
    compared[below] += 1;
  }
  assert.ok(compared["3NF"] > 20 && compared.BCNF > 20, JSON.stringify(compared));
});

// The page's CSV reader against fddiscover's own (libcsv) on seeded tables
// with quotes, doubled quotes, line breaks in fields, CRLF, blank lines and
// empty fields, and a few broken ones: the same output or the same message.
// FDDISCOVER names the program; by default the first build that has one.
const fddiscover = process.env.FDDISCOVER ||
    ["ci", "dev", "release"].map((p) => join(root, "build", p, "bin/fddiscover")).find(existsSync);

test("the page reads CSV as fddiscover does, on seeded tables", {skip: !fddiscover && "no fddiscover built"}, () => {
  let seed = 4242;
  const next = (n) => (seed = (seed * 1103515245 + 12345) % 2147483648) % n;
  const pick = (list) => list[next(list.length)];
  const values = ["1", "2", "a", "b", "", "x y", "\"q\"\"d\"", "\"a,b\"", "\"two\nlines\"", "\"\"", "Gr\u00f6\u00dfe"];
  const broken = ["a\"b", "\"open", "\"q\"x"];
  let agreed = 0;
  for (let i = 0; i < 150; ++i) {
    const columns = 1 + next(4);
    const rows = next(6);
    const header = Array.from({length: columns}, (_, c) => pick([`c${c}`, `"col ${c}"`, ""])).join(",");
    const lines = [header];
    for (let r = 0; r < rows; ++r) {
      const width = next(12) === 0 ? columns + 1 : columns;  // now and then a ragged row
      lines.push(Array.from({length: width}, () => (next(40) === 0 ? pick(broken) : pick(values))).join(","));
      if (next(8) === 0) lines.push("");  // a blank line
    }
    const ending = pick(["\n", "\r\n"]);
    const csv = (next(10) === 0 ? "\ufeff" : "") + lines.join(ending) + (next(4) ? ending : "");
    let expected;
    try {
      expected = {ok: execFileSync(fddiscover, ["--json", "-"], {input: csv, encoding: "utf8",
                                                                  stdio: ["pipe", "pipe", "pipe"]})};
    } catch (error) {
      expected = {error: error.stderr.replace(/^fddiscover: /, "").replace(/\n$/, "")};
    }
    const outcome = discover({csv});
    const actual = outcome.status === "ok" ? {ok: outcome.json} : {error: outcome.error};
    assert.deepEqual(actual, expected, JSON.stringify(csv));
    agreed += 1;
  }
  assert.equal(agreed, 150);
});
