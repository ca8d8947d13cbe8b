// The EAC mark as the page embeds it: the built JPEG, read back pixel by pixel, shows the
// three letters in their proportions (tests/labels/eac_mark.json, which the real render's
// test reads from the PDF too).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { execFileSync } from 'node:child_process';
import { buildImages } from '../../../src/labels/page/bundle/images.mjs';

// A binary PGM or PPM as rows of grey levels.
function greyRows(pnm) {
  const header = /^(P[56])\s+(\d+)\s+(\d+)\s+(\d+)\s/.exec(pnm.toString('latin1', 0, 64));
  const [, kind, width, height] = header;
  const channels = kind === 'P6' ? 3 : 1;
  const start = header[0].length;
  return Array.from({ length: Number(height) }, (_, y) =>
    Array.from({ length: Number(width) }, (_, x) => pnm[start + (y * Number(width) + x) * channels]),
  );
}

// The dark runs of a row (pixels darker than mid-grey, side by side) as [first, last] modules.
function darkRuns(row, origin, module) {
  const runs = [];
  const toModule = (x) => Math.round((x - origin) / module) + 0; // + 0 turns -0 into 0
  let start = -1;
  row.forEach((grey, x) => {
    const dark = grey < 128;
    if (dark && start < 0) start = x;
    if (start >= 0 && (!dark || x === row.length - 1)) {
      const end = dark ? x + 1 : x;
      runs.push([toModule(start), toModule(end) - 1]);
      start = -1;
    }
  });
  return runs;
}

const mark = JSON.parse(fs.readFileSync(new URL('../eac_mark.json', import.meta.url), 'utf8'));

test('the EAC image is the mark: E, A and C on a square of 20 modules', () => {
  const url = buildImages().get('/images/eac.jpg');
  const jpeg = Buffer.from(url.replace(/^data:image\/jpeg;base64,/, ''), 'base64');
  const rows = greyRows(execFileSync('jpegtopnm', [], { input: jpeg, stdio: ['pipe', 'pipe', 'ignore'] }));
  assert.equal(rows.length, 56);
  assert.equal(rows[0].length, 65);
  for (const { row, runs } of mark.rows) {
    const y = Math.floor(mark.y + (row + 0.5) * mark.module);
    assert.deepEqual(darkRuns(rows[y], mark.x, mark.module), runs, `module row ${row}`);
  }
  // Light all round the square.
  for (const y of [0, 1, 54, 55]) assert.deepEqual(darkRuns(rows[y], mark.x, mark.module), [], `pixel row ${y}`);
});
