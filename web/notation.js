// notation.js - Sets and dependencies written as the notation writes them.
// The report's arrays are already in set order, so nothing is sorted here.

// A name as the report's prose writes it (fdnormal's notation_writer): a
// notation name as it is; any other as the names notation writes it,
// double-quoted (a '"' doubled) unless it reads back as one word.
const notationName = /^[A-Za-z0-9]{1,80}$/;

function isWordChar(name, i) {
  const c = name.charCodeAt(i);
  if (c >= 0x80) return c !== 0x2192 && c !== 0x2205;
  if (name[i] === "-") return name[i + 1] !== ">";
  return /[A-Za-z0-9_]/.test(name[i]);
}

export function nameText(name) {
  if (notationName.test(name)) return name;
  let word = name.length > 0;
  for (let i = 0; word && i < name.length; ++i) word = isWordChar(name, i);
  if (word && !/^[A-Z]{2,}$/.test(name)) return name;
  return `"${name.replaceAll('"', '""')}"`;
}

export function setText(names) {
  return `{${names.map(nameText).join(",")}}`;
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
