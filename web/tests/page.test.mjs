// page.test.mjs - The page in headless Chromium, driven as a user would:
// typing, choosing, clicking and keys only; answers compared with
// fdnormal's own files.
//
// Needs the built site (web/build.sh) in FDKEYS_WEB_SITE, default
// build/web/site, and Chromium: CHROMIUM, else chromium on PATH.

import {test, before, after} from "node:test";
import assert from "node:assert/strict";
import {readFileSync, readdirSync, mkdirSync, existsSync} from "node:fs";
import {join, dirname, resolve, basename} from "node:path";
import {fileURLToPath, pathToFileURL} from "node:url";
import {execFileSync} from "node:child_process";
import {chromium} from "playwright-core";
import {serve} from "./serve.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const site = resolve(process.env.FDKEYS_WEB_SITE ?? join(root, "build/web/site"));
const artifacts = join(root, "build/web");
const examplesDirectory = join(root, "examples");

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

let browser;
let server;

before(async () => {
  server = await serve(site);
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    // The machine may have no network: nothing in the background may wait for it.
    args: ["--disable-background-networking", "--disable-component-update",
           "--disable-sync", "--no-first-run", "--disable-quic"],
  });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

/// A fresh page at the site (with an optional fragment), its first answer
/// already there. Page errors fail the test that opened it.
async function openPage(t, {fragment = "", url, ...contextOptions} = {}) {
  const context = await browser.newContext({viewport: {width: 1280, height: 900}, ...contextOptions});
  t.after(() => context.close());
  const target = url ?? `${server.url}${fragment}`;
  if (!url) {
    await context.grantPermissions(["clipboard-read", "clipboard-write"], {origin: server.url});
  }
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  t.after(() => assert.deepEqual(errors, [], "errors in the page"));
  await page.goto(target);
  await answered(page);
  return page;
}

async function answered(page, timeout = 30000) {
  await page.waitForFunction(
      () => ["done", "error"].includes(document.body.dataset.state), null, {timeout});
  return page.evaluate(() => document.body.dataset.state);
}

async function enter(page, text) {
  await page.fill("#input", text);
  return answered(page);
}

// Polled every frame: the search must still be running when Stop is pressed.
const searching = (page) => page.waitForFunction(
    () => /^Searching for keys: [\d,]+ found so far/.test(document.getElementById("status").textContent),
    null, {timeout: 30000});

const listed = (page, selector) => page.locator(`${selector} > li`).allTextContents();

test("typing a schema shows its keys, prime attributes and normal form", async (t) => {
  const page = await openPage(t);
  await page.fill("#input", "");
  await page.locator("#input").pressSequentially("{A} -> {B}\n{B} -> {C}\n.");
  assert.equal(await answered(page), "done");
  assert.deepEqual(await listed(page, "#keys-out"), ["{A}"]);
  assert.equal(await page.textContent("#prime-out"), "{A}");
  assert.equal(await page.textContent("#nonprime-out"), "{B,C}");
  // C depends on the key only through the non-key B.
  assert.equal(await page.textContent("#normal-form-out"), "2NF");
  // Every form above 2NF is named with its violations: 3NF, then BCNF.
  assert.deepEqual(await page.locator("#violations-out h4").allTextContents(),
                   ["Violations of 3NF", "Violations of BCNF"]);
  assert.deepEqual(await listed(page, "#violations-out li.form-violations ul"), [
    "{B} -> {C}: {B} is not a superkey ({B}+ = {B,C}), and C is non-prime",
    "{B} -> {C}: {B} is not a superkey: {B}+ = {B,C}"]);
  assert.equal(await page.textContent("#dependencies-out mark"), "{B} -> {C}");
  // The graph marks the prime attribute and the breaking dependency.
  assert.deepEqual(await page.locator("#graph-out g.attribute.prime").evaluateAll(
      (nodes) => nodes.map((n) => n.dataset.name)), ["A"]);
  assert.equal(await page.locator("#graph-out g.dependency.violating").count(), 1);
  assert.equal(await page.locator("#graph-out g.dependency:not(.violating)").count(), 1);
});

test("every shipped example gives exactly fdnormal's JSON", async (t) => {
  const page = await openPage(t);
  const names = readdirSync(examplesDirectory).filter((n) => n.endsWith(".fd")).map((n) => basename(n, ".fd"));
  assert.ok(names.length >= 6);
  for (const name of names) {
    await page.selectOption("#example", name);
    assert.equal(await answered(page), "done", name);
    assert.equal(await page.inputValue("#input"),
                 readFileSync(join(examplesDirectory, `${name}.fd`), "utf8"), name);
    await page.click("#editor [data-copy=json]");
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    const expected = readFileSync(join(examplesDirectory, "expected", `${name}.fdnormal.json`), "utf8");
    assert.equal(copied, expected, name);
  }
});

test("a separator before '}' is warned about at its line and column", async (t) => {
  const page = await openPage(t);
  // Columns count bytes; the second case has two-byte letters before the comma.
  const cases = [
    {input: "Trailing comma.\n{A, B,} -> {C} -> {D}\n.", place: "line 2, column 6",
     dependencies: ["{A,B,C} -> {D}"]},
    {input: "{Größe, B,} -> {C} -> {D}\n.", place: "line 1, column 12",
     dependencies: ["{B,C,Gr,e} -> {D}"]},
  ];
  for (const {input, place, dependencies} of cases) {
    assert.equal(await enter(page, input), "done");
    // Größe is split too, and says so first.
    const warnings = (await listed(page, "#warnings")).filter((w) => !w.includes("Größe"));
    assert.equal(warnings.length, 1, input);
    assert.ok(warnings[0].startsWith(`${place}: ',' just before '}'`), warnings[0]);
    // The '}' is skipped, so C joins the left side; the warning changes nothing.
    assert.deepEqual(await listed(page, "#dependencies-out"), dependencies);
    // The place is a button that puts the cursor on the comma.
    await page.click(`#warnings button >> text=${place}`);
    assert.deepEqual(await page.evaluate(() => {
      const e = document.getElementById("input");
      return [document.activeElement === e, e.value.slice(e.selectionStart, e.selectionEnd),
              e.value.slice(0, e.selectionStart).split("\n").length];
    }), [true, ",", Number(place.match(/line (\d+)/)[1])], input);
  }
});

