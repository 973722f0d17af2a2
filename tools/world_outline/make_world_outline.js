// Makes the globe's world outline file, data/WorldOutlineData.dat: the largest land masses' coasts and the Great Lakes' shores.
//
// Usage, from the repository's top folder (the build and the tests never run this):
//   apt-get install gmt gmt-gshhg-low        # the Great Lakes' shores
//   npm ci --prefix tools/world_outline      # world-atlas, topojson-client, simplify-js
//   node tools/world_outline/make_world_outline.js [output file]   # default: data/WorldOutlineData.dat
//
// The file holds one point a line, "x,y,z" in whole km, Earth-centred, z the polar axis (north
// positive); a line "0,0,0" ends each polyline. The outline is turned about z so that Saginaw Bay
// lies where the "Saginaw 1" comets strike the globe.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const topojson = require('topojson-client');
const simplify = require('simplify-js');
const landTopology = require('world-atlas/land-50m.json');

const EARTH_RADIUS = 6371;  // km
// The globe draws a segment from each of its first 750 points to the next and turns those 750
// points with the Earth, so a file of at most 750 lines is drawn and turned whole.
const POINT_BUDGET = 750;
// Land masses, islands and inland seas at least this large (km²) are kept; smaller ones are dropped.
const MIN_AREA_KM2 = 100000;
// The Great Lakes: GSHHG's lake shores (level 2) of at least this area (km²) in this box.
const LAKES_REGION = '-93/-75/40/50';
const LAKES_MIN_AREA_KM2 = 15000;
// The lakes are drawn finer than the land, so that Saginaw Bay keeps its shape where the comets strike.
const LAKES_TOLERANCE_KM = 20;
const SAGINAW_BAY = { lat: 43.9, lon: -83.7 };  // degrees, west negative

const DEG = Math.PI / 180;

// --- Where the "Saginaw 1" comets strike ---------------------------------------------------------

// Flies the globe's "Saginaw 1" body as the globe does, one-second steps under the Earth's gravity
// with its distance and acceleration kept in single precision, and returns its position at the
// frame of first contact (the distance before that frame's move within size + Earth radius).
function saginawContactPoint() {
  const gm = 6.67408e-11 * 5.972e24;  // m³/s²
  const size = 15;                    // km
  let [x, y, z] = [3621.3, -16197.5, 22169.8];
  let [vx, vy, vz] = [-15.9, 30.6, -34];
  for (let frame = 0; frame < 100000; frame++) {
    const dist = Math.fround(Math.sqrt(x * x + y * y + z * z));
    const acc = Math.fround(gm / (dist * dist) / 1e9);
    const pull = Math.fround(acc / dist);
    if (dist < Math.fround(size + EARTH_RADIUS)) return [x, y, z];
    vx += -x * pull; vy += -y * pull; vz += -z * pull;
    x += vx; y += vy; z += vz;
  }
  throw new Error('the "Saginaw 1" body never reaches the Earth');
}

// --- Geometry on the sphere ----------------------------------------------------------------------

function unitVector([lon, lat]) {
  const across = Math.cos(lat * DEG);
  return [across * Math.cos(lon * DEG), across * Math.sin(lon * DEG), Math.sin(lat * DEG)];
}

const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const scale = (a, s) => [a[0] * s, a[1] * s, a[2] * s];
const normalise = (a) => scale(a, 1 / Math.sqrt(dot(a, a)));

// An azimuthal equidistant projection (km) about the mean direction of the points: distances from
// the centre are true, so a simplification tolerance in km means about the same everywhere.
function projectAboutCentre(lonLats) {
  const units = lonLats.map(unitVector);
  const centre = normalise(units.reduce((s, u) => [s[0] + u[0], s[1] + u[1], s[2] + u[2]], [0, 0, 0]));
  const helper = Math.abs(centre[2]) < 0.9 ? [0, 0, 1] : [1, 0, 0];
  const east = normalise(cross(helper, centre));
  const north = cross(centre, east);
  return units.map((u, index) => {
    const angle = Math.acos(Math.max(-1, Math.min(1, dot(centre, u))));
    const side = [dot(u, east), dot(u, north)];
    const length = Math.hypot(side[0], side[1]);
    const k = length > 0 ? EARTH_RADIUS * angle / length : 0;
    return { x: side[0] * k, y: side[1] * k, index };
  });
}

function ringAreaKm2(ring) {
  const p = projectAboutCentre(ring);
  let twice = 0;
  for (let i = 0; i + 1 < p.length; i++) twice += p[i].x * p[i + 1].y - p[i + 1].x * p[i].y;
  return Math.abs(twice) / 2;
}

const samePoint = (a, b) => a[0] === b[0] && a[1] === b[1];
const isClosed = (line) => line.length > 2 && samePoint(line[0], line[line.length - 1]);

// --- Sources -------------------------------------------------------------------------------------

// The land rings of Natural Earth's 1:50m land, cut into polylines where they run along the
// date line (a cut of the data, not a coast). The ring round the South Pole is no coast either.
function landOutlines() {
  const land = topojson.feature(landTopology, landTopology.objects.land);
  const geometries = land.type === 'FeatureCollection' ? land.features.map((f) => f.geometry)
                                                      : [land.geometry];
  const outlines = [];
  for (const geometry of geometries) {
    const polygons = geometry.type === 'Polygon' ? [geometry.coordinates] : geometry.coordinates;
    for (const ring of polygons.flat()) {
      if (ring.every(([, lat]) => Math.abs(lat) > 89)) continue;
      const area = ringAreaKm2(ring);
      for (const line of cutAtDateLine(ring)) outlines.push({ line, area });
    }
  }
  return outlines;
}

