// package.test.mjs - The packed fdkeys tarball as a user installs it: run
// from a scratch project whose node_modules holds only the package, with
// Node and in headless Chromium, answers compared with fdnormal's files.
//
// web/pack-test.sh copies this file into the project and sets FDKEYS_ROOT
// (the source tree); FDNORMAL, when set, names fdnormal to compare with too.

import {test, after} from "node:test";
import assert from "node:assert/strict";
import {readFileSync, readdirSync, existsSync} from "node:fs";
import {join, dirname, basename} from "node:path";
import {fileURLToPath, pathToFileURL} from "node:url";
import {execFileSync} from "node:child_process";
import {analyse, discover, AnalysisError, version} from "fdkeys";

const root = process.env.FDKEYS_ROOT;
const project = dirname(fileURLToPath(import.meta.url));
const examples = join(root, "examples");
const reportCases = join(root, "tests/fdnormal/report");
const read = (path) => readFileSync(path, "utf8");

function fdnormalJson(input, args = []) {
  if (!process.env.FDNORMAL) return undefined;
  return JSON.parse(execFileSync(process.env.FDNORMAL, ["--json", ...args, input],
                                 {encoding: "utf8"}));
}

const exampleNames = readdirSync(examples).filter((f) => f.endsWith(".fd"))
    .map((f) => basename(f, ".fd")).sort();

test("every example equals fdnormal --json", async () => {
  assert.ok(exampleNames.length > 0);
  for (const name of exampleNames) {
    const input = join(examples, `${name}.fd`);
    const report = await analyse(read(input));
    assert.deepEqual(report, JSON.parse(read(join(examples, "expected", `${name}.fdnormal.json`))), name);
    const ran = fdnormalJson(input);
    if (ran) assert.deepEqual(report, ran, name);
  }
});

// fdnormal's options as analyse's; undefined when one has no counterpart
// (--keys, the key list alone, and the like).
function options(args) {
  const result = {};
  for (let i = 0; i < args.length; ++i) {
    const value = args[i + 1];
    switch (args[i]) {
      case "--closure": (result.closures ??= []).push(value); ++i; break;
      case "--relation": result.relation = value; ++i; break;
      case "--check": result.check = value; ++i; break;
      case "--max-keys": result.maxKeys = Number(value); ++i; break;
      case "--explain": result.explain = true; break;
      case "--implies": (result.implies ??= []).push(value); ++i; break;
      case "--notation": result.notation = value; ++i; break;
      default: return undefined;
    }
  }
  return result;
}

test("the report cases: options, errors and warnings as fdnormal's", async () => {
  const cases = readdirSync(reportCases).filter((f) => f.endsWith(".in")).map((f) => basename(f, ".in"));
  let compared = 0;
  for (const name of cases) {
    const stem = join(reportCases, name);
    const args = existsSync(`${stem}.args`) ? read(`${stem}.args`).split("\n").filter(Boolean) : [];
    const given = options(args);
    if (!given) continue;
    const warnings = [];
    given.onWarning = (w) => warnings.push(`<stdin>:${w.line}:${w.column}: warning: ${w.message}`);
    const err = existsSync(`${stem}.err`) ? read(`${stem}.err`).split("\n").filter(Boolean) : [];
    if (existsSync(`${stem}.status`)) {
      const status = read(`${stem}.status`).trim() === "1" ? "incomplete_input" : "bad_request";
      await assert.rejects(analyse(read(`${stem}.in`), given), (e) => {
        assert.ok(e instanceof AnalysisError, name);
        assert.equal(e.status, status, name);
        assert.equal(`fdnormal: ${e.message}`, err.at(-1), name);
        return true;
      });
    } else {
      const report = await analyse(read(`${stem}.in`), given);
      if (existsSync(`${stem}.json`)) assert.deepEqual(report, JSON.parse(read(`${stem}.json`)), name);
      const ran = fdnormalJson(`${stem}.in`, args);
      if (ran) assert.deepEqual(report, ran, name);
    }
    assert.deepEqual(warnings, err.filter((line) => line.startsWith("<stdin>:")), name);
    ++compared;
  }
  assert.ok(compared >= 10, `${compared} cases`);
});