test("input without the closing '.' gives no answer that looks complete", async (t) => {
  const page = await openPage(t);
  assert.ok((await listed(page, "#keys-out")).length > 0);
  assert.equal(await enter(page, "{A} -> {B}\n{B} -> {C}"), "error");
  assert.match(await page.textContent("#error"), /input ended before the terminating '\.'/);
  assert.equal(await page.isVisible("#error"), true);
  assert.match(await page.textContent("#advice"), /^End the dependencies with a full stop/);
  // The last answer stays, dimmed and said to be of the last input that read.
  assert.equal(await page.isVisible("#form-section"), true);
  assert.ok((await listed(page, "#keys-out")).length > 0);
  assert.match(await page.textContent("#results-note"), /of the last input that could be read/);
  assert.ok(await page.evaluate(() => document.getElementById("results").classList.contains("superseded")));
  // The message stands beside the input, where the fix is typed.
  assert.equal(await page.evaluate(() => document.getElementById("failure").closest("#editor") !== null), true);
  // The closing full stop brings the answer back.
  assert.equal(await enter(page, "{A} -> {B}\n{B} -> {C}\n."), "done");
  assert.equal(await page.isVisible("#error"), false);
  assert.equal(await page.isVisible("#results-note"), false);
  assert.deepEqual(await listed(page, "#keys-out"), ["{A}"]);
  // A first answer that never came shows no empty badge, but keeps the fields.
  const fresh = await openPage(t, {fragment: `#${new URLSearchParams({fd: "{A} -> {B}"})}`});
  assert.equal(await fresh.isVisible("#normal-form-out"), false);
  assert.equal(await fresh.isVisible("#closure-in"), true);
});

test("a textbook's notation is read as its braces form, and the page says how", async (t) => {
  const page = await openPage(t);
  await page.fill("#input", "");
  await page.locator("#input").pressSequentially("AB -> C, C -> A.");
  assert.equal(await answered(page), "done");
  assert.equal(await page.textContent("#reading"),
               "Read as single-letter attributes: AB is {A,B}.");
  assert.deepEqual(await listed(page, "#dependencies-out"), ["{A,B} -> {C}", "{C} -> {A} (breaks BCNF)"]);
  assert.deepEqual(await listed(page, "#keys-out"), ["{A,B}", "{B,C}"]);
  assert.equal(await page.textContent("#normal-form-out"), "3NF");
  const report = JSON.parse(await page.textContent("#json-out"));
  assert.equal(report.notation, "letters");
  // The same report as the braces form, bar the notation.
  const text = await page.textContent("#text-out");
  assert.equal(await enter(page, "{A,B} -> {C}\n{C} -> {A}\n."), "done");
  assert.equal(await page.textContent("#text-out"), text);
  assert.equal(await page.textContent("#reading"), "");

  // Names as designers write them, shown as typed, quoted where a name is
  // not one word.
  assert.equal(await enter(page, "emp_no, \"proj no\" -> hours\nemp_no -> emp_name"), "done");
  assert.equal(await page.textContent("#renamed"), "");
  assert.deepEqual(await listed(page, "#keys-out"), ["{emp_no,\"proj no\"}"]);
  // Chosen by hand, letters refuse lowercase with the place and what to do.
  await page.selectOption("#notation-choice", "letters");
  assert.equal(await answered(page), "error");
  assert.match(await page.textContent("#error"), /^Line 1, column 1: lowercase 'e'/);
  assert.match(await page.textContent("#advice"), /choose the notation under Options/);
  // The answer to the input as it read stays, marked as such.
  assert.deepEqual(await listed(page, "#keys-out"), ["{emp_no,\"proj no\"}"]);
  assert.match(await page.textContent("#results-note"), /last input that could be read/);
  await page.selectOption("#notation-choice", "auto");
  assert.equal(await answered(page), "done");
  assert.equal(await page.isVisible("#results-note"), false);
});

// 16 pairs {Ai} -> {Bi}, {Bi} -> {Ai}: 65,536 keys.
const pairs = (n) => Array.from({length: n}, (_, i) => `{A${i + 1}} -> {B${i + 1}}\n{B${i + 1}} -> {A${i + 1}}\n`).join("") + ".\n";

test("a long key search shows progress, and Stop ends it with the page still working", async (t) => {
  const page = await openPage(t);
  await page.fill("#input", pairs(16));
  await searching(page);
  assert.equal(await page.isVisible("#stop"), true);
  // The page answers while the worker searches.
  assert.equal(await page.evaluate(() => 6 * 7), 42);
  await page.click("#stop");
  assert.equal(await page.evaluate(() => document.body.dataset.state), "stopped");
  assert.match(await page.textContent("#status"), /^Stopped after [\d,]+ keys/);
  assert.equal(await page.isVisible("#stop"), false);
  // The earlier answer stays, dimmed and labelled as not this input's.
  assert.ok((await listed(page, "#keys-out")).length > 0);
  assert.match(await page.textContent("#results-note"), /^Stopped: these results are of an earlier input/);
  // A new worker answers the next question.
  assert.equal(await enter(page, "{A} -> {B}\n."), "done");
  assert.deepEqual(await listed(page, "#keys-out"), ["{A}"]);
});

