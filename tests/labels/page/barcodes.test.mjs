import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import vm from 'node:vm';
import { barcodeLibrary } from '../../../src/labels/page/build.mjs';
import {
  BARCODE_TYPES, eanCheckDigit, isValid, validBarcode, barcodeOptions, sizedLinearBarcode, linearModuleLimits, drawBarcodeSVG,
} from '../../../src/labels/page/js/barcodes.mjs';
import { drawLabel } from '../../../src/labels/page/js/engine.mjs';
import { bwipjs, testDrawing, testImages } from './harness.mjs';
import { productData, label, element } from './fixtures.mjs';

let drawing;
before(async () => {
  drawing = testDrawing(await testImages());
});

test('EAN check digits follow GS1', () => {
  assert.equal(eanCheckDigit('460700123456'), 2);
  assert.equal(eanCheckDigit('9638507'), 4);
  const cases = [
    ['4607001234562', true],
    ['4607001234561', false],
    ['96385074', true],
    ['96385075', false],
    ['460700123456', false],
    ['46070O1234562', false],
    ['', false],
  ];
  for (const [text, valid] of cases) assert.equal(isValid(text), valid, text);
});

test('an EAN that is not valid is drawn as Code 128', () => {
  const cases = [
    ['ean13', '4607001234562', 'ean13'],
    ['ean13', '4607001234561', 'code128'],
    ['ean8', '4607001234562', 'ean13'],
    ['ean13', '96385074', 'ean8'],
    ['ean13', 'FT-2041', 'code128'],
    ['qrcode', 'FT-2041', 'qrcode'],
  ];
  for (const [type, text, expected] of cases) {
    const params = { type };
    validBarcode(params, text);
    assert.equal(params.type, expected, `${type} ${text}`);
  }
});

test('two-dimensional symbols default to scale 2 and size 10', () => {
  assert.deepEqual(barcodeOptions({ type: 'qrcode' }, 'x'), {
    bcid: 'qrcode', text: 'x', textxalign: 'center', textyalign: 'below', textcolor: '000000', textsize: 10,
    monochrome: true, parsefnc: true, scaleX: 2, scaleY: 2, height: 10, width: 10,
  });
  const linear = barcodeOptions({ type: 'code128', scale: 0, includeText: true }, 'x');
  assert.equal(linear.scale, 1);
  assert.equal(linear.height, undefined);
});

test('module widths are limited per symbology and printer', () => {
  assert.deepEqual(
    [[203, 'ean13'], [203, 'code128'], [300, 'ean8'], [300, 'code128']].map(([dpi, s]) => {
      const l = linearModuleLimits(s, dpi);
      return [l.lowerWhole, l.upperWhole, Number(l.lower.toFixed(5)), Number(l.upper.toFixed(5))];
    }),
    [[3, 5, 2.10992, 5.2748], [2, 8, 2, 8.12], [4, 7, 3.11811, 7.79528], [3, 12, 2.95276, 12]],
  );
});

const options = (type = 'ean13', height = 10) => barcodeOptions({ type, height, includeText: true }, type === 'ean13' ? '4607001234562' : 'FT-2041');
const make = (opts) => bwipjs.toSVG(opts);

test('print settings of a sized barcode are checked', () => {
  const cases = [
    ['whole dots in range', options(), { version: 1, dpi: 203, moduleDots: 3 }, null],
    ['too narrow at 203 dpi', options(), { version: 1, dpi: 203, moduleDots: 2 }, 'Invalid linear barcode module size'],
    ['too narrow at 300 dpi', options(), { version: 1, dpi: 300, moduleDots: 3 }, 'Invalid linear barcode module size'],
    ['in range at 300 dpi', options(), { version: 1, dpi: 300, moduleDots: 4 }, null],
    ['fractional dots, version 2', options(), { version: 2, dpi: 203, moduleDots: 2.5 }, null],
    ['fractional dots, version 1', options(), { version: 1, dpi: 203, moduleDots: 2.5 }, 'Invalid linear barcode settings'],
    ['another resolution', options(), { version: 1, dpi: 600, moduleDots: 3 }, 'Invalid linear barcode settings'],
    ['not an object', options(), 'yes', 'Invalid linear barcode settings'],
    ['invalid on a QR code', options('qrcode'), { version: 3 }, 'Invalid linear barcode settings'],
    ['no bar height', options('code128', 0), { version: 1, dpi: 203, moduleDots: 2 }, 'Invalid barcode height'],
  ];
  for (const [name, opts, settings, error] of cases) {
    if (error) assert.throws(() => sizedLinearBarcode(opts, settings, make), { name: 'ApplicationError', message: error }, name);
    else assert.ok(sizedLinearBarcode(opts, settings, make), name);
  }
  assert.equal(sizedLinearBarcode(options('qrcode'), { version: 1, dpi: 203, moduleDots: 3 }, make), null);
});