test("discover() gives fddiscover --json's object for the same table", async () => {
  const cases = join(root, "tests/fddiscover/cases");
  const shop = read(join(cases, "shop.csv"));
  assert.deepEqual(await discover(shop, {name: "shop.csv"}), JSON.parse(read(join(cases, "json.out"))));
  assert.deepEqual(await discover(shop, {name: "shop.csv", nulls: "distinct"}),
                   JSON.parse(read(join(cases, "distinct_json.out"))));
  assert.deepEqual(await discover(read(join(cases, "pipes.csv")), {name: "pipes.csv", header: false, delimiter: "|"}),
                   JSON.parse(read(join(cases, "no_header_delimiter.out"))));
  await assert.rejects(discover(read(join(cases, "ragged.csv")), {name: "ragged.csv"}),
                       {name: "AnalysisError", status: "bad_request", message: "ragged.csv:3: row 2 has 1 field; the header has 2"});
  await assert.rejects(discover("a,b\n1,2\n3,4\n", {maxRows: 1}), {status: "refused"});
  await assert.rejects(discover("a\n", {limit: 1}), TypeError);
});

test("names as a table has them come back as written", async () => {
  const names = ["emp_no", "Order Date", "Größe", "order", "select", "it's",
                 'say "hi"', "1st", "n".repeat(63), "日本語"];
  const quoted = (n) => `"${n.replaceAll('"', '""')}"`;
  const text = `${quoted(names[0])} -> ${names.slice(1).map(quoted).join(", ")}\n.`;
  const report = await analyse(text);
  assert.equal(report.notation, "names");
  const bytes = (x, y) => Buffer.compare(Buffer.from(x), Buffer.from(y));
  assert.deepEqual(report.relation, [...names].sort(bytes));
  assert.deepEqual(report.keys, [["emp_no"]]);
});

test("requests refused before the engine runs", async () => {
  const cases = [
    ["text not a string", 7, {}, TypeError],
    ["unknown option", "{A} -> {B}.", {max_keys: 1}, TypeError],
    ["negative maxKeys", "{A} -> {B}.", {maxKeys: -1}, RangeError],
    ["closures not strings", "{A} -> {B}.", {closures: [1]}, TypeError],
    ["implies without an arrow", "{A} -> {B}.", {implies: ["{A} {B}"]}, /--implies/],
    ["no such notation", "{A} -> {B}.", {notation: "morse"}, /--notation takes braces, letters, names or auto, not 'morse'/],
  ];
  for (const [why, text, given, type] of cases) {
    await assert.rejects(analyse(text, given), type, why);
  }
});

test("the package is the project's version, one ES module, nothing fetched", () => {
  const cmake = read(join(root, "CMakeLists.txt"));
  const projectVersion = /^project\(fdkeys VERSION ([0-9.]+)/m.exec(cmake)[1];
  const installed = join(project, "node_modules/fdkeys");
  assert.equal(version, projectVersion);
  assert.equal(JSON.parse(read(join(installed, "package.json"))).version, projectVersion);
  assert.deepEqual(readdirSync(installed).sort(),
                   ["README.md", "engine.mjs", "index.d.ts", "index.js", "package.json"]);
});

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], {encoding: "utf8"}).trim();
    } catch {
      // not this one
    }
  }
  throw new Error("no Chromium: install Debian's chromium or set CHROMIUM");
}

test("in a browser, imported from the project's node_modules", async (t) => {
  const web = join(root, "web");
  const {chromium} = await import(pathToFileURL(join(web, "node_modules/playwright-core/index.mjs")));
  const {serve} = await import(pathToFileURL(join(web, "tests/serve.mjs")));
  const server = await serve(project);
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: ["--disable-background-networking", "--disable-component-update",
           "--disable-sync", "--no-first-run", "--disable-quic"],
  });
  t.after(async () => { await browser.close(); await server.close(); });
  const page = await browser.newPage();
  const requested = [];
  page.on("request", (r) => requested.push(new URL(r.url()).pathname));
  await page.goto(new URL("package.json", server.url).href);
  for (const name of exampleNames) {
    const report = await page.evaluate(async (text) => {
      const {analyse} = await import("/node_modules/fdkeys/index.js");
      return analyse(text);
    }, read(join(examples, `${name}.fd`)));
    assert.deepEqual(report, JSON.parse(read(join(examples, "expected", `${name}.fdnormal.json`))), name);
  }
  // The page, the wrapper and the engine: no .wasm, nothing else.
  assert.deepEqual([...new Set(requested)].sort(),
                   ["/node_modules/fdkeys/engine.mjs", "/node_modules/fdkeys/index.js", "/package.json"]);
});