test("a key limit gives the first keys and says what is not known", async (t) => {
  const page = await openPage(t);
  await page.fill("#max-keys", "10");
  assert.equal(await enter(page, pairs(16)), "done");
  const keys = await listed(page, "#keys-out");
  assert.equal(keys.length, 10);
  assert.match(await page.textContent("#keys-note"), /^The first 10 keys/);
  assert.equal(await page.textContent("#prime-out"), "not known");
  assert.equal(await page.textContent("#normal-form-out"), "not known");
  const report = JSON.parse(await page.textContent("#json-out"));
  assert.equal(report.keys_complete, false);
  assert.deepEqual(keys, report.keys.map((k) => `{${k.join(",")}}`));
});

test("the SQL section writes the script for the chosen database", async (t) => {
  const golden = (name) => readFileSync(join(root, "tests/sql/cases", `${name}.out`), "utf8");
  const page = await openPage(t);
  await page.selectOption("#example", "orders");
  assert.equal(await answered(page), "done");
  // Closed, the section asks for nothing: the JSON stays fdnormal --json's.
  assert.equal(await page.textContent("#sql-out"), "");
  await page.click("#sql-details summary");
  await page.waitForFunction(() => document.getElementById("sql-out").textContent !== "");
  assert.equal(await answered(page), "done");
  assert.equal(await page.textContent("#sql-out"), golden("orders_3nf_sqlite"));
  await page.selectOption("#sql-dialect", "postgresql");
  assert.equal(await answered(page), "done");
  assert.equal(await page.textContent("#sql-out"), golden("orders_3nf_postgresql"));
  await page.click("#sql-section [data-copy=sql]");
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), golden("orders_3nf_postgresql"));
  assert.equal(JSON.parse(await page.textContent("#json-out")).sql, golden("orders_3nf_postgresql"));

  await page.selectOption("#sql-decomposition", "bcnf");
  assert.equal(await answered(page), "done");
  assert.match(await page.textContent("#sql-out"), /^-- The BCNF decomposition of the relation as PostgreSQL tables/);
  // A link keeps the choice.
  const shared = await openPage(t, {fragment: await page.getAttribute("#share", "href")});
  await shared.waitForFunction(() => document.getElementById("sql-out").textContent !== "");
  assert.equal(await answered(shared), "done");
  assert.equal(await shared.inputValue("#sql-dialect"), "postgresql");
  assert.equal(await shared.inputValue("#sql-decomposition"), "bcnf");
  assert.equal(await shared.textContent("#sql-out"), await page.textContent("#sql-out"));

  // Without every key there is no 3NF script, and the section says why.
  await page.selectOption("#sql-decomposition", "3nf");
  await page.fill("#max-keys", "1");
  assert.equal(await answered(page), "done");
  assert.equal(await page.textContent("#sql-out"), "");
  assert.match(await page.textContent("#sql-note"), /needs every candidate key/);
});

test("the closure calculator and the decomposition checker answer", async (t) => {
  const page = await openPage(t);
  await page.selectOption("#example", "address");
  await answered(page);
  await page.fill("#closure-in", "{Postcode}");
  await answered(page);
  assert.equal(await page.textContent("#closure-out"), "{Postcode}+ = {City,Postcode}");
  // The textbook split: lossless through Postcode -> City, but the street's
  // postcode is no longer enforced by one part.
  await page.fill("#check-in", "{Postcode, City} {Postcode, Street}");
  await answered(page);
  const check = await page.textContent("#check-out");
  assert.match(check, /\{City,Postcode\}: key \{Postcode\}; BCNF/);
  assert.match(check, /\{Postcode,Street\}: key \{Postcode,Street\}; BCNF/);
  assert.match(check, /Lossless\./);
  assert.match(check, /Not preserved: \{City,Street\} -> \{Postcode\}\./);
  // A part naming no attribute of the relation is refused beside it, the rest answered.
  await page.fill("#check-in", "{Postcode, Town} {Street}");
  assert.equal(await answered(page), "done");
  assert.match(await page.textContent("#check-error"), /--check: Town is not an attribute/);
  assert.equal(await page.textContent("#closure-out"), "{Postcode}+ = {City,Postcode}");
});

test("a derivation, an equivalence and a projection answer as fdnormal does", async (t) => {
  const page = await openPage(t);
  const textbook = readFileSync(join(root, "tests/fdnormal/cases/course_textbook.in"), "utf8");
  assert.equal(await enter(page, textbook), "done");
  await page.fill("#implies-in", "{A} -> {H}; {B} -> {C}");
  await answered(page);
  const implied = await page.locator("#implies-out > div").allInnerTexts();
  assert.equal(implied.length, 2);
  assert.match(implied[0], /^\{A\} -> \{H\}: follows; \{A\}\+ = \{A,B,C,H\}/);
  // Numbered by the list alone, in the sets' font.
  assert.deepEqual(await listed(page, "#implies-out ol.proof"), [
    "{A} -> {B} (given)", "{B} -> {H} (given)", "{A} -> {H} (transitivity of 1 and 2)"]);
  assert.deepEqual(await page.evaluate(() => [document.querySelector("#implies-out ol.proof li"),
                                                document.querySelector("#keys-out li")]
      .map((e) => getComputedStyle(e).fontFamily)).then(([proof, sets]) => proof === sets), true);
  assert.match(implied[1], /\{B\} -> \{C\}: does not follow; \{B\}\+ = \{B,H\}/);

  await page.fill("#second-in", readFileSync(join(root, "tests/fdnormal/cases/textbook_other.fd"), "utf8"));
  await answered(page);
  const equivalence = await page.textContent("#equivalence-out");
  assert.match(equivalence, /Not equivalent\./);
  assert.match(equivalence, /Not implied by the second set\{B\} -> \{H\}\{C,G\} -> \{H\}/);

  await page.fill("#project-in", "{A, B, H}");
  await answered(page);
  assert.equal(await page.textContent("#projection-out p"), "{A,B,H}: key {A}; 2NF");
  assert.deepEqual(await listed(page, "#projection-out ul"), ["{A} -> {B}", "{B} -> {H}"]);
  // A second set that ends early is refused beside it, naming it.
  await page.fill("#second-in", "{A} -> {B}");
  assert.equal(await answered(page), "done");
  assert.match(await page.textContent("#equivalent-error"), /^second set:1:11: input ended before/);
  assert.equal(await page.textContent("#projection-out p"), "{A,B,H}: key {A}; 2NF");
});

