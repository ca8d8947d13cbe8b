import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { splitToLines, drawTextParams, drawRepeatedText } from '../../../src/labels/page/js/text.mjs';
import { drawImage, drawLaundry, drawLine, resolveImage } from '../../../src/labels/page/js/images.mjs';
import { halfEm, testDrawing, testImages, pngDataUrl } from './harness.mjs';
import { productData, label, element } from './fixtures.mjs';

let drawing;
before(async () => {
  drawing = testDrawing(await testImages());
});

// Every character is 10 wide.
const tens = (text) => halfEm(text, { size: 20 });

test('lines are filled greedily and cut at the limit', () => {
  const cases = [
    ['no wrap keeps the tokens that fit', 'один два три', 80, 1, ['один два']],
    ['wrap with two lines of four', 'aaa bbb ccc ddd', 40, 2, ['aaa ', 'bbb ']],
    ['no limit', 'aaa bbb ccc', 40, Infinity, ['aaa ', 'bbb ', 'ccc']],
    ['a long word is broken between characters', 'abcdefghij', 40, Infinity, ['abcd', 'efgh', 'ij']],
    ['separators that fit stay at the line end', 'ab - cd', 50, Infinity, ['ab - ', 'cd']],
    ['separators that do not fit begin the next line', 'abcd  ef', 40, Infinity, ['abcd', '  ef']],
    ['whole code points', '😀😀😀', 20, Infinity, ['😀😀', '😀']],
    ['a character wider than the line is dropped', 'ab', 5, Infinity, []],
    ['limit zero gives no lines', 'abc', 100, 0, []],
    ['an empty text gives no lines', '', 100, Infinity, []],
  ];
  for (const [name, text, width, limit, expected] of cases) {
    assert.deepEqual(splitToLines(tens, text, width, limit), expected, name);
  }
});

function drawOne(type, params, extra = {}, data = productData(), labelWidth = 164.4) {
  const document = { content: [], absoluteContent: [] };
  const context = { label: { imageWidth: labelWidth, width: 58, height: 40, imageHeight: 113.4 }, applicationData: {}, platform: drawing, now: drawing.now() };
  const el = element(type, 1, extra.text ?? 'Текст', params, extra);
  return { document, context, el, data };
}

const nodes = (document) => [...document.content.flatMap((row) => row.table?.body[0] ?? [row]), ...document.absoluteContent];

test('text nodes carry the font, size, lines and margins', () => {
  const { document, context, el, data } = drawOne('TEXT', { textFont: 'Roboto', textSize: 10, bold: false, color: '#123456', wordWrap: true, maxLines: 2 }, { text: 'aaaa bbbb cccc', marginLeft: 2, marginRight: 2, align: 'CENTER' }, productData(), 54);
  drawTextParams(el, JSON.parse(el.params), context, document, data);
  assert.deepEqual(nodes(document), [
    { text: 'aaaa bbbb \ncccc', fontSize: 10, font: 'Roboto', bold: false, color: '#123456', alignment: 'center', margin: [2, 0, 2, 0] },
  ]);
});

test('text sizes and line limits fall back as templates expect', () => {
  const cases = [
    ['no size', {}, 16, 1],
    ['size zero', { textSize: 0 }, 16, 1],
    ['size as a text', { textSize: '12.5' }, 12.5, 1],
    ['maxLines null gives no lines', { textSize: 4, wordWrap: true, maxLines: null }, 4, 0],
    ['maxLines absent is no limit', { textSize: 4, wordWrap: true, width: 8 }, 4, 3],
  ];
  for (const [name, params, size, lines] of cases) {
    const { document, context, el, data } = drawOne('TEXT', params, { text: 'abc def ghi' });
    drawTextParams(el, params, context, document, data);
    const [node] = nodes(document);
    assert.equal(node.fontSize, size, name);
    assert.equal(node.text === '' ? 0 : node.text.split('\n').length, lines, name);
  }
});

test('shrink to fit scales the size to the width', () => {
  // 25 characters at size 16 measure 200.
  const { document, context, el, data } = drawOne('TEXT', { shrinkToFit: true, width: 100 }, { text: 'x'.repeat(25) });
  drawTextParams(el, JSON.parse(el.params), context, document, data);
  assert.ok(Math.abs(nodes(document)[0].fontSize - 7.96) < 1e-9);
});

test('a stretched positioned text becomes an escaped SVG', () => {
  const params = { textScaleX: 0.8, position: { x: 5, y: 6 }, textSize: 10, width: 120, color: '"red"' };
  const { document, context, el, data } = drawOne('TEXT', params, { text: 'A & <b>' });
  drawTextParams(el, params, context, document, data);
  const [node] = nodes(document);
  assert.equal(node.width, 120);
  assert.equal(node.height, 14);
  assert.deepEqual(node.absolutePosition, { x: 5, y: 6 });
  assert.match(node.svg, /transform="scale\(0\.8 1\)">A &amp; &lt;b&gt;<\/text>/);
  assert.match(node.svg, /fill="&quot;red&quot;"/);
});

