// app.js - The page: reads the controls, sends each request to the worker,
// renders its answers. Nothing here analyses anything.

import {drawGraph, selectAttributes} from "./graph.js";
import {setText, dependencyText, sameSet, isSubset} from "./notation.js";
import {allViolations} from "./violations.js";

const $ = (id) => document.getElementById(id);
const controls = {
  input: $("input"),
  example: $("example"),
  relation: $("relation"),
  maxKeys: $("max-keys"),
  explain: $("explain"),
  closure: $("closure-in"),
  check: $("check-in"),
  notation: $("notation-choice"),
  sqlDetails: $("sql-details"),
  sqlDialect: $("sql-dialect"),
  sqlDecomposition: $("sql-decomposition"),
  implies: $("implies-in"),
  second: $("second-in"),
  project: $("project-in"),
};
const statusLine = $("status");
const stopButton = $("stop");
const stopGroup = $("stop-group");  // the button and "or press Escape"

// The fields beside the input, by the option a refusal names: an error in
// one is shown beside it, and the analysis runs again without it.
const sideFields = {
  relation: {control: controls.relation, drop: (r) => ({...r, relation: null})},
  closure: {control: controls.closure, drop: (r) => ({...r, closures: []})},
  check: {control: controls.check, drop: (r) => ({...r, check: null})},
  implies: {control: controls.implies, drop: (r) => ({...r, implications: []})},
  project: {control: controls.project, drop: (r) => ({...r, project: null})},
  equivalent: {control: controls.second, drop: (r) => ({...r, second: null})},
};

// Long lists (a schema can have 65,536 keys) are cut on screen; the copy
// buttons still give every item.
const shownItems = 500;
const typingPause = 300;  // ms of no typing before the analysis runs
const stopButtonDelay = 250;  // ms: quick answers never flash the button

const examples = JSON.parse($("examples")?.textContent || "[]");

// ---- The worker -------------------------------------------------------

let worker = null;
let runId = 0;
let busy = false;
let keysSoFar = 0;
let stopTimer = 0;
let wasmBytes = null;  // the one-file build carries the module as base64

function embeddedWasm() {
  const holder = $("wasm-base64");
  if (!holder) return null;
  if (!wasmBytes) {
    const text = atob(holder.textContent.trim());
    wasmBytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) wasmBytes[i] = text.charCodeAt(i);
  }
  return wasmBytes.buffer.slice(0);
}

let workerAddress = null;  // made once: every restart uses the same blob

function startWorker() {
  if (!workerAddress) {
    const source = $("worker-source");
    workerAddress = source
        ? URL.createObjectURL(new Blob([source.textContent], {type: "text/javascript"}))
        : "worker.js";
  }
  worker = new Worker(workerAddress);
  worker.onmessage = onWorkerMessage;
  worker.onerror = (event) => {
    event.preventDefault();
    finish();
    showFailure(`The analysis stopped unexpectedly${event.message ? `: ${event.message}` : ""}.`);
    setState("error");
    worker.terminate();
    startWorker();
  };
  const wasm = embeddedWasm();
  worker.postMessage({type: "init", wasm}, wasm ? [wasm] : []);
  // A new worker knows nothing of the one it replaces.
  if (pendingExercise) worker.postMessage(pendingExercise);
}

function onWorkerMessage(event) {
  const message = event.data;
  if (message.type === "failed") {
    finish();
    showFailure(`The analysis could not be loaded: ${message.error}`);
    setState("error");
    return;
  }
  if (message.type === "exercise") {
    onExercise(message);
    return;
  }
  if (message.id !== runId) return;  // an answer to an older request
  if (message.type === "progress") {
    keysSoFar = message.keys;
    showStop();
    statusLine.textContent = `Searching for keys: ${keysSoFar.toLocaleString("en")} found so far…`;
    setState("busy");
  } else if (message.type === "discover-progress") {
    showStop();
    statusLine.textContent = `Searching the table (${message.phase || "searching"}): ` +
        `${message.checked.toLocaleString("en")} candidates checked so far…`;
    setState("busy");
  } else if (message.type === "discovered") {
    finish();
    onDiscovered(message.outcome);
  } else if (message.type === "result") {
    const outcome = message.outcome;
    const field = sideFields[outcome.error_option];
    // A refused side field: said beside it, and the rest answered without it.
    const refused = outcome.status === "bad_request" ||
        (outcome.status === "incomplete_input" && outcome.error_option === "equivalent");
    if (refused && field && !(outcome.error_option in fieldErrors)) {
      fieldErrors[outcome.error_option] = outcome.error;
      currentRequest = field.drop(currentRequest);
      worker.postMessage({type: "analyse", id: runId, request: currentRequest});
      return;
    }
    finish();
    render(outcome);
  }
}

// Shown while a run takes long enough to be seen: Stop, and the old
// results dimmed as not yet this input's.
function showStop() {
  stopGroup.hidden = false;
  markSuperseded("Updating: these results are of the previous input until the new ones arrive.");
}

function finish() {
  busy = false;
  clearTimeout(stopTimer);
  stopGroup.hidden = true;
}

