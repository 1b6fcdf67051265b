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
  const violations = await listed(page, "#violations-out");
  assert.equal(violations.length, 1);
  assert.match(violations[0], /^3NF: \{B\} -> \{C\}: /);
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
  assert.equal(await page.isVisible("#form-section"), false);
  assert.deepEqual(await listed(page, "#keys-out"), []);
  assert.equal(await page.textContent("#normal-form-out"), "");
  assert.equal(await page.locator("#graph-out svg").count(), 0);
  // The closing full stop brings the answer back.
  assert.equal(await enter(page, "{A} -> {B}\n{B} -> {C}\n."), "done");
  assert.equal(await page.isVisible("#error"), false);
  assert.deepEqual(await listed(page, "#keys-out"), ["{A}"]);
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
  // No empty sections and no blank badge: they are not shown at all.
  assert.equal(await page.isVisible("#keys-section"), false);
  assert.equal(await page.isVisible("#normal-form-out"), false);
  await page.selectOption("#notation-choice", "auto");
  assert.equal(await answered(page), "done");
  assert.equal(await page.isVisible("#keys-section"), true);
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
  assert.deepEqual(await listed(page, "#keys-out"), []);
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
  // A part naming no attribute of the relation is refused, with the reason.
  await page.fill("#check-in", "{Postcode, Town} {Street}");
  assert.equal(await answered(page), "error");
  assert.match(await page.textContent("#error"), /--check: Town is not an attribute/);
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
  assert.deepEqual(await listed(page, "#implies-out ol.proof"), [
    "1. {A} -> {B} (given)", "2. {B} -> {H} (given)", "3. {A} -> {H} (transitivity of 1 and 2)"]);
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
  // A second set that ends early is refused, naming it.
  await page.fill("#second-in", "{A} -> {B}");
  assert.equal(await answered(page), "error");
  assert.match(await page.textContent("#error"), /^second set:1:11: input ended before/);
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
