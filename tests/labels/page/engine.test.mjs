import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { drawLabel } from '../../../src/labels/page/js/engine.mjs';
import { pushToRowCell } from '../../../src/labels/page/js/placement.mjs';
import { testDrawing, testImages } from './harness.mjs';
import { productData, label, element } from './fixtures.mjs';

let drawing;
before(async () => {
  drawing = testDrawing(await testImages());
});

function draw(elements, data = productData()) {
  const document = { content: [] };
  return new Promise((resolve) => drawLabel(label(58, 40, elements), document, data, {}, () => resolve(document), drawing));
}

const text = (row, value, extra = {}, params = {}) => element('TEXT', row, value, { textSize: 8, ...params }, extra);
const cellTexts = (document) => document.content.map((entry) => entry.table.body[0].map((cell) => cell.text));

test('an element is drawn when its condition renders to any text', async () => {
  const cases = [
    ['no condition', undefined, true],
    ['an empty condition', '', true],
    ['a text that is there', '${product.view.model.brand.name}', true],
    ['"0" counts as true', '0', true],
    ['"false" counts as true', 'false', true],
    ['a path the data lacks', '${product.brand}', false],
    ['an empty value', '${product.view.model.description}', false],
    ['"_" is no placeholder character', '${product_name}', true],
    ['a placeholder the grammar refuses', '${a-b}', false],
    ['the date the drawing adds', '${currentDate}', true],
  ];
  for (const [name, condition, drawn] of cases) {
    const document = await draw([text(1, 'X', { condition })]);
    assert.equal(document.content.length, drawn ? 1 : 0, name);
  }
  const empty = productData();
  empty.product.view.model.brand.name = '';
  assert.equal((await draw([text(1, 'X', { condition: '${product.view.model.brand.name}' })], empty)).content.length, 0);
});

test('elements of one row share it in equal columns', async () => {
  const two = await draw([text(1, 'A'), text(1, 'B')]);
  assert.deepEqual(two.content[0].table.widths, ['*', '*']);
  assert.deepEqual(cellTexts(two), [['A', 'B']]);
  const three = await draw([text(1, 'A'), text(1, 'B'), text(1, 'C')]);
  assert.deepEqual(three.content[0].table.widths, ['*', '*', '*']);
  assert.equal(three.content[0].layout, 'noBorders');
});

test('a skipped row gets an empty placeholder row before the next one', async () => {
  const document = await draw([text(1, 'A'), text(3, 'C')]);
  assert.deepEqual(cellTexts(document), [['A'], [], ['C']]);
});

// A row first skipped and named by a later element keeps that element's output.
test('an element named into a placeholder row appears in it', async () => {
  const document = await draw([text(1, 'A'), text(3, 'C'), text(2, 'B')]);
  assert.deepEqual(cellTexts(document), [['A'], ['B'], ['C']]);
});

test('a positioned text with a width sits in a one-cell table raised by its padding', async () => {
  const document = await draw([text(1, 'Поз', {}, { width: 100, position: { x: 10, y: 20 } })]);
  const [placed] = document.content;
  assert.deepEqual(placed.absolutePosition, { x: 10, y: 18 });
  assert.deepEqual(placed.table.widths, [100]);
  assert.equal(placed.table.body[0][0].text, 'Поз');
});

test('positioned nodes follow the flow rows in the order they were added', async () => {
  const document = await draw([
    text(1, 'поз1', {}, { position: { x: 1, y: 2 }, __layoutId: 'first' }),
    text(1, 'поток'),
    element('LINE', 2, '', { width: 10, height: 1, position: { x: 0, y: 5 } }),
  ]);
  assert.equal(document.content.length, 3);
  assert.equal(document.content[0].table.body[0][0].text, 'поток');
  assert.deepEqual(document.content[1].absolutePosition, { x: 1, y: 2 });
  assert.equal(document.content[1].id, 'first');
  assert.ok(document.content[2].canvas);
  assert.equal(document.absoluteContent, undefined);
});

test('an image or svg placed at a position is aligned left', () => {
  const document = { content: [], absoluteContent: [] };
  pushToRowCell(document, 1, { svg: '<svg/>', alignment: 'center' }, { position: { x: 3, y: 4 } });
  pushToRowCell(document, 1, { image: 'data:', alignment: 'right' }, { position: { x: 5, y: 6 } });
  assert.deepEqual(document.absoluteContent.map((n) => [n.alignment, n.absolutePosition]), [
    ['left', { x: 3, y: 4 }],
    ['left', { x: 5, y: 6 }],
  ]);
});

test('flow rows are padded and cut to their widths', async () => {
  const document = { content: [] };
  const data = productData();
  const elements = [text(1, 'A'), element('LAUNDRY', 2, 'iron1', { onlyIcons: true })];
  await new Promise((resolve) => drawLabel(label(58, 40, elements), document, data, {}, resolve, drawing));
  for (const entry of document.content) {
    for (const row of entry.table.body) assert.equal(row.length, entry.table.widths.length);
  }
});

test('a template whose conditions all fail completes with no content', async () => {
  const document = await draw([text(1, 'A', { condition: '${product.brand}' }), text(2, 'B', { condition: '${missing}' })]);
  assert.deepEqual(document.content, []);
});

test('drawing completes after the images have loaded, in template order', async () => {
  const document = await draw([element('IMAGE', 1, '', { icon: 'PET' }), text(1, 'после')]);
  assert.deepEqual(document.content[0].table.body[0].map((cell) => Boolean(cell.image)), [true, false]);
});

test('an element of an unknown type fails at once', () => {
  const document = { content: [] };
  assert.throws(() => drawLabel(label(58, 40, [element('TABLE_COLUMN', 1, 'x', {})]), document, productData(), {}, () => {}, drawing), {
    name: 'ApplicationError',
  });
});