function request() {
  const maxKeys = Number.parseInt(controls.maxKeys.value, 10);
  const closure = controls.closure.value.trim();
  const check = controls.check.value.trim();
  const relation = controls.relation.value.trim();
  return {
    input: controls.input.value,
    relation: relation || null,
    closures: closure ? [closure] : [],
    check: check || null,
    explain: controls.explain.checked,
    max_keys: Number.isFinite(maxKeys) && maxKeys > 0 ? maxKeys : 0,
    text: true,
    notation: controls.notation.value,
    // Only while the SQL section is open, so the JSON is otherwise exactly
    // fdnormal --json's.
    sql: controls.sqlDetails.open
        ? {dialect: controls.sqlDialect.value, decomposition: controls.sqlDecomposition.value,
           // A table's columns keep the types their values have.
           ...(tableTypes?.text === controls.input.value ? {types: tableTypes.types} : {})}
        : null,
    ...courseRequest(),
  };
}

// The course questions: several dependencies to derive, separated by ";",
// a second set for equivalence, a set to project onto.
function courseRequest() {
  const implications = controls.implies.value.split(";").map((d) => d.trim()).filter(Boolean);
  const second = controls.second.value;
  const project = controls.project.value.trim();
  return {implications, second: second.trim() ? second : null, project: project || null};
}

function run() {
  clearTimeout(typingTimer);
  typingTimer = 0;
  // A request still running answers a question nobody asks any more.
  if (busy) {
    worker.terminate();
    startWorker();
  }
  busy = true;
  discovering = false;  // a table's search, if one ran, is given up
  keysSoFar = 0;
  runId += 1;
  fieldErrors = {};
  currentRequest = request();
  worker.postMessage({type: "analyse", id: runId, request: currentRequest});
  statusLine.textContent = "Analysing…";
  setState("busy");
  clearTimeout(stopTimer);
  stopTimer = setTimeout(() => { if (busy) showStop(); }, stopButtonDelay);
  saveToFragment();
}

function stop() {
  if (!busy) return;
  finish();
  worker.terminate();
  startWorker();
  runId += 1;
  if (discovering) {
    // The input is as it was, and so are its results.
    discovering = false;
    tableControls.status.textContent = "Stopped: the table's search did not finish.";
    statusLine.textContent = "Stopped the search of the table.";
    unmarkSuperseded();
  } else {
    statusLine.textContent =
        `Stopped after ${keysSoFar.toLocaleString("en")} keys. ` +
        "Set a key limit to see the analysis of the keys found first.";
    markSuperseded("Stopped: these results are of an earlier input, not of the one above.");
  }
  setState("stopped");
  controls.input.focus();
}

let fieldErrors = {};  // option -> message, of the current run
let currentRequest = null;

// Old results stay readable, dimmed, with a line that says whose they are.
function markSuperseded(note) {
  if (!report) return;
  $("results").classList.add("superseded");
  $("results-note").textContent = note;
  $("results-note").hidden = false;
}

function unmarkSuperseded() {
  $("results").classList.remove("superseded");
  $("results-note").hidden = true;
}

// ---- Typing, the fragment, the examples ----------------------------------

let typingTimer = 0;
function schedule() {
  setState("pending");
  clearTimeout(typingTimer);
  typingTimer = setTimeout(run, typingPause);
}

// The page's state, for anyone waiting on an answer: an answer that
// arrives while newer typing waits for its pause is not the last word.
function setState(state) {
  const waiting = typingTimer !== 0 && (state === "done" || state === "error");
  document.body.dataset.state = waiting ? "pending" : state;
}

// The fragment holds the input and every option that differs from its
// default, so a link restores the whole question.
function fragmentParameters() {
  const parameters = new URLSearchParams();
  parameters.set("fd", controls.input.value);
  const r = request();
  if (r.relation) parameters.set("relation", r.relation);
  if (r.max_keys) parameters.set("max-keys", String(r.max_keys));
  if (r.explain) parameters.set("explain", "1");
  if (r.closures.length) parameters.set("closure", r.closures[0]);
  if (r.check) parameters.set("check", r.check);
  if (r.notation !== "auto") parameters.set("notation", r.notation);
  if (r.sql) {
    parameters.set("sql", `${r.sql.dialect},${r.sql.decomposition}`);
  }
  if (r.implications.length) parameters.set("implies", controls.implies.value.trim());
  if (r.second) parameters.set("second", r.second);
  if (r.project) parameters.set("project", r.project);
  // A refused value is not handed on: the link opens on a working page.
  const names = {relation: "relation", closure: "closure", check: "check",
                 implies: "implies", project: "project", equivalent: "second"};
  for (const option of Object.keys(fieldErrors)) parameters.delete(names[option]);
  if (answerHidden) parameters.set("answer", "hidden");
  return parameters;
}

// Browsers refuse addresses of a few megabytes; a schema that large is
// shared as a file, not a link.
const longestFragment = 100000;

