// bindings.test.mjs - The WebAssembly entry point under Node, without the
// page: what the worker relies on but cannot show.

import {test, before} from "node:test";
import assert from "node:assert/strict";
import {readFileSync} from "node:fs";
import {join, dirname, resolve} from "node:path";
import {fileURLToPath} from "node:url";
import {createRequire} from "node:module";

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