test("explain shows the steps of each section", async (t) => {
  const page = await openPage(t);
  await page.check("#explain");
  assert.equal(await answered(page), "done");
  assert.equal(await page.isVisible("#explain-section"), true);
  const headings = await page.locator("#explain-out h4").allTextContents();
  assert.deepEqual(headings.slice(0, 2), ["Candidate keys", "Minimal cover"]);
  assert.ok((await page.locator("#explain-out li").count()) > headings.length);
  await page.uncheck("#explain");
  await answered(page);
  assert.equal(await page.isVisible("#explain-section"), false);
});

test("New exercise gives fdexercise's exercise with its answer hidden; Show the answer explains it", async (t) => {
  const page = await openPage(t);
  await page.selectOption("#exercise-form", "2NF");
  await page.fill("#exercise-attributes", "5");
  await page.fill("#exercise-dependencies", "4");
  await page.fill("#exercise-seed", "7");
  await page.click("#new-exercise");
  await page.waitForFunction(() => document.getElementById("input").value.startsWith("Exercise 1 (seed 7)"));
  assert.equal(await answered(page), "done");
  assert.equal(await page.inputValue("#input"),
               readFileSync(join(root, "tests/fdexercise/cases/seed7-2nf.out"), "utf8"));
  assert.equal(await page.isVisible("#normal-form-out"), false, "the answer is hidden");
  assert.match(await page.textContent("#exercise-status"), /^Exercise 1: the answer is hidden/);

  await page.click("#show-answer");
  assert.equal(await answered(page), "done");
  assert.equal(await page.textContent("#normal-form-out"), "2NF");
  assert.deepEqual(await listed(page, "#keys-out"), ["{A}"]);
  assert.ok(await page.isChecked("#explain"));
  assert.ok(await page.isVisible("#explain-out li"));
  assert.ok(await page.isDisabled("#show-answer"));

  // Without a seed, a new one each time, named in the exercise.
  await page.fill("#exercise-seed", "");
  await page.click("#new-exercise");
  await page.waitForFunction(() => !document.getElementById("input").value.startsWith("Exercise 1 (seed 7)"));
  assert.match(await page.inputValue("#input"), /^Exercise 1 \(seed \d+\): normalise R\(A,B,C,D,E\)/);
  assert.equal(await answered(page), "done");
  // Typing shows the answer again; a refusal says why and leaves the input.
  await page.locator("#input").press("End");
  await page.locator("#input").pressSequentially(" ");
  assert.equal(await answered(page), "done");
  assert.ok(await page.isVisible("#normal-form-out"));
  const kept = await page.inputValue("#input");
  await page.fill("#exercise-attributes", "2");
  await page.fill("#exercise-dependencies", "2");
  await page.click("#new-exercise");
  await page.waitForFunction(() => document.getElementById("exercise-status").textContent.startsWith("no schema"));
  assert.equal(await page.textContent("#exercise-status"),
               "no schema has these properties: below BCNF needs at least 3 attributes (2 attributes asked)");
  assert.equal(await page.inputValue("#input"), kept);
});

test("a shared link restores the input and the options", async (t) => {
  const page = await openPage(t);
  const input = "Shared: a cycle.\n{A} -> {B}\n{B} -> {C}\n{C} -> {A}\n.\n";
  await page.fill("#closure-in", "{B}");
  await page.check("#explain");
  assert.equal(await enter(page, input), "done");
  const link = await page.getAttribute("#share", "href");
  assert.ok(link.startsWith("#"));

  const shared = await openPage(t, {fragment: link});
  assert.equal(await shared.inputValue("#input"), input);
  assert.equal(await shared.isChecked("#explain"), true);
  assert.equal(await shared.inputValue("#closure-in"), "{B}");
  assert.equal(await shared.inputValue("#example"), "");
  assert.deepEqual(await listed(shared, "#keys-out"), ["{A}", "{B}", "{C}"]);
  assert.equal(await shared.textContent("#closure-out"), "{B}+ = {A,B,C}");
  // A key picked in the list is marked in the graph.
  await shared.click("#keys-out button >> text={B}");
  assert.deepEqual(await shared.locator("#graph-out g.attribute.selected").evaluateAll(
      (nodes) => nodes.map((n) => n.dataset.name)), ["B"]);
  assert.deepEqual(await shared.locator("#keys-out button").evaluateAll(
      (buttons) => buttons.map((b) => b.getAttribute("aria-pressed"))), ["false", "true", "false"]);
});