function saveToFragment() {
  const fragment = `#${fragmentParameters().toString()}`;
  const share = $("share");
  if (fragment.length > longestFragment) {
    if (location.hash) history.replaceState(null, "", location.pathname + location.search);
    share.removeAttribute("href");
    share.textContent = "Too long for a link: copy the notation instead";
    return;
  }
  if (location.hash !== fragment) history.replaceState(null, "", fragment);
  share.href = fragment;
  share.textContent = "Link to this input";
}

function loadFromFragment() {
  const parameters = new URLSearchParams(location.hash.slice(1));
  if (!parameters.has("fd")) return false;
  controls.input.value = parameters.get("fd");
  controls.relation.value = parameters.get("relation") ?? "";
  controls.maxKeys.value = parameters.get("max-keys") ?? "0";
  controls.explain.checked = parameters.get("explain") === "1";
  controls.closure.value = parameters.get("closure") ?? "";
  controls.check.value = parameters.get("check") ?? "";
  const notation = parameters.get("notation") ?? "auto";
  controls.notation.value =
      [...controls.notation.options].some((o) => o.value === notation) ? notation : "auto";
  const [dialect, decomposition] = (parameters.get("sql") ?? "").split(",");
  controls.sqlDetails.open = parameters.has("sql");
  controls.sqlDialect.value = dialect === "postgresql" ? "postgresql" : "sqlite";
  controls.sqlDecomposition.value = decomposition === "bcnf" ? "bcnf" : "3nf";
  controls.implies.value = parameters.get("implies") ?? "";
  controls.second.value = parameters.get("second") ?? "";
  controls.project.value = parameters.get("project") ?? "";
  matchExample();
  if (parameters.get("answer") === "hidden") {
    hideAnswer(true);
    exerciseControls.status.textContent = "An exercise: the answer is hidden until you ask for it.";
  }
  return true;
}

function fillExamples() {
  const own = document.createElement("option");
  own.value = "";
  own.textContent = "(your own input)";
  controls.example.append(own);
  for (const example of examples) {
    const option = document.createElement("option");
    option.value = example.name;
    option.textContent = example.name;
    controls.example.append(option);
  }
}

function matchExample() {
  const found = examples.find((e) => e.text === controls.input.value);
  controls.example.value = found ? found.name : "";
}

// ---- Rendering ---------------------------------------------------------

let report = null;  // the parsed JSON of the last answer
let outcomeJson = "";
let outcomeText = "";
let outcomeSql = "";

function element(tag, text, className) {
  const node = document.createElement(tag);
  if (text !== undefined) node.textContent = text;
  if (className) node.className = className;
  return node;
}

function fillList(list, items, makeItem) {
  list.replaceChildren();
  for (const item of items.slice(0, shownItems)) list.append(makeItem(item));
  if (items.length > shownItems) {
    list.append(element("li",
        `… and ${(items.length - shownItems).toLocaleString("en")} more (Copy gives them all)`,
        "note"));
  }
}

// Megabytes of report in one element make the page sluggish; the copy
// buttons give the whole text.
const longestShown = 200000;
function shown(text) {
  return text.length <= longestShown ? text
      : `${text.slice(0, longestShown)}\n… (${text.length.toLocaleString("en")} characters: Copy gives them all)`;
}

function isViolating(dependency) {
  return (report?.violations ?? []).some((v) =>
      sameSet(v.lhs, dependency.lhs) && isSubset(v.rhs, dependency.rhs));
}

function dependencyItem(dependency) {
  const item = element("li");
  if (isViolating(dependency)) {
    const mark = element("mark", dependencyText(dependency));
    item.append(mark, ` (breaks ${report.violations[0].form})`);
  } else {
    item.textContent = dependencyText(dependency);
  }
  return item;
}

// What to do about each kind of failure, shown under its message.
const advice = {
  incomplete_input: "End the dependencies with a full stop after the last one, as in " +
      "{A} -> {B}. Or write them without braces, one a line: AB -> C (choose the " +
      "notation under Options).",
  notation_error: "Write one dependency a line, as A, B -> C or, in single letters, " +
      "AB -> C; or choose the notation under Options. How to write dependencies " +
      "explains each notation.",
  bad_request: "Correct the option named in the message.",
};

// The message, and its place as a button that puts the cursor there.
function showFailure(message, outcome) {
  $("error").replaceChildren();
  if (outcome?.error_line) {
    const place = element("button", `Line ${outcome.error_line}, column ${outcome.error_column}`);
    place.type = "button";
    place.title = "Go to this place in the input";
    place.addEventListener("click", () => goTo(outcome.error_line, outcome.error_column));
    $("error").append(place, `: ${message}`);
  } else {
    $("error").textContent = message;
  }
  $("advice").textContent = advice[outcome?.status] ?? "";
  $("failure").hidden = false;
  $("results").classList.toggle("empty", !report);
  markSuperseded("The input has an error: these results are of the last input that could be read.");
  renderSummary(true);
}

function hideFailure() {
  $("failure").hidden = true;
}

