// assemble.mjs OUTDIR - Puts the page's files next to the compiled module in
// OUTDIR, with the shipped examples embedded, and writes standalone.html:
// everything in one file, which works from file:// where a browser refuses
// to load scripts, modules and workers from neighbouring files.

import {readFileSync, writeFileSync, readdirSync, copyFileSync} from "node:fs";
import {join, dirname, basename} from "node:path";
import {fileURLToPath} from "node:url";

const web = dirname(dirname(fileURLToPath(import.meta.url)));
const root = dirname(web);
const out = process.argv[2];
if (!out) {
  console.error("usage: assemble.mjs OUTDIR");
  process.exit(2);
}

const read = (path) => readFileSync(path, "utf8");
const dagreDirectory = join(web, "node_modules/@dagrejs/dagre/dist");
// Dependency order: each module only imports those before it.
const modules = ["notation.js", "graph.js", "violations.js", "app.js"];

const examples = readdirSync(join(root, "examples"))
    .filter((name) => name.endsWith(".fd"))
    .sort()
    .map((name) => ({name: basename(name, ".fd"), text: read(join(root, "examples", name))}));
// "<" escaped, so no text can close the script element that holds it.
const examplesScript = `<script type="application/json" id="examples">${
    JSON.stringify(examples).replace(/</g, "\\u003c")}</script>`;

const page = read(join(web, "index.html"));
if (!page.includes("<!-- examples -->")) throw new Error("index.html lost its examples mark");
writeFileSync(join(out, "index.html"), page.replace("<!-- examples -->", examplesScript));
for (const file of ["style.css", "worker.js", ...modules]) {
  copyFileSync(join(web, file), join(out, file));
}
copyFileSync(join(dagreDirectory, "dagre.min.js"), join(out, "dagre.min.js"));
copyFileSync(join(dagreDirectory, "dagre.min.js.LEGAL.txt"), join(out, "dagre.LICENSE.txt"));

// ---- standalone.html ----

function inlineScript(text, attributes) {
  if (/<\/script/i.test(text)) throw new Error("a script holds </script and cannot be inlined");
  return `<script${attributes}>${text}</script>`;
}

// One module from several: drop the imports between them and the export
// keywords (the modules share no top-level names).
function bundle() {
  return modules.map((file) => read(join(web, file))
      .replace(/^import .* from "\.\/[a-z]+\.js";\n/gm, "")
      .replace(/^export /gm, ""))
      .join("\n");
}

const wasm = readFileSync(join(out, "fdnormal.wasm")).toString("base64");
const workerSource = `${read(join(out, "fdnormal.js"))}\n${read(join(web, "worker.js"))}`;
const standalone = page
    .replace('<link rel="stylesheet" href="style.css">',
             () => `<style>\n${read(join(web, "style.css"))}</style>`)
    .replace("<!-- examples -->", () => [
      examplesScript,
      inlineScript(workerSource, ' type="text/plain" id="worker-source"'),
      `<script type="text/plain" id="wasm-base64">${wasm}</script>`,
    ].join("\n"))
    .replace('<script src="dagre.min.js"></script>',
             () => inlineScript(read(join(dagreDirectory, "dagre.min.js")), ""))
    .replace('<script type="module" src="app.js"></script>',
             () => inlineScript(bundle(), ' type="module"'));
writeFileSync(join(out, "standalone.html"), standalone);