test("everything can be reached and used with the keyboard alone", async (t) => {
  const page = await openPage(t);
  // Tab from the top until focus leaves the page: every stop shows where it is.
  const reached = [];
  for (let i = 0; i < 100; ++i) {
    await page.keyboard.press("Tab");
    const focused = await page.evaluate(() => {
      const e = document.activeElement;
      if (e === document.body) return null;
      return {id: e.id || e.dataset.copy || e.textContent.trim(),
              outline: getComputedStyle(e).outlineStyle};
    });
    if (!focused || focused.id === reached[0]) break;
    reached.push(focused.id);
    assert.notEqual(focused.outline, "none", `focus is visible on ${focused.id}`);
  }
  for (const id of ["example", "input", "relation", "max-keys", "explain", "share",
                    "closure-in", "check-in", "notation", "json",
                    "exercise-form", "exercise-seed", "new-exercise"]) {
    assert.ok(reached.includes(id), `Tab reaches ${id}`);
  }

  // Choose an example, then type and run a schema, keys only.
  await page.reload();
  await answered(page);
  await page.keyboard.press("Tab");  // the skip link
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "example");
  await page.keyboard.press("ArrowDown");
  assert.equal(await answered(page), "done");
  const chosen = await page.inputValue("#example");
  assert.equal(await page.inputValue("#input"), readFileSync(join(examplesDirectory, `${chosen}.fd`), "utf8"));
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "input");
  await page.keyboard.press("Control+A");
  await page.keyboard.type("{A, B} -> {C}\n{C} -> {B}\n.");
  await page.keyboard.press("Control+Enter");
  assert.equal(await answered(page), "done");
  // The known trap: C -> B keeps 3NF, since B is prime (keys {A,B}, {A,C}).
  assert.deepEqual(await listed(page, "#keys-out"), ["{A,B}", "{A,C}"]);
  assert.equal(await page.textContent("#normal-form-out"), "3NF");
  // Escape stops a search.
  await page.keyboard.press("Control+A");
  await page.keyboard.type(pairs(16));
  await searching(page);
  await page.keyboard.press("Escape");
  assert.equal(await page.evaluate(() => document.body.dataset.state), "stopped");
});