// Each refused side field's message beside it; the field stays as typed
// and keeps the focus, so the user can fix it where it is.
function renderFieldErrors() {
  for (const [option, field] of Object.entries(sideFields)) {
    const message = fieldErrors[option];
    const place = $(`${option}-error`);
    place.textContent = message ?? "";
    place.hidden = !message;
    if (message) field.control.setAttribute("aria-invalid", "true");
    else field.control.removeAttribute("aria-invalid");
  }
}

function renderReading(outcome) {
  $("reading").textContent = outcome.reading
      ? `${outcome.reading.charAt(0).toUpperCase()}${outcome.reading.slice(1)}.` : "";
  // The report writes the names as typed, so there is no mapping to show.
  $("renamed").textContent = "";
}

function renderWarnings(warnings) {
  const list = $("warnings");
  list.replaceChildren();
  for (const w of warnings) {
    const item = element("li");
    const place = element("button", `line ${w.line}, column ${w.column}`);
    place.type = "button";
    place.title = "Go to this place in the input";
    place.addEventListener("click", () => goTo(w.line, w.column));
    item.append(place, `: ${w.message}`);
    list.append(item);
  }
}

// Columns count bytes of UTF-8, the textarea counts UTF-16 units: walk the
// line a character at a time until the bytes add up.
function goTo(line, column) {
  const text = controls.input.value;
  const lines = text.split("\n");
  let offset = 0;
  for (let i = 0; i < line - 1 && i < lines.length; ++i) offset += lines[i].length + 1;
  const encoder = new TextEncoder();
  let bytes = 0;
  for (const character of lines[line - 1] ?? "") {
    if (bytes >= column - 1) break;
    bytes += encoder.encode(character).length;
    offset += character.length;
  }
  controls.input.focus();
  controls.input.setSelectionRange(offset, Math.min(offset + 1, text.length));
}

function render(outcome) {
  renderWarnings(outcome.warnings);
  renderReading(outcome);
  renderFieldErrors();
  hideFailure();
  if (outcome.status !== "ok") {
    // The last good results stay, marked as such.
    showFailure(outcome.error, outcome);
    statusLine.textContent = outcome.status === "incomplete_input"
        ? "No answer: the input is not complete (see the message under it)."
        : "No answer: see the message under the input.";
    saveToFragment();
    setState("error");
    return;
  }
  unmarkSuperseded();
  $("results").classList.remove("empty");
  saveToFragment();
  outcomeJson = outcome.json;
  outcomeText = outcome.text;
  report = JSON.parse(outcome.json);
  const r = report;

  $("relation-out").textContent = setText(r.relation);
  fillList($("dependencies-out"), r.dependencies, dependencyItem);

  fillList($("keys-out"), r.keys, (key) => {
    const item = element("li", undefined, "key-button");
    const button = element("button", setText(key));
    button.type = "button";
    button.title = "Show this key in the graph";
    button.setAttribute("aria-pressed", "false");
    button.addEventListener("click", () => {
      for (const other of $("keys-out").children) {
        other.classList.remove("selected");
        other.querySelector("button")?.setAttribute("aria-pressed", "false");
      }
      item.classList.add("selected");
      button.setAttribute("aria-pressed", "true");
      selectAttributes($("graph-out"), key);
    });
    item.append(button);
    return item;
  });
  $("keys-note").textContent = r.keys_complete
      ? `${r.keys.length.toLocaleString("en")} ${r.keys.length === 1 ? "key" : "keys"}`
      : `The first ${r.keys.length.toLocaleString("en")} keys: the search stopped at the limit, ` +
        "so what needs every key is not known.";
  $("prime-out").textContent = r.prime ? setText(r.prime) : "not known";
  $("nonprime-out").textContent = r.nonprime ? setText(r.nonprime) : "not known";

  $("normal-form-out").textContent = r.normal_form ?? "not known";
  renderViolations(r);

  fillList($("cover-out"), r.minimal_cover, dependencyItem);
  renderParts($("synthesis-out"), r.synthesis_3nf, true);
  const bcnf = r.decomposition_bcnf;
  renderParts($("bcnf-out"), bcnf?.relations, false);
  $("bcnf-note").textContent = !bcnf ? "" :
      (bcnf.lost.length
          ? `Not preserved: ${bcnf.lost.map(dependencyText).join(", ")}.`
          : "Every dependency of the minimal cover is preserved.") +
      (bcnf.exact ? "" : " Some parts were too large to check exactly.");

  const closure = r.closures?.[0];
  $("closure-out").textContent = closure
      ? `${setText(closure.of)}+ = ${setText(closure.closure)}` : "";
  renderCheck(r.check);
  renderImplications(r.implications);
  renderEquivalence(r.equivalence, outcome.second_warnings ?? []);
  renderProjection(r.projection);
  renderExplanation(r.explanation);
  // Shown indented; copied as written.
  $("json-out").textContent = shown(outcome.json.length < longestShown
      ? JSON.stringify(report, null, 2) : outcome.json);
  $("text-out").textContent = shown(outcome.text);
  outcomeSql = outcome.sql ?? "";
  $("sql-out").textContent = shown(outcomeSql);
  $("sql-note").textContent = outcome.sql_error ?? "";
  drawGraph($("graph-out"), r);

  renderSummary();
  const seconds = (outcome.milliseconds / 1000).toFixed(outcome.milliseconds < 100 ? 3 : 2);
  const refused = Object.keys(fieldErrors).length;
  statusLine.textContent = `Done in ${seconds} s.` +
      (refused ? ` ${refused === 1 ? "One field was" : `${refused} fields were`} not read: see the message beside it.` : "");
  setState("done");
}

