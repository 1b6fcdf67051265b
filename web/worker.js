// worker.js - Owns the WebAssembly analysis; the page only renders what this
// sends. A classic worker, so that the one-file build can start it from a
// blob: module workers cannot be started from file://.
//
// Messages in:  {type: "init", wasm?: ArrayBuffer}   (once, first)
//               {type: "analyse", id, request}
//               {type: "exercise", id, request}
//               {type: "discover", id, request}
// Messages out: {type: "ready"} | {type: "failed", error}
//               {type: "progress", id, keys}
//               {type: "result", id, outcome}
//               {type: "exercise", id, outcome}
//               {type: "discover-progress", id, phase, checked}
//               {type: "discovered", id, outcome}
"use strict";

let analysisModule = null;
const waiting = [];

function analyse(message) {
  const started = performance.now();
  const outcomeText = analysisModule.analyse(
    JSON.stringify(message.request),
    (keys) => postMessage({type: "progress", id: message.id, keys}));
  const outcome = JSON.parse(outcomeText);
  outcome.milliseconds = performance.now() - started;
  postMessage({type: "result", id: message.id, outcome});
}

function makeExercise(message) {
  const outcome = JSON.parse(analysisModule.exercise(JSON.stringify(message.request)));
  postMessage({type: "exercise", id: message.id, outcome});
}

function discover(message) {
  const started = performance.now();
  const outcome = JSON.parse(analysisModule.discover(
    JSON.stringify(message.request),
    (phase, checked) => postMessage({type: "discover-progress", id: message.id, phase, checked})));
  outcome.milliseconds = performance.now() - started;
  postMessage({type: "discovered", id: message.id, outcome});
}

function handle(message) {
  if (message.type === "exercise") makeExercise(message);
  else if (message.type === "discover") discover(message);
  else analyse(message);
}

async function start(wasm) {
  // The one-file build defines the factory before this script; the served
  // build loads it next to this file.
  if (typeof createAnalysisModule === "undefined") {
    importScripts("fdnormal.js");
  }
  const options = wasm ? {wasmBinary: new Uint8Array(wasm)} : {};
  analysisModule = await createAnalysisModule(options);
  postMessage({type: "ready"});
  while (waiting.length) handle(waiting.shift());
}

onmessage = (event) => {
  const message = event.data;
  if (message.type === "init") {
    start(message.wasm).catch((error) =>
      postMessage({type: "failed", error: String(error)}));
  } else if (["analyse", "exercise", "discover"].includes(message.type)) {
    if (analysisModule) handle(message);
    else waiting.push(message);
  }
};