/// WCAG's contrast ratio of the text colour and the nearest background.
function contrasts(page, selectors) {
  return page.evaluate((list) => {
    const luminance = (colour) => {
      const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map(Number).map((c) => {
        const s = c / 255;
        return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const background = (e) => {
      for (; e; e = e.parentElement) {
        const colour = getComputedStyle(e).backgroundColor;
        if (!/rgba\(.*, 0\)|transparent/.test(colour)) return colour;
      }
      return "rgb(255, 255, 255)";
    };
    return list.map((selector) => {
      const e = document.querySelector(selector);
      const [a, b] = [luminance(getComputedStyle(e).color), luminance(background(e))];
      return Math.round(((Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)) * 10) / 10;
    });
  }, selectors);
}

const readable = ["body", "#input", "#status", "#keys-note", "#dependencies-out li", "#violations-out code",
                  "#normal-form-out", "#keys-out button"];

test("legible in the light and the dark colour scheme", async (t) => {
  for (const colorScheme of ["light", "dark"]) {
    const page = await openPage(t, {colorScheme});
    await page.selectOption("#example", "university");
    await answered(page);
    const ratios = await contrasts(page, readable);
    ratios.forEach((ratio, i) => assert.ok(ratio >= 4.5, `${colorScheme}: ${readable[i]} contrast ${ratio}`));
    const dark = await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
    assert.equal(dark === "rgb(255, 255, 255)", colorScheme === "light", dark);
    if (colorScheme === "light") {
      mkdirSync(artifacts, {recursive: true});
      await page.screenshot({path: join(artifacts, "screenshot.png"), fullPage: true});
    }
  }
});

test("readable at 400 % zoom: one column, nothing wider than the window", async (t) => {
  // 1280 x 1024 at 400 %: 320 x 256 CSS pixels.
  const page = await openPage(t, {viewport: {width: 320, height: 256}});
  await page.selectOption("#example", "university");
  await answered(page);
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
  const boxes = await page.evaluate(() => ["#editor", "#results", "#input", "#graph-out"].map((s) => {
    const box = document.querySelector(s).getBoundingClientRect();
    return {s, left: box.left, right: box.right, top: box.top, bottom: box.bottom};
  }));
  for (const box of boxes) assert.ok(box.left >= 0 && box.right <= 320, JSON.stringify(box));
  assert.ok(boxes[1].top >= boxes[0].bottom, "the results come below the editor");
});

test("standalone.html works from file:// without fetching anything", async (t) => {
  const file = join(site, "standalone.html");
  assert.ok(existsSync(file));
  const context = await browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  const fetched = [];
  page.on("request", (request) => fetched.push(request.url()));
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(pathToFileURL(file).href);
  assert.equal(await answered(page), "done");
  assert.deepEqual(errors, []);
  assert.deepEqual(await listed(page, "#keys-out"), ["{EmpNo,ProjNo}"]);
  assert.equal(await page.locator("#graph-out svg g.attribute").count(), 8);
  // A stopped search restarts the worker from the same blob and embedded module.
  await page.fill("#input", pairs(16));
  await searching(page);
  await page.click("#stop");
  assert.equal(await enter(page, "{A} -> {B}\n."), "done");
  assert.deepEqual(await listed(page, "#keys-out"), ["{A}"]);
  assert.deepEqual(errors, []);
  assert.deepEqual(fetched.filter((url) => !/^(file|data|blob):/.test(url)), []);
  assert.deepEqual(fetched.filter((url) => url.startsWith("file:")), [pathToFileURL(file).href]);
});

test("a refused side field keeps the results, the focus and a working link", async (t) => {
  const page = await openPage(t);
  await page.selectOption("#example", "address");
  assert.equal(await answered(page), "done");
  const keys = await listed(page, "#keys-out");
  const cases = [
    ["#closure-in", "{Postcode", "#closure-error", /^--closure: expected ',' or '\}'/],
    ["#check-in", "{Postcode} {Town}", "#check-error", /^--check: Town is not an attribute/],
    ["#implies-in", "{Postcode}", "#implies-error", /^--implies: needs a dependency with an arrow/],
    ["#project-in", "{Town}", "#project-error", /^--project: Town is not an attribute/],
    ["#relation", "{City}", "#relation-error", /which is not in --relation$/],
    ["#second-in", "{City} -> {Street}", "#equivalent-error", /^second set:1:19: input ended before/],
  ];
  for (const [field, value, errorPlace, message] of cases) {
    await page.fill(field, "");
    await page.locator(field).pressSequentially(value);
    assert.equal(await answered(page), "done", field);
    assert.match(await page.textContent(errorPlace), message, field);
    assert.equal(await page.getAttribute(field, "aria-invalid"), "true", field);
    assert.equal(await page.evaluate(() => `#${document.activeElement.id}`), field);
    assert.deepEqual(await listed(page, "#keys-out"), keys, field);
    assert.equal(await page.isVisible("#results-note"), false, field);
    // The link leaves the refused value out, so it opens on a working page.
    const link = new URLSearchParams((await page.getAttribute("#share", "href")).slice(1));
    assert.ok(![...link.values()].includes(value), `${field} in the link`);
    await page.fill(field, "");
    assert.equal(await answered(page), "done");
    assert.equal(await page.isVisible(errorPlace), false, field);
  }
  // A link from elsewhere with a refused value opens on the answer all the same.
  const linked = await openPage(t, {fragment: `#${new URLSearchParams({fd: "{A} -> {B}.", closure: "{A"})}`});
  assert.equal(await linked.evaluate(() => document.body.dataset.state), "done");
  assert.deepEqual(await listed(linked, "#keys-out"), ["{A}"]);
  assert.match(await linked.textContent("#closure-error"), /^--closure: /);
});

test("every side field reads the input's notation", async (t) => {
  const page = await openPage(t);
  const fields = [["#relation", "ABCDE"], ["#closure-in", "AB"], ["#check-in", "ABC CDE"],
                  ["#implies-in", "AB -> D; D -> A"], ["#project-in", "ACD"],
                  ["#second-in", "A -> BC\nB -> C\nC -> D\n"]];
  for (const [field, value] of fields) await page.fill(field, value);
  assert.equal(await enter(page, "A -> B\nB -> C\nC -> D\n"), "done");
  for (const place of ["#relation-error", "#closure-error", "#check-error", "#implies-error",
                       "#project-error", "#equivalent-error"]) {
    assert.equal(await page.isVisible(place), false, place);
  }
  assert.deepEqual(await listed(page, "#keys-out"), ["{A,E}"]);
  assert.equal(await page.textContent("#closure-out"), "{A,B}+ = {A,B,C,D}");
  assert.match(await page.textContent("#check-out"), /\{C,D,E\}: key \{C,E\}; 1NF.*Not lossless/);
  const implied = await page.locator("#implies-out > div > p").allTextContents();
  assert.deepEqual(implied, ["{A,B} -> {D}: follows; {A,B}+ = {A,B,C,D}",
                             "{D} -> {A}: does not follow; {D}+ = {D}"]);
  assert.equal(await page.textContent("#projection-out p"), "{A,C,D}: key {A}; 2NF");
  assert.match(await page.textContent("#equivalence-out"), /^Equivalent\./);
  // Names: the words as the input writes them, renamed alike.
  await page.fill("#relation", "");
  await page.fill("#check-in", "emp_no, name, dept_no; dept_no, dept_name");
  await page.fill("#closure-in", "dept_no");
  await page.fill("#implies-in", "emp_no -> dept_name");
  await page.fill("#project-in", "emp_no dept_name");
  await page.fill("#second-in", "emp_no -> name\nemp_no -> dept_no\ndept_no -> dept_name\n");
  assert.equal(await enter(page, "emp_no -> name, dept_no\ndept_no -> dept_name\n"), "done");
  assert.equal(await page.textContent("#closure-out"), "{dept_no}+ = {dept_name,dept_no}");
  assert.match(await page.textContent("#check-out"), /Lossless\./);
  assert.match(await page.textContent("#implies-out p"), /^\{emp_no\} -> \{dept_name\}: follows/);
  assert.equal(await page.textContent("#projection-out p"), "{dept_name,emp_no}: key {emp_no}; BCNF");
  assert.match(await page.textContent("#equivalence-out"), /^Equivalent\./);
  // A name the names notation quotes is quoted in a field too; a second set
  // of other names keeps them as written.
  await page.fill("#closure-in", "\"order no\"");
  assert.equal(await enter(page, "\"order no\", line -> product\nproduct -> price\n"), "done");
  assert.equal(await page.textContent("#closure-out"), "{\"order no\"}+ = {\"order no\"}");
  assert.match(await page.textContent("#equivalence-out"), /Not implied by the first set\{dept_no\} -> \{dept_name\}/);
});

test("text after the final '.' is warned about at its place", async (t) => {
  const page = await openPage(t);
  assert.equal(await enter(page, "{emp} -> {name, dept}. {dept} -> {dname}."), "done");
  assert.deepEqual(await listed(page, "#warnings"), ["line 1, column 24: text after the final '.' is ignored"]);
  // What the reader read, and so the analysis: one dependency.
  assert.deepEqual(await listed(page, "#dependencies-out"), ["{emp} -> {dept,name}"]);
  await page.fill("#second-in", "{A} -> {B}.\n{B} -> {A}.");
  await answered(page);
  assert.match(await page.textContent("#equivalence-out"),
               /^Second set, line 2, column 1: text after the final '\.' is ignored/);
});

const staff = "emp_no,emp_name,dept_no,dept_name\n1,Ann,10,Sales\n2,Bob,10,Sales\n" +
    "3,Cid,20,Ops\n4,Ann,30,Ops\n5,Eve,30,Ops\n";

async function tableFound(page) {
  await page.waitForFunction(() => /minimal dependencies/.test(document.getElementById("table-status").textContent) &&
      document.body.dataset.state === "done", null, {timeout: 30000});
}

test("a CSV table pasted, dropped or picked ends in its keys, forms and SQL", async (t) => {
  const page = await openPage(t);
  await page.evaluate((text) => navigator.clipboard.writeText(text), staff);
  await page.focus("#csv-in");
  await page.keyboard.press("Control+V");
  await tableFound(page);
  assert.equal(await page.textContent("#table-status"),
               "pasted table: 5 rows, 4 columns; 7 minimal dependencies and 3 keys. " +
               "The analysis below is of these dependencies.");
  // The columns' names as the table writes them.
  assert.deepEqual(await listed(page, "#table-keys"),
                   ["{dept_name, emp_name}", "{dept_no, emp_name}", "{emp_no}"]);
  assert.ok((await listed(page, "#table-dependencies")).includes("{dept_no} -> {dept_name}"));
  // fddiscover's own text goes into the input, in the names notation.
  assert.equal(await page.inputValue("#input"),
               "# Minimal dependencies of pasted table (5 rows, 4 columns; NULL equals NULL)\n" +
               "# columns: emp_no, emp_name, dept_no, dept_name\n" +
               "dept_name, emp_name -> dept_no, emp_no\ndept_no -> dept_name\n" +
               "dept_no, emp_name -> emp_no\nemp_no -> dept_name, dept_no, emp_name\n.\n");
  assert.equal(await page.inputValue("#notation-choice"), "names");
  assert.equal(await page.textContent("#normal-form-out"), "3NF");
  assert.deepEqual(await listed(page, "#keys-out"), ["{dept_name,emp_name}", "{dept_no,emp_name}", "{emp_no}"]);
  // The SQL for the columns as the table writes them, typed by their values.
  assert.ok(await page.isVisible("#sql-out"));
  const sql = await page.textContent("#sql-out");
  assert.match(sql, /^-- The 3NF synthesis of the relation as SQLite tables/);
  assert.match(sql, /"dept_no" BIGINT NOT NULL/);
  assert.match(sql, /"dept_name" TEXT/);
  assert.doesNotMatch(sql, /DeptNo/);

  // Dropped as a file: its name says whose dependencies they are.
  const dropped = await page.evaluateHandle((text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], "staff.csv", {type: "text/csv"}));
    return data;
  }, staff.replace("5,Eve,30,Ops\n", ""));
  await page.dispatchEvent("#csv-in", "drop", {dataTransfer: dropped});
  await page.waitForFunction(() => document.getElementById("table-status").textContent.startsWith("staff.csv: 4 rows"));
  await tableFound(page);
  // Picked: quoted names that no word of the names notation holds.
  await page.setInputFiles("#csv-file", {name: "shop.csv", mimeType: "text/csv",
      buffer: readFileSync(join(root, "tests/fddiscover/cases/shop.csv"))});
  await page.waitForFunction(() => document.getElementById("table-status").textContent.startsWith("shop.csv: 9 rows"));
  await tableFound(page);
  assert.ok((await listed(page, "#table-keys")).includes("{Größe, order no}"));
  assert.equal(await page.inputValue("#input"),
               readFileSync(join(root, "tests/fddiscover/cases/text.out"), "utf8"));
  assert.ok((await listed(page, "#keys-out")).includes("{Größe,\"order no\"}"));

  // Beyond the stated limit: refused with one line, the input left alone.
  const input = await page.inputValue("#input");
  await page.fill("#csv-in", Array.from({length: 65}, (_, i) => `c${i}`).join(",") + "\n");
  await page.click("#discover");
  await page.waitForFunction(() => document.getElementById("table-status").textContent.startsWith("Not searched"));
  assert.equal(await page.textContent("#table-status"),
               "Not searched: the table has 65 columns; the page takes at most 100,000 rows of 64 columns " +
               "(fddiscover takes larger tables).");
  assert.equal(await page.inputValue("#input"), input);
  // Fields apart by ';' read with ',' as one column: the page says so.
  await page.fill("#csv-in", "a;b\n1;2\n");
  await page.click("#discover");
  await page.waitForFunction(() => /^pasted table: 1 row, 1 column/.test(document.getElementById("table-status").textContent));
  assert.match(await page.textContent("#table-status"),
               /The header reads as one column but holds a semicolon: if its fields are separated by it, choose it as the delimiter\.$/);
  // A malformed one says where.
  await page.fill("#csv-in", "a,b\n1,\"2\"x\n");
  await page.click("#discover");
  await page.waitForFunction(() => document.getElementById("table-status").textContent.startsWith("The table does not"));
  assert.equal(await page.textContent("#table-status"),
               "The table does not read: pasted table:2:6: malformed CSV: 'x' after the closing quote of a field");
});