test('a sized EAN-13 is its modules in printer dots with its quiet zones', () => {
  const sized = sizedLinearBarcode(options(), { version: 1, dpi: 203, moduleDots: 3 }, make);
  const modulePoints = (3 * 72) / 203;
  assert.ok(Math.abs(modulePoints - 1.064) < 1e-3);
  // 95 modules of bars and 11 + 7 of quiet zone; bwip-js adds one drawing unit of 1/3 module.
  assert.ok(Math.abs(sized.width - (113 + 1 / 3) * modulePoints) < 1e-9, `${sized.width}`);
  assert.match(sized.svg, new RegExp(`^<svg xmlns="http://www.w3.org/2000/svg" width="${sized.width}" height="${sized.height}" viewBox="0 0 ${sized.width} ${sized.height}"><g transform="scale\\(`));
  assert.match(sized.svg, /<\/g><\/svg>\s*$/);
});

function drawBarcode(params, text = '${product.barcode}', labelWidth = 164.40944881889766) {
  const document = { content: [], absoluteContent: [] };
  const context = { label: { imageWidth: labelWidth, imageHeight: 113.38582677165356 }, applicationData: {}, platform: drawing, now: drawing.now() };
  let called = false;
  drawBarcodeSVG(element('BARCODE', 1, text, params), context, document, productData(), () => (called = true));
  assert.ok(called);
  return [...document.content, ...document.absoluteContent];
}

test('a sized barcode must lie on the label', () => {
  const settings = { version: 1, dpi: 203, moduleDots: 3 };
  const width = sizedLinearBarcode(options('ean13', 8), settings, make).width;
  const cases = [
    ['inside', 0, 0, true],
    ['0.02 beyond the right edge', 164.40944881889766 - width + 0.02, 0, true],
    ['0.04 beyond the right edge', 164.40944881889766 - width + 0.04, 0, false],
    ['left of the label', -1, 0, false],
  ];
  for (const [name, x, y, inside] of cases) {
    const params = { type: 'ean13', height: 8, includeText: true, linearBarcode: settings, position: { x, y } };
    if (inside) assert.equal(drawBarcode(params).length, 1, name);
    else assert.throws(() => drawBarcode(params), { message: 'Штрихкод не помещается на этикетке. Измените его ширину или расположение.' }, name);
  }
});

test('a barcode that cannot be drawn is left out unless it has print settings', () => {
  const cases = [
    ['settings null', { type: 'ean13', linearBarcode: null }, '${product.barcode}', 0],
    ['gs1 without an application identifier', { type: 'gs1datamatrix' }, 'ABC', 0],
    ['no type, a valid EAN-13', {}, '${product.barcode}', 1],
    ['no type, another text', {}, 'FT-2041', 1],
    ['a QR code', { type: 'qrcode' }, 'https://brovik.example', 1],
  ];
  for (const [name, params, text, count] of cases) assert.equal(drawBarcode(params, text).length, count, name);
  assert.throws(() => drawBarcode({ type: 'gs1datamatrix', linearBarcode: { version: 1, dpi: 203, moduleDots: 3 } }, 'ABC'));
  assert.throws(() => drawBarcode({ type: 'code128', linearBarcode: { version: 1, dpi: 203, moduleDots: 3 } }, 'FT'), { message: 'Invalid barcode height' });
});

test('a sized barcode that cannot be made fails before anything is drawn', () => {
  const document = { content: [] };
  const elements = [
    element('TEXT', 1, 'до', {}),
    element('BARCODE', 2, '${product.barcode}', { type: 'ean13', height: 8, linearBarcode: { version: 1, dpi: 203, moduleDots: 9 } }),
  ];
  assert.throws(() => drawLabel(label(58, 40, elements), document, productData(), {}, () => {}, drawing), { message: 'Invalid linear barcode module size' });
  assert.deepEqual(document.content, []);
  // A barcode whose condition fails is not checked.
  elements[1].condition = '${product.brand}';
  let done = false;
  drawLabel(label(58, 40, elements), { content: [] }, productData(), {}, () => (done = true), drawing);
  assert.ok(done);
});

test('the page carries bwip-js for exactly the allowed symbologies, drawing as the whole package', () => {
  const window = {};
  vm.runInContext(barcodeLibrary(), vm.createContext({ window }));
  const carried = window.bwipjs;
  assert.deepEqual([...carried.symbologies].sort(), [...BARCODE_TYPES].sort());
  const cases = [
    { bcid: 'code128', text: 'FT-2041 / 48' },
    { bcid: 'ean13', text: '4607001234562', includetext: true, textsize: 7, height: 9 },
    { bcid: 'ean8', text: '96385074', includetext: true },
    { bcid: 'qrcode', text: 'https://brovik.example/p/101 Футболка', scale: 2 },
    { bcid: 'datamatrix', text: '0104607001234562215abcDEF\u001d93Zz9x', scale: 3 },
    { bcid: 'gs1datamatrix', text: '(01)04607001234562(21)5abcDEF' },
  ];
  for (const options of cases) {
    assert.equal(carried.toSVG({ ...options }), bwipjs.toSVG({ ...options }), options.bcid);
  }
  for (const bcid of ['pdf417', 'toString', '__proto__']) {
    assert.throws(() => carried.toSVG({ bcid, text: '1' }), /unknown encoder/, bcid);
  }
});