function cutAtDateLine(ring) {
  const onDateLine = ([lon]) => Math.abs(lon) > 179.99;
  const alongDateLine = (a, b) => onDateLine(a) && onDateLine(b) && a[1] !== b[1];
  const firstCut = ring.findIndex((point, i) => i + 1 < ring.length && alongDateLine(point, ring[i + 1]));
  if (firstCut < 0) return [ring];
  // Start just after a cut, so that the ring's closing joins its last piece to its first.
  const open = ring.slice(0, -1);
  const turned = open.slice(firstCut + 1).concat(open.slice(0, firstCut + 1));
  const pieces = [[turned[0]]];
  for (let i = 1; i < turned.length; i++) {
    if (alongDateLine(turned[i - 1], turned[i])) pieces.push([]);
    pieces[pieces.length - 1].push(turned[i]);
  }
  return pieces.filter((p) => p.length >= 2);
}

// GSHHG's Great Lakes shores, as GMT dumps them: pieces cut at the edges of GSHHG's bins, joined
// here again into closed rings where one piece ends where the next begins.
function greatLakesOutlines() {
  const workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'outline-'));  // GMT leaves a history file
  let text;
  try {
    const args = ['coast', `-R${LAKES_REGION}`, '-Di', `-A${LAKES_MIN_AREA_KM2}/2/2`, '-W', '-M'];
    text = execFileSync('gmt', args, { cwd: workDir, encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] });
  } finally {
    fs.rmSync(workDir, { recursive: true, force: true });
  }
  const pieces = [];
  for (const row of text.split('\n')) {
    if (row.startsWith('>')) pieces.push([]);
    else if (row.trim() !== '') pieces[pieces.length - 1].push(row.trim().split(/\s+/).map(Number));
  }
  const key = ([lon, lat]) => `${lon.toFixed(6)},${lat.toFixed(6)}`;
  const byStart = new Map();
  for (const piece of pieces.filter((p) => p.length >= 2 && !isClosed(p))) byStart.set(key(piece[0]), piece);
  const rings = pieces.filter(isClosed);
  while (byStart.size > 0) {
    const [firstKey, first] = byStart.entries().next().value;
    byStart.delete(firstKey);
    const ring = first.slice();
    while (key(ring[ring.length - 1]) !== key(ring[0])) {
      const next = byStart.get(key(ring[ring.length - 1]));
      if (!next) throw new Error(`a lake shore piece has no continuation at ${key(ring[ring.length - 1])}`);
      byStart.delete(key(next[0]));
      ring.push(...next.slice(1));
    }
    rings.push(ring);
  }
  return rings.map((ring) => ({ line: ring, area: ringAreaKm2(ring) }));
}

// --- Choosing and writing the points -------------------------------------------------------------

function simplified(line, toleranceKm) {
  const kept = simplify(projectAboutCentre(line), toleranceKm, true).map((p) => line[p.index]);
  if (isClosed(line) && kept.length < 4) return [];  // a ring needs three corners and its closing point
  return kept.length >= 2 ? kept : [];
}

// Each polyline costs its points and one break line.
const cost = (lines) => lines.reduce((sum, line) => sum + line.length + 1, 0);

// The smallest tolerance (km, to 0.1 km) at which the outlines fit the budget.
function fitToBudget(outlines, budget) {
  let low = 0.1;
  let high = 500;
  const at = (tolerance) => outlines.map((o) => simplified(o.line, tolerance)).filter((l) => l.length > 0);
  while (high - low > 0.1) {
    const middle = (low + high) / 2;
    if (cost(at(middle)) <= budget) high = middle;
    else low = middle;
  }
  return { tolerance: high, lines: at(high) };
}

function toTurnedKm([lon, lat], turn) {
  const u = unitVector([lon + turn / DEG, lat]);
  return u.map((c) => Math.round(c * EARTH_RADIUS));
}

function main() {
  const output = process.argv[2] || path.join(__dirname, '..', '..', 'data', 'WorldOutlineData.dat');
  const contact = saginawContactPoint();
  const turn = Math.atan2(contact[1], contact[0]) - SAGINAW_BAY.lon * DEG;

  const lakes = greatLakesOutlines().map((o) => simplified(o.line, LAKES_TOLERANCE_KM))
                                    .filter((l) => l.length > 0);
  const land = landOutlines().filter((o) => o.area >= MIN_AREA_KM2).sort((a, b) => b.area - a.area);
  const { tolerance, lines: coasts } = fitToBudget(land, POINT_BUDGET - cost(lakes));
  const lines = coasts.concat(lakes);

  const rows = [];
  for (const line of lines) {
    const points = [];
    for (const point of line) {
      const [x, y, z] = toTurnedKm(point, turn);
      if (x === 0 && y === 0) throw new Error(`a point on the polar axis would read as a break: ${point}`);
      const row = `${x},${y},${z}`;
      if (row !== points[points.length - 1]) points.push(row);  // whole km can join neighbours
    }
    if (points.length >= 2) rows.push(...points, '0,0,0');
  }
  if (rows.length > POINT_BUDGET) throw new Error(`${rows.length} points, more than ${POINT_BUDGET}`);
  fs.writeFileSync(output, rows.join('\n') + '\n');

  const contactLat = Math.asin(contact[2] / Math.hypot(...contact)) / DEG;
  process.stderr.write(`${output}: ${rows.length} points, ${lines.length} polylines each ending in a break; ` +
                       `coasts within ${tolerance.toFixed(1)} km, lakes within ${LAKES_TOLERANCE_KM} km; ` +
                       `"Saginaw 1" contact at ${contactLat.toFixed(3)} N; ` +
                       `turn ${(turn / DEG).toFixed(3)} degrees about z\n`);
}

main();
