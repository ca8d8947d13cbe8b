import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFonts } from '../../../src/labels/page/bundle/assets.mjs';
import { FONT_FAMILIES, ROBOTO_BOLD_FILE } from '../../../src/labels/page/js/fonts.mjs';
import { base64ToBytes } from '../../../src/labels/page/js/base64.mjs';
import { fontFromBase64 } from './harness.mjs';

const NEEDED = 'АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя₽№«»—–…×°%';

test('every font the page carries has Russian text, "₽" and the label signs', () => {
  const fonts = readFonts();
  assert.deepEqual([...fonts.keys()], [...FONT_FAMILIES, ROBOTO_BOLD_FILE]);
  for (const [name, base64] of fonts) {
    const font = fontFromBase64(base64);
    const missing = [...NEEDED].filter((ch) => !font.hasGlyphForCodePoint(ch.codePointAt(0)));
    assert.deepEqual(missing, [], name);
    // The PDF embeds a subset of each font it uses.
    const { noEmbedding, viewOnly, noSubsetting, bitmapOnly } = font['OS/2'].fsType;
    assert.deepEqual([noEmbedding, viewOnly, noSubsetting, bitmapOnly], [false, false, false, false], name);
  }
});

test('pdfmake gets each font file byte for byte', () => {
  const fonts = readFonts();
  const cases = [['empty', ''], ['one byte', 'AA=='], ['two bytes', '//8='], ['Roboto', fonts.get('Roboto')]];
  for (const [name, base64] of cases) {
    const bytes = base64ToBytes(base64);
    assert.ok(bytes instanceof ArrayBuffer, name);
    assert.ok(Buffer.from(bytes).equals(Buffer.from(base64, 'base64')), name);
  }
});
