// graph.js - The schema as an SVG graph laid out by dagre (a global from the
// vendored dagre.min.js): attributes as boxes, each dependency as edges from
// its left side to its right side, joined at a dot when the left side is not
// a single attribute.

import {setText} from "./notation.js";

const svgNamespace = "http://www.w3.org/2000/svg";
// dagre's layout grows faster than linearly; beyond this the picture is
// unreadable anyway.
const largestAttributes = 120;
const largestDependencies = 240;
const characterWidth = 8.6;  // 14px monospace
const nodeHeight = 28;

function svgElement(tag, attributes = {}) {
  const node = document.createElementNS(svgNamespace, tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
  return node;
}

function violationsByLeftSide(report) {
  const byLeftSide = new Map();
  for (const v of report.violations ?? []) {
    const key = setText(v.lhs);
    if (!byLeftSide.has(key)) byLeftSide.set(key, new Set());
    for (const name of v.rhs) byLeftSide.get(key).add(name);
  }
  return byLeftSide;
}

// A smooth curve through dagre's bend points: each inner point is the
// control point of a quadratic piece ending halfway to the next.
function pathOf(points) {
  const at = (p) => `${p.x.toFixed(1)},${p.y.toFixed(1)}`;
  let path = `M${at(points[0])}`;
  for (let i = 1; i + 1 < points.length; ++i) {
    const next = points[i + 1];
    const middle = i + 2 < points.length
        ? {x: (points[i].x + next.x) / 2, y: (points[i].y + next.y) / 2} : next;
    path += ` Q${at(points[i])} ${at(middle)}`;
  }
  if (points.length === 2) path += ` L${at(points[1])}`;
  return path;
}

function arrowMarker(id, className) {
  const marker = svgElement("marker", {
    id, viewBox: "0 0 10 10", refX: "9", refY: "5",
    markerUnits: "userSpaceOnUse", markerWidth: "10", markerHeight: "10",
    orient: "auto-start-reverse",
  });
  marker.append(svgElement("path", {d: "M0,0 L10,5 L0,10 z", class: className}));
  return marker;
}

export function drawGraph(container, report) {
  container.replaceChildren();
  const attributes = report.relation;
  const dependencies = report.dependencies;
  if (attributes.length > largestAttributes || dependencies.length > largestDependencies) {
    const note = document.createElement("p");
    note.className = "note";
    note.textContent = `The graph is drawn for up to ${largestAttributes} attributes and ` +
        `${largestDependencies} dependencies; this schema has ${attributes.length} and ` +
        `${dependencies.length}.`;
    container.append(note);
    return;
  }
  if (typeof dagre === "undefined") return;

  const prime = new Set(report.prime ?? []);
  const violating = violationsByLeftSide(report);
  const graph = new dagre.graphlib.Graph({multigraph: true});
  graph.setGraph({rankdir: "LR", nodesep: 18, ranksep: 48, marginx: 8, marginy: 8});
  graph.setDefaultEdgeLabel(() => ({}));
  for (const name of attributes) {
    graph.setNode(`a:${name}`, {width: name.length * characterWidth + 18, height: nodeHeight});
  }
  dependencies.forEach((d, index) => {
    const broken = violating.get(setText(d.lhs)) ?? new Set();
    const edge = (from, to, attribute) => graph.setEdge(from, to,
        {dependency: index, broken: attribute ? broken.has(attribute) : broken.size > 0,
         arrow: attribute !== null},
        `${index}:${from}:${to}`);
    if (d.lhs.length === 1) {
      for (const name of d.rhs) edge(`a:${d.lhs[0]}`, `a:${name}`, name);
      return;
    }
    // Several attributes meet at a junction, with an arrow each (the legend
    // says so); the empty left side gets a labelled one: {} -> {A}.
    const junction = `d:${index}`;
    graph.setNode(junction, d.lhs.length ? {width: 8, height: 8}
                                          : {width: 3 * characterWidth, height: nodeHeight});
    const rightBroken = d.rhs.filter((name) => broken.has(name));
    for (const name of d.lhs) {
      graph.setEdge(`a:${name}`, junction,
          {dependency: index, broken: rightBroken.length > 0, arrow: true},
          `${index}:${name}:in`);
    }
    for (const name of d.rhs) edge(junction, `a:${name}`, name);
  });
  dagre.layout(graph);

  // Edges that dagre turns round to break a cycle may leave the box it
  // reports, so the picture's box is measured here.
  const box = {left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity};
  const include = (x, y) => {
    box.left = Math.min(box.left, x); box.right = Math.max(box.right, x);
    box.top = Math.min(box.top, y); box.bottom = Math.max(box.bottom, y);
  };
  for (const id of graph.nodes()) {
    const node = graph.node(id);
    include(node.x - node.width / 2, node.y - node.height / 2);
    include(node.x + node.width / 2, node.y + node.height / 2);
  }
  for (const e of graph.edges()) for (const p of graph.edge(e).points) include(p.x, p.y);
  const margin = 8;
  const width = Math.ceil(box.right - box.left + 2 * margin);
  const height = Math.ceil(box.bottom - box.top + 2 * margin);
  const svg = svgElement("svg", {
    viewBox: `${Math.floor(box.left - margin)} ${Math.floor(box.top - margin)} ${width} ${height}`,
    width: String(width), height: String(height),
    role: "img", "aria-labelledby": "graph-title",
  });
  const title = svgElement("title", {id: "graph-title"});
  title.textContent = `${attributes.length} attributes and ${dependencies.length} dependencies; ` +
      `prime attributes ${report.prime ? setText(report.prime) : "not known"}`;
  const defs = svgElement("defs");
  defs.append(arrowMarker("arrow", "arrow"), arrowMarker("arrow-violating", "arrow violating"));
  svg.append(title, defs);

  for (const e of graph.edges()) {
    const label = graph.edge(e);
    const group = svgElement("g", {class: label.broken ? "dependency violating" : "dependency"});
    const path = svgElement("path", {class: "edge", d: pathOf(label.points)});
    if (label.arrow) path.setAttribute("marker-end", `url(#${label.broken ? "arrow-violating" : "arrow"})`);
    const tip = svgElement("title");
    tip.textContent = `${setText(dependencies[label.dependency].lhs)} -> ` +
        `${setText(dependencies[label.dependency].rhs)}${label.broken ? " (breaks the next normal form)" : ""}`;
    group.append(tip, path);
    svg.append(group);
  }
  for (const id of graph.nodes()) {
    const node = graph.node(id);
    if (id.startsWith("d:")) {
      const d = dependencies[Number(id.slice(2))];
      const broken = (violating.get(setText(d.lhs))?.size ?? 0) > 0;
      const group = svgElement("g", {class: broken ? "violating" : ""});
      if (d.lhs.length) {
        group.append(svgElement("circle", {class: "junction", cx: node.x, cy: node.y, r: 4}));
      } else {
        const text = svgElement("text", {x: node.x, y: node.y + 5, "text-anchor": "middle", class: "junction"});
        text.textContent = "{}";
        group.append(text);
      }
      svg.append(group);
      continue;
    }
    const name = id.slice(2);
    const group = svgElement("g", {class: prime.has(name) ? "attribute prime" : "attribute", "data-name": name});
    const tip = svgElement("title");
    tip.textContent = `${name}${prime.has(name) ? " (prime)" : ""}`;
    group.append(tip,
        svgElement("rect", {x: node.x - node.width / 2, y: node.y - node.height / 2,
                            width: node.width, height: node.height, rx: 5}));
    const text = svgElement("text", {x: node.x, y: node.y + 5, "text-anchor": "middle"});
    text.textContent = name;
    group.append(text);
    svg.append(group);
  }
  container.append(svg);
}

/// Marks the given attributes (a key the user picked).
export function selectAttributes(container, names) {
  const chosen = new Set(names);
  for (const node of container.querySelectorAll("g.attribute")) {
    node.classList.toggle("selected", chosen.has(node.dataset.name));
  }
}