test("an exercise is answered in every notation, its answer hidden until asked", async (t) => {
  const expected = {
    auto: readFileSync(join(root, "tests/fdexercise/cases/seed7-2nf.out"), "utf8"),
    letters: "A -> B\nA -> D\nBD -> CE\nD -> BE\n",
    names: "A -> B\nA -> D\nB, D -> C, E\nD -> B, E\n",
  };
  for (const notation of ["auto", "braces", "letters", "names"]) {
    const page = await openPage(t);
    await page.selectOption("#notation-choice", notation);
    await answered(page);
    await page.selectOption("#exercise-form", "2NF");
    await page.fill("#exercise-seed", "7");
    await page.click("#new-exercise");
    await page.waitForFunction(() => /answer is hidden/.test(document.getElementById("exercise-status").textContent));
    assert.equal(await answered(page), "done", notation);
    assert.equal(await page.inputValue("#input"), expected[notation] ?? expected.auto, notation);
    assert.equal(await page.isVisible("#normal-form-out"), false, notation);
    // Neither Copy nor the link gives the answer away.
    await page.evaluate(() => navigator.clipboard.writeText("before"));
    await page.click("#editor [data-copy=json]");
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "before", notation);
    assert.match(await page.textContent("#status"), /^The answer is hidden/);
    const link = await page.getAttribute("#share", "href");
    assert.equal(new URLSearchParams(link.slice(1)).get("answer"), "hidden");
    if (notation === "letters") {
      const shared = await openPage(t, {fragment: link});
      assert.equal(await shared.isVisible("#normal-form-out"), false, "a shared exercise");
      assert.equal(await shared.isVisible("#summary"), false);
    }
    await page.click("#show-answer");
    assert.equal(await answered(page), "done", notation);
    assert.equal(await page.textContent("#normal-form-out"), "2NF", notation);
    assert.deepEqual(await listed(page, "#keys-out"), ["{A}"], notation);
    await page.click("#editor [data-copy=json]");
    assert.match(await page.evaluate(() => navigator.clipboard.readText()), /"normal_form":"2NF"/, notation);
  }
});