// A line near the input with the answer's gist and a link down to it: on
// a phone the results start screens below.
function renderSummary(stale = false) {
  const summary = $("summary");
  if (!report) {
    summary.hidden = true;
    return;
  }
  const keys = report.keys.length;
  $("summary-link").textContent = (stale ? "The last input that read: " : "") +
      `${report.normal_form ?? "Normal form not known"}, ` +
      `${keys.toLocaleString("en")}${report.keys_complete ? "" : "+"} ${keys === 1 ? "key" : "keys"}: ` +
      "see the results";
  summary.hidden = false;
}

// ---- Violations of every form above the relation's -------------------------

function renderViolations(r) {
  const out = $("violations-out");
  out.replaceChildren();
  for (const [form, list] of allViolations(r)) {
    const item = element("li", undefined, "form-violations");
    item.append(element("h4", `Violations of ${form}`));
    const inner = element("ul", undefined, "violations");
    fillList(inner, list, (v) => {
      const line = element("li");
      line.append(element("code", dependencyText(v)), `: ${v.reason}`);
      return line;
    });
    item.append(inner);
    out.append(item);
  }
}

function partText(part) {
  const keys = part.keys ? `: ${part.keys.length === 1 ? "key" : "keys"} ${part.keys.map(setText).join(", ")}` : "";
  const more = part.keys_complete === false ? " and more not searched" : "";
  const form = part.normal_form === undefined ? ""
      : `; ${part.normal_form ?? "normal form not decided"}`;
  return `${setText(part.attributes)}${keys}${more}${form}`;
}

function renderParts(list, parts, withDependencies) {
  list.replaceChildren();
  if (!parts) {
    if (parts === null) list.append(element("li", "not known: the key search was stopped", "note"));
    return;
  }
  fillList(list, parts, (part) => {
    const item = element("li");
    item.append(element("code", partText(part)));
    if (withDependencies && part.dependencies?.length) {
      const deps = element("ul", undefined, "sets");
      for (const d of part.dependencies) deps.append(element("li", dependencyText(d)));
      item.append(deps);
    }
    return item;
  });
}

function renderCheck(check) {
  const out = $("check-out");
  out.replaceChildren();
  if (!check) return;
  const list = element("ol", undefined, "parts");
  for (const part of check.relations) list.append(element("li", partText(part)));
  out.append(list,
      element("p", check.lossless ? "Lossless." : "Not lossless: the join gives rows that are not there."),
      element("p", check.lost.length
          ? `Not preserved: ${check.lost.map(dependencyText).join(", ")}.`
          : "Every dependency is preserved."));
}

// Each derivation as numbered lines naming their rule, as fdnormal writes them.
function proofLineText(line, number) {
  const uses = line.uses.length ? ` of ${line.uses.join(" and ")}` : "";
  const using = line.with ? ` with ${setText(line.with)}` : "";
  return `${number === undefined ? "" : `${number}. `}${dependencyText(line)} (${line.rule}${uses}${using})`;
}

function implicationText(answer) {
  const closure = `${setText(answer.lhs)}+ = ${setText(answer.closure)}`;
  return answer.holds ? `${dependencyText(answer)}: follows; ${closure}`
      : `${dependencyText(answer)}: does not follow; ${closure}`;
}

function renderImplications(implications) {
  const out = $("implies-out");
  out.replaceChildren();
  for (const answer of implications ?? []) {
    const item = element("div", undefined, answer.holds ? "implied" : "not-implied");
    item.append(element("p", implicationText(answer)));
    if (answer.proof) {
      const list = element("ol", undefined, "proof");
      // The list numbers the lines; the text names the rule and the lines used.
      answer.proof.forEach((line) => list.append(element("li", proofLineText(line))));
      item.append(list);
    }
    out.append(item);
  }
}

function renderEquivalence(equivalence, warnings) {
  const out = $("equivalence-out");
  out.replaceChildren();
  for (const w of warnings) {
    out.append(element("p", `Second set, line ${w.line}, column ${w.column}: ${w.message}`, "note"));
  }
  if (!equivalence) return;
  out.append(element("p", equivalence.equivalent ? "Equivalent." : "Not equivalent."));
  const lists = [["first_not_implied", "Not implied by the second set"],
                 ["second_not_implied", "Not implied by the first set"]];
  for (const [member, title] of lists) {
    if (!equivalence[member].length) continue;
    out.append(element("h4", title));
    const list = element("ul", undefined, "sets");
    for (const d of equivalence[member]) list.append(element("li", dependencyText(d)));
    out.append(list);
  }
}

