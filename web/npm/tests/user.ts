// user.ts - A program as a TypeScript user writes it against the installed
// package: web/pack-test.sh type-checks it (tsc --noEmit, strict).

import {analyse, discover, AnalysisError, version, type Report, type Discovery} from "fdkeys";

const report: Report = await analyse("{A} -> {B}\n.", {
  closures: ["{A}"],
  maxKeys: 10,
  onProgress: (keys: number) => void keys,
  onWarning: ({line, column, message}) => void `${line}:${column}: ${message}`,
});
const keys: string[][] = report.keys;
const form: "1NF" | "2NF" | "3NF" | "BCNF" | null = report.normal_form;
const cover: string[] = report.minimal_cover.flatMap((d) => [...d.lhs, ...d.rhs]);
const closure: string[] | undefined = report.closures?.[0]?.closure;

try {
  await analyse("{A} -> {B}", {check: ["{A}", "{B}"]});
} catch (e) {
  if (e instanceof AnalysisError) {
    const status: "bad_request" | "incomplete_input" | "notation_error" |
        "refused" | "internal_error" = e.status;
    void status;
  }
}
const found: Discovery = await discover("a,b\n1,2\n", {
  name: "t.csv", nulls: "distinct", maxRows: 10,
  onProgress: ({phase, checked}) => void `${phase} ${checked}`,
});
const tableKeys: string[][] = found.keys;
const original: string = found.source.columns[0].original;
// @ts-expect-error: nulls is "equal" or "distinct"
await discover("a\n1\n", {nulls: "same"});

// @ts-expect-error: maxKeys is a number
await analyse("{A} -> {B}.", {maxKeys: "3"});
// @ts-expect-error: the options are named
await analyse("{A} -> {B}.", {max_keys: 3});

export const used = [version, keys, form, cover, closure, tableKeys, original];
