// app.js - The page: reads the controls, sends each request to the worker,
// renders its answers. Nothing here analyses anything.

import {drawGraph, selectAttributes} from "./graph.js";
import {setText, dependencyText, sameSet, isSubset} from "./notation.js";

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
    stopButton.hidden = false;
    statusLine.textContent = `Searching for keys: ${keysSoFar.toLocaleString("en")} found so far…`;
    setState("busy");
  } else if (message.type === "result") {
    finish();
    render(message.outcome);
  }
}

function finish() {
  busy = false;
  clearTimeout(stopTimer);
  stopButton.hidden = true;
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
        ? {dialect: controls.sqlDialect.value, decomposition: controls.sqlDecomposition.value}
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
  keysSoFar = 0;
  runId += 1;
  worker.postMessage({type: "analyse", id: runId, request: request()});
  statusLine.textContent = "Analysing…";
  setState("busy");
  clearTimeout(stopTimer);
  stopTimer = setTimeout(() => { if (busy) stopButton.hidden = false; }, stopButtonDelay);
  saveToFragment();
}

function stop() {
  if (!busy) return;
  finish();
  worker.terminate();
  startWorker();
  runId += 1;
  clearResults();
  statusLine.textContent =
      `Stopped after ${keysSoFar.toLocaleString("en")} keys. ` +
      "Set a key limit to see the analysis of the keys found first.";
  setState("stopped");
  controls.input.focus();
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
  $("results").classList.add("failed");
}

function hideFailure() {
  $("failure").hidden = true;
  $("results").classList.remove("failed");
}

function renderReading(outcome) {
  $("reading").textContent = outcome.reading
      ? `${outcome.reading.charAt(0).toUpperCase()}${outcome.reading.slice(1)}.` : "";
  // The report writes the names as typed, so there is no mapping to show.
  $("renamed").textContent = "";
}

function clearResults() {
  report = null;
  outcomeJson = "";
  outcomeText = "";
  outcomeSql = "";
  for (const id of ["dependencies-out", "keys-out", "violations-out", "cover-out",
                    "synthesis-out", "bcnf-out", "check-out", "explain-out", "graph-out",
                    "implies-out", "equivalence-out", "projection-out"]) {
    $(id).replaceChildren();
  }
  for (const id of ["relation-out", "prime-out", "nonprime-out", "normal-form-out",
                    "keys-note", "bcnf-note", "closure-out", "json-out", "text-out",
                    "sql-out", "sql-note"]) {
    $(id).textContent = "";
  }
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
  hideFailure();
  if (outcome.status !== "ok") {
    clearResults();
    showFailure(outcome.error, outcome);
    statusLine.textContent = outcome.status === "incomplete_input"
        ? "No answer: the input is not complete."
        : "No answer: see the message above.";
    setState("error");
    return;
  }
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
  fillList($("violations-out"), r.violations ?? [], (v) => {
    const item = element("li");
    item.append(`${v.form}: `, element("code", dependencyText(v)), `: ${v.reason}`);
    return item;
  });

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

  const seconds = (outcome.milliseconds / 1000).toFixed(outcome.milliseconds < 100 ? 3 : 2);
  statusLine.textContent = `Done in ${seconds} s.`;
  setState("done");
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
  return `${number}. ${dependencyText(line)} (${line.rule}${uses}${using})`;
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
      answer.proof.forEach((line, i) => list.append(element("li", proofLineText(line, i + 1))));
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

function onExercise(message) {
  if (message.id !== exerciseId) return;
  pendingExercise = null;
  const outcome = message.outcome;
  if (outcome.status !== "ok") {
    exerciseControls.status.textContent = outcome.error;
    return;
  }
  controls.input.value = outcome.text;
  matchExample();
  hideAnswer(true);
  exerciseControls.status.textContent =
      `${outcome.text.slice(0, outcome.text.indexOf(" ("))}: the answer is hidden until you ask for it.`;
  run();
}

function showAnswer() {
  hideAnswer(false);
  exerciseControls.status.textContent = "";
  controls.explain.checked = true;
  run();
  $("results").focus();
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
      ...(report.violations ?? []).map((v) => `${v.form}: ${dependencyText(v)}: ${v.reason}`)].join("\n"),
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

async function copy(what) {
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
  matchExample();
  schedule();
});
for (const control of [controls.relation, controls.maxKeys, controls.closure, controls.check,
                       controls.implies, controls.second, controls.project]) {
  control.addEventListener("input", schedule);
}
controls.notation.addEventListener("change", run);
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
exerciseControls.show.addEventListener("click", showAnswer);
for (const button of document.querySelectorAll("[data-copy]")) {
  button.addEventListener("click", () => copy(button.dataset.copy));
}
window.addEventListener("hashchange", () => { if (loadFromFragment()) run(); });

startWorker();
run();