function projectionSummary(projection) {
  const keys = projection.keys.map(setText).join(", ");
  return `${setText(projection.attributes)}: ${projection.keys.length === 1 ? "key" : "keys"} ${keys}; ` +
      `${projection.normal_form ?? "normal form not decided"}` +
      (projection.complete === false ? "; the search stopped: there may be more dependencies" : "");
}

function renderProjection(projection) {
  const out = $("projection-out");
  out.replaceChildren();
  if (!projection) return;
  out.append(element("p", projectionSummary(projection)));
  const list = element("ul", undefined, "sets");
  fillList(list, projection.dependencies, (d) => element("li", dependencyText(d)));
  out.append(list);
}

// The explanation holds, per section, its steps one sentence each (and a
// list of steps per closure asked for).
const explanationSections = [
  ["closures", "Closures"], ["keys", "Candidate keys"], ["minimal_cover", "Minimal cover"],
  ["normal_form", "Normal form"], ["synthesis_3nf", "3NF synthesis"],
  ["decomposition_bcnf", "BCNF decomposition"], ["check", "Checked decomposition"],
  ["implications", "Implications"], ["equivalence", "Equivalence"], ["projection", "Projection"],
];

function explanationSteps(explanation, member) {
  const steps = explanation?.[member] ?? [];
  return member === "closures" || member === "implications" ? steps.flat() : steps;
}

function explanationText(explanation) {
  if (!explanation) return "";
  return explanationSections
      .filter(([member]) => member in explanation)
      .map(([member, title]) => [`${title}:`, ...explanationSteps(explanation, member)].join("\n"))
      .join("\n\n");
}

function renderExplanation(explanation) {
  $("explain-section").hidden = !controls.explain.checked;
  const out = $("explain-out");
  out.replaceChildren();
  if (!explanation) return;
  for (const [member, title] of explanationSections) {
    if (!(member in explanation)) continue;
    out.append(element("h4", title));
    const list = element("ol", undefined, "steps");
    fillList(list, explanationSteps(explanation, member), (step) => element("li", step));
    out.append(list);
  }
}

// ---- Exercises -----------------------------------------------------------

// While an exercise's answer is hidden the analysis runs as always, out of
// sight; asking for it, editing the input or choosing an example shows it.
const exerciseControls = {
  form: $("exercise-form"),
  attributes: $("exercise-attributes"),
  dependencies: $("exercise-dependencies"),
  seed: $("exercise-seed"),
  make: $("new-exercise"),
  show: $("show-answer"),
  status: $("exercise-status"),
};
let exerciseId = 0;
let pendingExercise = null;  // posted again if the worker is replaced
let answerHidden = false;

function hideAnswer(hidden) {
  answerHidden = hidden;
  $("results").hidden = hidden;
  $("summary").classList.toggle("answer-hidden", hidden);
  exerciseControls.show.disabled = !hidden;
}

// 64 bits of the browser's randomness as decimal text: a JavaScript number
// holds only 53.
function freshSeed() {
  const words = new BigUint64Array(1);
  crypto.getRandomValues(words);
  return words[0].toString();
}

function wholeNumber(control, fallback) {
  const value = Number.parseInt(control.value, 10);
  return Number.isFinite(value) ? Math.max(value, 0) : fallback;
}

function newExercise() {
  exerciseId += 1;
  pendingExercise = {type: "exercise", id: exerciseId, request: {
    seed: exerciseControls.seed.value.trim() || freshSeed(),
    attributes: wholeNumber(exerciseControls.attributes, 5),
    dependencies: wholeNumber(exerciseControls.dependencies, 4),
    form: exerciseControls.form.value || null,
    keys: null,
  }};
  exerciseControls.status.textContent = "Making an exercise…";
  worker.postMessage(pendingExercise);
}

// fdexercise writes a line of prose and braces; letters and names have no
// room for prose, so there the task goes to the status line and the
// dependencies are written in the chosen notation.
function exerciseIn(text, notation) {
  if (notation !== "letters" && notation !== "names") return text;
  const lines = text.split("\n");
  const sets = (line) => line.match(/\{[^}]*\}/g)?.map((set) => set.slice(1, -1).split(",").map((a) => a.trim()).filter(Boolean));
  const written = (set) => (set.length === 0 ? "{}" : set.join(notation === "letters" ? "" : ", "));
  return lines.slice(1).filter((line) => line.includes("->"))
      .map((line) => sets(line)).map(([lhs, rhs]) => `${written(lhs)} -> ${written(rhs)}`).join("\n") + "\n";
}

let exercise = null;  // {text: fdexercise's, shown: as in the input}

function showExercise() {
  const shown = exerciseIn(exercise.text, controls.notation.value);
  exercise.shown = shown;
  controls.input.value = shown;
  matchExample();
}

function onExercise(message) {
  if (message.id !== exerciseId) return;
  pendingExercise = null;
  const outcome = message.outcome;
  if (outcome.status !== "ok") {
    exerciseControls.status.textContent = outcome.error;
    return;
  }
  exercise = {text: outcome.text, shown: ""};
  showExercise();
  hideAnswer(true);
  const task = outcome.text.slice(0, outcome.text.indexOf("\n"));
  exerciseControls.status.textContent = exercise.shown === outcome.text
      ? `${task.slice(0, task.indexOf(" ("))}: the answer is hidden until you ask for it.`
      : `${task}: the answer is hidden until you ask for it.`;
  run();
}

