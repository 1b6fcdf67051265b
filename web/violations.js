// violations.js - The violations of every normal form above a relation's
// own, from its report: the report names those of the first form that
// fails, and the forms above follow from the same dependencies and the
// keys, worded as fdnormal words them.

import {setText, isSubset} from "./notation.js";

const formsAbove = {"1NF": ["2NF", "3NF", "BCNF"], "2NF": ["3NF", "BCNF"], "3NF": ["BCNF"], "BCNF": []};

function closureIn(r, names) {
  const closure = new Set(names);
  for (let grown = true; grown;) {
    grown = false;
    for (const d of r.minimal_cover) {
      if (d.lhs.every((a) => closure.has(a)) && d.rhs.some((a) => !closure.has(a))) {
        for (const a of d.rhs) closure.add(a);
        grown = true;
      }
    }
  }
  return r.relation.filter((a) => closure.has(a));
}

// Set order, as the report's lists are in: attribute by attribute in the
// relation's order, a set before any set it starts.
function setOrder(r) {
  const place = new Map(r.relation.map((a, i) => [a, i]));
  return (x, y) => {
    for (let i = 0; i < Math.min(x.length, y.length); ++i) {
      if (x[i] !== y[i]) return place.get(x[i]) - place.get(y[i]);
    }
    return x.length - y.length;
  };
}

/// X -> A of the dependencies, right sides split, whose X is not a
/// superkey (for 3NF: and A non-prime); with every key known only.
export function computedViolations(form, r) {
  if (!r.keys_complete || form === "2NF") return [];
  const prime = new Set(r.prime ?? []);
  const found = new Map();
  for (const d of r.dependencies) {
    if (r.keys.some((k) => isSubset(k, d.lhs))) continue;
    for (const a of d.rhs) {
      if (d.lhs.includes(a) || (form === "3NF" && prime.has(a))) continue;
      found.set(`${setText(d.lhs)}>${a}`, {lhs: d.lhs, rhs: [a]});
    }
  }
  const order = setOrder(r);
  return [...found.values()]
      .sort((x, y) => order(x.lhs, y.lhs) || order(x.rhs, y.rhs))
      .map((v) => {
        const x = setText(v.lhs);
        const closure = setText(closureIn(r, v.lhs));
        return {form, lhs: v.lhs, rhs: v.rhs, reason: form === "3NF"
            ? `${x} is not a superkey (${x}+ = ${closure}), and ${v.rhs[0]} is non-prime`
            : `${x} is not a superkey: ${x}+ = ${closure}`};
      });
}

/// [form, violations] for each form above the relation's that it breaks.
export function allViolations(r) {
  const forms = r.normal_form ? formsAbove[r.normal_form] : ["BCNF"];
  return forms.map((form) => {
    const given = (r.violations ?? []).filter((v) => v.form === form);
    return [form, given.length ? given : computedViolations(form, r)];
  }).filter(([, list]) => list.length);
}
