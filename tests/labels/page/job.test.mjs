import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { startLabelPage, WATCHDOG_MS } from '../../../src/labels/page/js/job.mjs';
import { readFonts } from '../../../src/labels/page/bundle/assets.mjs';
import { SESSION, nodePage, testDrawing, testImages } from './harness.mjs';
import { productData, builtInLabel, label, element, jobText } from './fixtures.mjs';

let fonts;
let drawing;
before(async () => {
  fonts = readFonts();
  // The page measures text itself, with the fonts of the job (nodePage's textMetrics).
  drawing = testDrawing(await testImages());
});

// Runs the page until its first reply and a little longer, to see that no second one comes.
async function run(job, options = {}) {
  const host = nodePage({ job, fonts: options.fonts ?? fonts, drawing: options.drawing ?? drawing });
  const state = startLabelPage(host.page);
  for (let i = 0; i < 400 && host.posted.length === 0; i += 1) await new Promise((r) => setTimeout(r, 5));
  await new Promise((r) => setTimeout(r, 20));
  return { ...host, state, replies: host.posted.map((text) => JSON.parse(text)), text: host.posted[0] };
}

const withElements = (elements, session = SESSION) => jobText(label(58, 40, elements), productData(), session);
const text = (value, params = {}, type = 'TEXT') => element(type, 1, value, params);

test('a job is answered with the session and the PDF in base64', async () => {
  const { replies, text: reply } = await run(jobText(builtInLabel()));
  assert.equal(replies.length, 1);
  assert.deepEqual(Object.keys(replies[0]), ['session', 'pdf']);
  assert.equal(replies[0].session, SESSION);
  assert.match(reply, /"pdf":"[A-Za-z0-9+/]+=*"}$/);
  assert.equal(Buffer.from(replies[0].pdf, 'base64').subarray(0, 5).toString(), '%PDF-');
});

test('jobs the page refuses fail with the stage they reached', async () => {
  const big = 'x'.repeat(262145);
  const cases = [
    ['no job', undefined, { error: true, stage: 'start' }],
    ['not JSON', '{', { error: true, stage: 'start' }],
    ['a job text over its limit', JSON.stringify({ session: SESSION, pad: big.slice(40) }), { error: true, stage: 'start' }],
    ['an uppercase session', withElements([text('a')], SESSION.toUpperCase()), { error: true, stage: 'start', session: SESSION.toUpperCase() }],
    ['a session of 63 digits', withElements([text('a')], SESSION.slice(1)), { error: true, stage: 'start', session: SESSION.slice(1) }],
    ['no elements', withElements([]), { error: true, stage: 'start', session: SESSION }],
    ['129 elements', withElements(Array.from({ length: 129 }, () => text('a'))), { error: true, stage: 'start', session: SESSION }],
    ['a font outside the table', withElements([text('a', { textFont: 'Verdana' })]), { error: true, stage: 'validation', session: SESSION }],
    ['params that are not JSON', withElements([{ ...text('a'), params: '{' }]), { error: true, stage: 'validation', session: SESSION }],
    ['no params', withElements([{ type: 'TEXT', row: 1, text: 'a', align: 'LEFT' }]), { error: true, stage: 'validation', session: SESSION }],
    ['a text of 16,385 units', withElements([text('я'.repeat(16385))]), { error: true, stage: 'validation', session: SESSION }],
    ['a barcode of 513 characters', withElements([text('1'.repeat(513), {}, 'BARCODE')]), { error: true, stage: 'validation', session: SESSION }],
    ['an empty barcode', withElements([text('${product.view.model.description}', {}, 'BARCODE')]), { error: true, stage: 'validation', session: SESSION }],
    ['a path the data lacks', withElements([text('${product.weight}')]), { error: true, stage: 'validation', session: SESSION }],
    ['the date without parentheses', withElements([text('${todayDate}')]), { error: true, stage: 'validation', session: SESSION }],
    ['a blank in a path', withElements([text('${product.name }')]), { error: true, stage: 'validation', session: SESSION }],
    ['a script in a placeholder', withElements([text("${constructor.constructor('alert(1)')()}")]), { error: true, stage: 'validation', session: SESSION }],
    ['a symbology outside the list', withElements([text('a', { type: 'upca' })]), { error: true, stage: 'validation', session: SESSION }],
    ['a scale over 10 as a text', withElements([text('a', { scale: '11' })]), { error: true, stage: 'validation', session: SESSION }],
    ['an icon that is not built in', withElements([text('', { icon: 'NO_SUCH' }, 'IMAGE')]), { error: true, stage: 'draw', session: SESSION }],
    ['a label that needs two pages', withElements(Array.from({ length: 20 }, (_, i) => element('TEXT', i + 1, 'строка', { textSize: 12 }))), { error: true, stage: 'pdf', session: SESSION }],
  ];
  for (const [name, job, expected] of cases) {
    const { replies, text: reply } = await run(job);
    assert.deepEqual(replies, [expected], name);
    assert.deepEqual(Object.keys(JSON.parse(reply)), Object.keys(expected), name);
  }
});

