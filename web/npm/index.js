// index.js - The fdkeys package: fdnormal's analysis in WebAssembly, as an ES
// module for Node 18+ and browsers.
//
// The engine (engine.mjs) holds its WebAssembly inline, so importing the
// package fetches and reads no other file. Every answer is the report's JSON
// exactly as fdnormal --json writes it, parsed.

import createAnalysisModule from "./engine.mjs";

export const version = "@VERSION@";

/** A refused request: a malformed option value, or input that ended early. */
export class AnalysisError extends Error {
  constructor(status, message) {
    super(message);
    this.name = "AnalysisError";
    this.status = status;  // "bad_request" | "incomplete_input" | "internal_error"
  }
}

let loading;

/** The engine, instantiated once, on first use. */
function engine() {
  loading ??= createAnalysisModule();
  return loading;
}

const known = new Set(["relation", "closures", "check", "implies", "explain",
                       "maxKeys", "notation", "onProgress", "onWarning"]);

function request(text, options) {
  if (typeof text !== "string") throw new TypeError("analyse: text must be a string");
  for (const name of Object.keys(options)) {
    if (!known.has(name)) throw new TypeError(`analyse: unknown option ${name}`);
  }
  const {relation = null, closures = [], check = null, implies = [],
         explain = false, maxKeys = 0, notation = "auto"} = options;
  const sets = typeof closures === "string" ? [closures] : [...closures];
  if (!sets.every((s) => typeof s === "string")) {
    throw new TypeError("analyse: closures must be strings such as \"{A,B}\"");
  }
  if (!Number.isSafeInteger(maxKeys) || maxKeys < 0) {
    throw new RangeError(`analyse: maxKeys ${maxKeys} is not a count`);
  }
  const implications = typeof implies === "string" ? [implies] : [...implies];
  if (!["auto", "braces", "letters", "names"].includes(notation)) {
    throw new AnalysisError("bad_request", `--notation takes braces, letters, names or auto, not '${notation}'`);
  }
  return JSON.stringify({
    input: text,
    relation,
    closures: sets,
    check: Array.isArray(check) ? check.join(" ") : check,
    implications,
    notation,
    explain: Boolean(explain),
    max_keys: maxKeys,
  });
}

/**
 * The whole analysis of the dependency set in `text`, as fdnormal --json
 * writes it. Rejects with AnalysisError when fdnormal would refuse.
 */
export async function analyse(text, options = {}) {
  const body = request(text, options);
  const module = await engine();
  const progress = typeof options.onProgress === "function" ? options.onProgress : undefined;
  const outcome = JSON.parse(module.analyse(body, progress));
  if (typeof options.onWarning === "function") {
    for (const warning of outcome.warnings) options.onWarning(warning);
  }
  if (outcome.status !== "ok") throw new AnalysisError(outcome.status, outcome.error);
  return JSON.parse(outcome.json);
}

const discoverOptions = new Set(["name", "delimiter", "header", "nulls", "maxLhs",
                                 "maxRows", "maxColumns", "onProgress"]);

/**
 * The dependencies and keys that hold in the CSV table `csvText`, as
 * fddiscover --json writes them for that file. Rejects with AnalysisError
 * for a table that does not read ("bad_request") or is beyond the limits
 * ("refused": maxRows, 100,000, and maxColumns, 64, by default).
 */
export async function discover(csvText, options = {}) {
  if (typeof csvText !== "string") throw new TypeError("discover: csvText must be a string");
  for (const name of Object.keys(options)) {
    if (!discoverOptions.has(name)) throw new TypeError(`discover: unknown option ${name}`);
  }
  const {name = "<stdin>", delimiter = ",", header = true, nulls = "equal", maxLhs = 0,
         maxRows = 100000, maxColumns = 64} = options;
  for (const [option, value] of [["maxLhs", maxLhs], ["maxRows", maxRows], ["maxColumns", maxColumns]]) {
    if (!Number.isSafeInteger(value) || value < 0) {
      throw new RangeError(`discover: ${option} ${value} is not a count`);
    }
  }
  const body = JSON.stringify({csv: csvText, name: String(name), delimiter, header: Boolean(header),
                               nulls, max_lhs: maxLhs, max_rows: maxRows, max_columns: maxColumns});
  const module = await engine();
  const progress = typeof options.onProgress === "function"
      ? (phase, checked) => options.onProgress({phase, checked}) : undefined;
  const outcome = JSON.parse(module.discover(body, progress));
  if (outcome.status !== "ok") throw new AnalysisError(outcome.status, outcome.error);
  return JSON.parse(outcome.json);
}
