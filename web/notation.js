// notation.js - Sets and dependencies written as the notation writes them.
// The report's arrays are already in set order, so nothing is sorted here.

export function setText(names) {
  return `{${names.join(",")}}`;
}

export function dependencyText(dependency) {
  return `${setText(dependency.lhs)} -> ${setText(dependency.rhs)}`;
}

export function sameSet(x, y) {
  return x.length === y.length && x.every((name, i) => name === y[i]);
}

export function isSubset(part, whole) {
  const members = new Set(whole);
  return part.every((name) => members.has(name));
}