function showAnswer() {
  hideAnswer(false);
  exerciseControls.status.textContent = "";
  controls.explain.checked = true;
  run();
  $("results").focus();
}

// ---- A table in -------------------------------------------------------------

const tableControls = {
  csv: $("csv-in"),
  file: $("csv-file"),
  delimiter: $("csv-delimiter"),
  header: $("csv-header"),
  discover: $("discover"),
  status: $("table-status"),
  out: $("table-out"),
};
const tableLimits = {rows: 100000, columns: 64};
let discovering = false;
let tableName = "pasted table";
let tableTypes = null;  // {text, types}: the SQL types of a table's columns

function discoverTable() {
  const csv = tableControls.csv.value;
  if (!csv.trim()) {
    tableControls.status.textContent = "Paste a table, drop a file here or pick one first.";
    return;
  }
  clearTimeout(typingTimer);
  typingTimer = 0;
  if (busy) {
    worker.terminate();
    startWorker();
  }
  busy = true;
  discovering = true;
  runId += 1;
  worker.postMessage({type: "discover", id: runId, request: {
    csv, name: tableName, delimiter: tableControls.delimiter.value,
    header: tableControls.header.checked, nulls: "equal",
    max_rows: tableLimits.rows, max_columns: tableLimits.columns}});
  tableControls.status.textContent = `Searching ${tableName}…`;
  statusLine.textContent = "Searching the table…";
  setState("busy");
  clearTimeout(stopTimer);
  stopTimer = setTimeout(() => { if (busy) showStop(); }, stopButtonDelay);
}

// As fddiscover warns: a header of one column that holds a usual
// delimiter was most likely read with the wrong one.
function delimiterHint(found) {
  const columns = found.source.columns;
  if (columns.length !== 1) return "";
  const option = [...tableControls.delimiter.options].find((o) =>
      o.value !== tableControls.delimiter.value && columns[0].name.includes(o.value));
  return option ? ` The header reads as one column but holds a ${option.textContent}: ` +
      `if its fields are separated by it, choose it as the delimiter.` : "";
}

function onDiscovered(outcome) {
  discovering = false;
  tableControls.out.replaceChildren();
  if (outcome.status !== "ok") {
    unmarkSuperseded();  // the results shown are still the input's
    tableControls.status.textContent = outcome.status === "refused"
        ? `Not searched: ${outcome.error}.` : `The table does not read: ${outcome.error}`;
    statusLine.textContent = "No answer: see the message under the table.";
    setState("error");
    tableControls.csv.focus();
    return;
  }
  const found = JSON.parse(outcome.json);
  const asWritten = (names) => `{${names.join(", ")}}`;
  const rows = found.source.rows;
  const columns = found.source.columns.length;
  tableControls.status.textContent =
      `${tableName}: ${rows.toLocaleString("en")} ${rows === 1 ? "row" : "rows"}, ` +
      `${columns} ${columns === 1 ? "column" : "columns"}; ` +
      `${found.dependencies.length.toLocaleString("en")} minimal dependencies and ` +
      `${found.keys.length.toLocaleString("en")} ${found.keys.length === 1 ? "key" : "keys"}` +
      (found.complete ? "." : " (the search did not finish).") +
      " The analysis below is of these dependencies." + delimiterHint(found);
  tableControls.out.append(element("h4", "Keys of the table"));
  const keys = element("ul", undefined, "sets");
  keys.id = "table-keys";
  fillList(keys, found.keys, (k) => element("li", asWritten(k)));
  if (!found.keys.length) keys.append(element("li", "none: two rows are equal", "note"));
  tableControls.out.append(keys, element("h4", "Dependencies found"));
  const dependencies = element("ul", undefined, "sets");
  dependencies.id = "table-dependencies";
  fillList(dependencies, found.dependencies, (d) => element("li", `${asWritten(d.lhs)} -> ${asWritten(d.rhs)}`));
  tableControls.out.append(dependencies);

  // fddiscover's text: the names notation, the columns as the table has them.
  controls.input.value = outcome.text;
  controls.notation.value = "names";
  tableTypes = {text: outcome.text, types: outcome.types};
  matchExample();
  if (answerHidden) hideAnswer(false);
  exercise = null;
  // The tables of its decomposition, for the columns as written.
  controls.sqlDetails.open = true;  // its toggle event runs the analysis
  run();
}

function readTableFile(file) {
  if (!file) return;
  if (file.size > 64 * 1024 * 1024) {
    tableControls.status.textContent =
        `${file.name} holds ${file.size.toLocaleString("en")} bytes: the page takes tables of up to ` +
        `${tableLimits.rows.toLocaleString("en")} rows and ${tableLimits.columns} columns; fddiscover takes larger ones.`;
    return;
  }
  file.text().then((text) => {
    tableName = file.name;
    tableControls.csv.value = text;
    discoverTable();
  }, (error) => {
    tableControls.status.textContent = `${file.name} could not be read: ${error.message}`;
  });
}