test('repeated texts draw each item, or once against the whole data', () => {
  const data = { ...productData(), lines: [{ name: 'первый' }, null, { name: 'второй' }, { other: 1 }] };
  const vertical = drawOne('REPEATED_TEXT', { property: 'lines', position: { x: 10, y: 20 }, repeat: { version: 1, layout: 'vertical', gap: 2, itemHeight: 10 }, width: 100 }, { text: '${name}' }, data);
  let called = 0;
  drawRepeatedText(vertical.el, vertical.context, vertical.document, data, () => (called += 1));
  assert.deepEqual(nodes(vertical.document).map((n) => [n.absolutePosition.y, n.table.body[0][0].text]), [[18, 'первый'], [30, 'второй'], [42, '']]);
  const single = drawOne('REPEATED_TEXT', { position: { x: 10, y: 20 }, repeat: { version: 1, layout: 'single', gap: 0, itemHeight: 10 } }, { text: '${product.size}' }, data);
  drawRepeatedText(single.el, single.context, single.document, data, () => (called += 1));
  assert.deepEqual(nodes(single.document).map((n) => n.text ?? n.table.body[0][0].text), ['48']);
  assert.equal(called, 2);
});

test('a line is drawn only from numbers', () => {
  const cases = [
    ['a bar', { width: 100, height: 1, position: { x: 0, y: 20 } }, { x: 0, y: 20 }],
    ['a width as a text', { width: '100', height: 1, position: { x: 0, y: 20 } }, null],
    ['no position', { width: 100, height: 1 }, null],
    ['a zero height', { width: 100, height: 0, position: { x: 0, y: 20 } }, null],
  ];
  for (const [name, params, at] of cases) {
    const document = { content: [], absoluteContent: [] };
    let called = false;
    drawLine(element('LINE', 1, '', params), document, () => (called = true));
    assert.ok(called, name);
    if (!at) assert.deepEqual(document.absoluteContent, [], name);
    else {
      assert.deepEqual(document.absoluteContent, [{ absolutePosition: at, canvas: [{ type: 'rect', x: 0, y: 0, w: 100, h: 1, color: '#000000', lineWidth: 0 }] }], name);
    }
  }
});

const drawAsync = (drawer, type, params, extra, pick = nodes) =>
  new Promise((resolve) => {
    const { document, context, el, data } = drawOne(type, params, extra);
    drawer(el, context, document, data, () => resolve(pick(document)));
  });
const content = (document) => document.content;

test('images are drawn at their natural size unless sized', async () => {
  const cases = [
    [{ icon: 'EAC' }, {}, [65, 56]],
    [{ icon: 'EAC', width: 30, height: 26 }, {}, [30, 26]],
    [{}, { text: '/images/laundry/iron2.png' }, [50, 50]],
    [{ icon: 'CHESTNY_ZNAK' }, {}, [500, 215]],
  ];
  for (const [params, extra, size] of cases) {
    const [node] = await drawAsync(drawImage, 'IMAGE', params, extra);
    assert.deepEqual([node.width, node.height], size, JSON.stringify(params));
    assert.match(node.image, /^data:image\/png;base64,/);
  }
});

test('an image that is not built in fails the drawing at once', () => {
  const cases = [
    [{ icon: 'NO_SUCH_ICON' }, {}],
    [{}, { text: 'https://example.test/a.png' }],
    [{}, { text: 'photo.jpg' }],
    [{}, { text: pngDataUrl(2, 2) }],
  ];
  for (const [params, extra] of cases) {
    const { document, context, el, data } = drawOne('IMAGE', params, extra);
    assert.throws(() => drawImage(el, context, document, data, () => {}), { name: 'ApplicationError', message: 'Unsupported image' });
  }
});

test('image data URLs are accepted up to their limit', () => {
  const images = new Map();
  const prefix = 'data:image/png;base64,';
  const atLimit = prefix + 'A'.repeat(6291456 - prefix.length);
  assert.equal(resolveImage(atLimit, images), atLimit);
  assert.throws(() => resolveImage(`${atLimit}A`, images), { message: 'Unsupported image' });
  assert.throws(() => resolveImage('data:image/svg+xml;base64,AAAA', images), { message: 'Unsupported image' });
});

test('laundry symbols are laid out as a table or a line', async () => {
  const column = await drawAsync(drawLaundry, 'LAUNDRY', { onlyIcons: true }, { text: 'washing_30, iron1' }, content);
  const [table] = column;
  assert.deepEqual(table.table.widths, [50]);
  assert.deepEqual(table.table.body.map((row) => row.map((cell) => [cell.width, cell.height])), [[[50, 50]], [[50, 50]]]);

  const line = await drawAsync(drawLaundry, 'LAUNDRY', { horizontal: true, innerMarginTop: 3, textSize: 7 }, { text: 'bleach,nobleach', marginLeft: 1 }, content);
  assert.deepEqual(line[0].columns.map((c) => [c.image ? 'image' : c.text, c.margin[0]]), [['image', 1], ['', 0], ['image', 3], ['', 0]]);

  assert.deepEqual(await drawAsync(drawLaundry, 'LAUNDRY', {}, { text: ' , ' }, content), []);
  const { document, context, el, data } = drawOne('LAUNDRY', {}, { text: 'washing_30, washing_31' });
  assert.throws(() => drawLaundry(el, context, document, data, () => {}), { message: 'Unsupported image' });
});