test('jobs near the limits pass their checks', async () => {
  const cases = [
    ['128 elements', Array.from({ length: 128 }, () => element('LINE', 1, '', {}))],
    ['a font of the table', [text('a', { textFont: 'Roboto' })]],
    ['the date placeholder', [text('${todayDate()}')]],
    ['a scale of 10', [text('a', { scale: 10 })]],
    ['a scale that is no number', [text('a', { scale: 'abc' })]],
    ['a text of 16,384 units in one cell', [text('я'.repeat(16384), { textSize: 1, maxLines: 1 })]],
    ['a script as text is only printed', [text('<script>alert(1)</script>')]],
  ];
  for (const [name, elements] of cases) {
    const { replies } = await run(withElements(elements));
    assert.equal(replies.length, 1, name);
    assert.equal(typeof replies[0].pdf, 'string', `${name}: ${JSON.stringify(replies[0])}`);
  }
});

test('a font file that does not read fails the job when it is handed to pdfmake', async () => {
  const broken = new Map(fonts).set('Arial', Buffer.from('not a font').toString('base64'));
  const { replies } = await run(jobText(builtInLabel()), { fonts: broken });
  assert.deepEqual(replies, [{ error: true, stage: 'vfs', session: SESSION }]);
});

test('a font the host does not hand out fails the job in the fonts stage', async () => {
  const withoutTimes = new Map([...fonts].filter(([name]) => name !== 'Times New Roman'));
  const { replies } = await run(withElements([text('a', { textFont: 'Times New Roman' })]), { fonts: withoutTimes });
  assert.deepEqual(replies, [{ error: true, stage: 'fonts', session: SESSION }]);
});

test('only the families a label can set text in are asked for, in table order', async () => {
  const cases = [
    ['the default font alone', [text('a')], ['Arial']],
    ['Roboto with its bold face', [text('a', { textFont: 'Roboto' })], ['Arial', 'Roboto', 'Roboto-Bold.ttf']],
    ['each family once', [text('a', { textFont: 'Tahoma' }), text('b', { textFont: 'Courier' }), text('c', { textFont: 'Tahoma' })], ['Arial', 'Courier', 'Tahoma']],
    ['a family outside the table', [text('a', { textFont: 'Verdana' })], ['Arial']],
    ['params that are not JSON', [{ ...text('a'), params: '{' }, text('b', { textFont: 'Georgia' })], ['Arial', 'Georgia']],
    ['a font named by a barcode', [text('1', { textFont: 'Comic Sans MS', type: 'code128' }, 'BARCODE')], ['Arial', 'Comic Sans MS']],
  ];
  for (const [name, elements, asked] of cases) {
    const host = await run(withElements(elements));
    assert.deepEqual(host.asked, asked, name);
  }
});

test('the watchdog answers a stalled drawing once and nothing after a reply', async () => {
  const stalled = testDrawing(drawing.images, { loadImage: () => {} });
  const host = await run(withElements([text('', { icon: 'PET' }, 'IMAGE')]), { drawing: stalled });
  assert.deepEqual(host.replies, []);
  assert.deepEqual(host.timers.map((t) => t.ms), [WATCHDOG_MS]);
  host.timers[0].callback();
  host.timers[0].callback();
  host.listeners.error.forEach((listener) => listener({}));
  assert.deepEqual(host.posted.map((t) => JSON.parse(t)), [{ error: true, stage: 'draw', session: SESSION }]);

  const done = await run(jobText(builtInLabel()));
  done.timers[0].callback();
  done.listeners.unhandledrejection.forEach((listener) => listener({}));
  assert.equal(done.posted.length, 1);
  assert.equal(done.state.stage, 'pdf');
});

test('an error event before the job has a session answers without one', async () => {
  const host = nodePage({ job: new Promise(() => {}), fonts, drawing });
  startLabelPage(host.page);
  host.listeners.error.forEach((listener) => listener({}));
  assert.deepEqual(host.posted, ['{"error":true,"stage":"start"}']);
});