// ---- Copying -----------------------------------------------------------

function lines(items, format) {
  return items.map(format).join("\n");
}

const copyTexts = {
  notation: () => controls.input.value,
  json: () => outcomeJson,
  text: () => outcomeText,
  sql: () => outcomeSql,
  link: () => ($("share").hasAttribute("href")
      ? new URL($("share").getAttribute("href"), location.href).href : ""),
  relation: () => report && `${setText(report.relation)}\n${lines(report.dependencies, dependencyText)}`,
  keys: () => report && lines(report.keys, setText),
  violations: () => report && [report.normal_form ?? "",
      ...allViolations(report).flatMap(([, list]) =>
          list.map((v) => `${v.form}: ${dependencyText(v)}: ${v.reason}`))].join("\n"),
  cover: () => report && lines(report.minimal_cover, dependencyText),
  synthesis: () => report?.synthesis_3nf && lines(report.synthesis_3nf, (p) =>
      [partText(p), ...(p.dependencies ?? []).map(dependencyText)].join("\n")),
  bcnf: () => report?.decomposition_bcnf && lines(report.decomposition_bcnf.relations, partText),
  closure: () => $("closure-out").textContent,
  check: () => report?.check && lines(report.check.relations, partText),
  explanation: () => report && explanationText(report.explanation),
  implications: () => report && (report.implications ?? []).map((answer) =>
      [implicationText(answer), ...(answer.proof ?? []).map((line, i) => proofLineText(line, i + 1))].join("\n")).join("\n"),
  equivalence: () => $("equivalence-out").innerText,
  projection: () => report?.projection && [projectionSummary(report.projection),
      ...report.projection.dependencies.map(dependencyText)].join("\n"),
};

// What an exercise's hidden answer would give away.
const givesAnswer = (what) => !["notation", "link"].includes(what);

async function copy(what) {
  if (answerHidden && givesAnswer(what)) {
    statusLine.textContent = "The answer is hidden: choose Show the answer first.";
    return;
  }
  const text = copyTexts[what]?.() ?? "";
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // No clipboard permission (file://, an old browser): the selection way.
    const scratch = element("textarea");
    scratch.value = text;
    document.body.append(scratch);
    scratch.select();
    document.execCommand("copy");
    scratch.remove();
  }
  statusLine.textContent = `Copied ${what === "json" ? "the JSON" : what === "sql" ? "the SQL" : `the ${what}`}.`;
}

// ---- Wiring ------------------------------------------------------------

fillExamples();
if (!loadFromFragment()) {
  const first = examples.find((e) => e.name === "company") ?? examples[0];
  controls.input.value = first ? first.text : "{A} -> {B}\n.\n";
  matchExample();
}

controls.input.addEventListener("input", () => {
  if (answerHidden) hideAnswer(false);
  if (exercise && controls.input.value !== exercise.shown) exercise = null;
  matchExample();
  schedule();
});
for (const control of [controls.relation, controls.maxKeys, controls.closure, controls.check,
                       controls.implies, controls.second, controls.project]) {
  control.addEventListener("input", schedule);
}
controls.notation.addEventListener("change", () => {
  if (exercise && controls.input.value === exercise.shown) showExercise();
  run();
});
controls.explain.addEventListener("change", run);
controls.sqlDetails.addEventListener("toggle", run);
for (const control of [controls.sqlDialect, controls.sqlDecomposition]) {
  control.addEventListener("change", run);
}
controls.example.addEventListener("change", () => {
  const chosen = examples.find((e) => e.name === controls.example.value);
  if (!chosen) return;
  controls.input.value = chosen.text;
  if (answerHidden) hideAnswer(false);
  run();
});
controls.input.addEventListener("keydown", (event) => {
  if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
    event.preventDefault();
    run();
  }
});
document.addEventListener("keydown", (event) => {
  if (event.key === "Escape" && busy) stop();
});
stopButton.addEventListener("click", stop);
exerciseControls.make.addEventListener("click", newExercise);
tableControls.discover.addEventListener("click", discoverTable);
tableControls.file.addEventListener("change", () => readTableFile(tableControls.file.files[0]));
tableControls.csv.addEventListener("input", () => { tableName = "pasted table"; });
tableControls.csv.addEventListener("paste", () => setTimeout(discoverTable, 0));
tableControls.csv.addEventListener("dragover", (event) => event.preventDefault());
tableControls.csv.addEventListener("drop", (event) => {
  const file = event.dataTransfer?.files?.[0];
  if (!file) return;
  event.preventDefault();
  readTableFile(file);
});
tableControls.csv.addEventListener("keydown", (event) => {
  if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
    event.preventDefault();
    discoverTable();
  }
});
exerciseControls.show.addEventListener("click", showAnswer);
for (const button of document.querySelectorAll("[data-copy]")) {
  button.addEventListener("click", () => copy(button.dataset.copy));
}
window.addEventListener("hashchange", () => { if (loadFromFragment()) run(); });

startWorker();
run();