test("a long run keeps its progress and Stop in view and dims the old results", async (t) => {
  const page = await openPage(t);
  await page.fill("#input", pairs(16));
  await searching(page);
  await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
  for (const selector of ["#status", "#stop"]) {
    const box = await page.locator(selector).boundingBox();
    const height = await page.evaluate(() => window.innerHeight);
    assert.ok(box && box.y >= 0 && box.y + box.height <= height, `${selector} in view: ${JSON.stringify(box)}`);
  }
  assert.equal(await page.textContent("#stop-key"), "or press Escape");
  assert.equal(await page.getAttribute("#stop", "aria-keyshortcuts"), "Escape");
  assert.match(await page.textContent("#results-note"), /^Updating: these results are of the previous input/);
  const opacity = await page.evaluate(() => getComputedStyle(document.getElementById("keys-out")).opacity);
  assert.ok(Number(opacity) < 1, `opacity ${opacity}`);
  await page.keyboard.press("Escape");
  assert.equal(await page.evaluate(() => document.body.dataset.state), "stopped");
});

test("on a phone the answer is announced by the input; Copy buttons say what they copy", async (t) => {
  const page = await openPage(t, {viewport: {width: 390, height: 844}});
  const link = page.locator("#summary-link");
  assert.equal(await link.textContent(), "1NF, 1 key: see the results");
  const box = await link.boundingBox();
  assert.ok(box.y + box.height <= 844, `the summary is on the first screen: ${box.y}`);
  const resultsTop = await page.evaluate(() => document.getElementById("results").getBoundingClientRect().top);
  assert.ok(resultsTop > 844, "the results are further down");
  await link.click();
  assert.ok(await page.evaluate(() => document.getElementById("results").getBoundingClientRect().top < 844));
  // Each section's Copy is named after it.
  for (const name of ["Copy Candidate keys", "Copy Minimal cover", "Copy Normal form", "Copy SQL",
                      "Copy Implication", "Copy Report"]) {
    assert.equal(await page.getByRole("button", {name, exact: true}).count(), 1, name);
  }
  assert.equal(await page.getByRole("button", {name: "Copy", exact: true}).count(), 0);
  // The legend explains each mark the graph draws, the arrowheads too.
  const legend = await page.locator("#graph-section .legend li").allTextContents();
  assert.ok(legend.some((item) => /junction/.test(item)), legend.join(" | "));
  assert.ok(await page.locator("#graph-section .legend svg path.arrow").count() >= 2);
  assert.equal(await page.locator("#graph-out path.edge:not([marker-end])").count(), 0);
});

test("a long table search shows its progress and stops like the key search", async (t) => {
  const page = await openPage(t);
  let seed = 7;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) % 10;
  const header = Array.from({length: 16}, (_, i) => `c${i}`).join(",");
  const rows = Array.from({length: 20000}, () => Array.from({length: 16}, next).join(","));
  // Set as a paste would (typing 700 kB into a textarea takes the driver long).
  await page.evaluate((text) => { document.getElementById("csv-in").value = text; },
                      `${header}\n${rows.join("\n")}\n`);
  await page.click("#discover");
  await page.waitForFunction(() => /^Searching the table \([a-z ]+\): [\d,]+ candidates checked so far/.test(
      document.getElementById("status").textContent), null, {timeout: 30000});
  assert.equal(await page.isVisible("#stop"), true);
  assert.ok(await page.evaluate(() => document.getElementById("results").classList.contains("superseded")));
  await page.click("#stop");
  assert.equal(await page.evaluate(() => document.body.dataset.state), "stopped");
  assert.equal(await page.textContent("#table-status"), "Stopped: the table's search did not finish.");
  // The input did not change, so its results are current again.
  assert.equal(await page.isVisible("#results-note"), false);
  // The worker that replaces it answers the next question.
  assert.equal(await enter(page, "{A} -> {B}\n."), "done");
  assert.deepEqual(await listed(page, "#keys-out"), ["{A}"]);
});
