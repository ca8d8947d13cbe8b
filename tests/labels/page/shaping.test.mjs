import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFonts } from '../../../src/labels/page/bundle/assets.mjs';
import { isMarkFreeText, withoutMarkFeatures, shapeWithoutMarksWherePossible } from '../../../src/labels/page/js/shaping.mjs';
import { fontFromBase64 } from './harness.mjs';

function sameLayout(font, text) {
  const a = font.layout(text);
  const b = font.layout(text, withoutMarkFeatures());
  return (
    a.glyphs.length === b.glyphs.length &&
    a.glyphs.every((glyph, i) => glyph.id === b.glyphs[i].id) &&
    a.positions.every((p, i) => ['xAdvance', 'yAdvance', 'xOffset', 'yOffset'].every((k) => p[k] === b.positions[i][k]))
  );
}

test('every font sets the mark-free characters alike with and without its mark lookups', () => {
  for (const [name, base64] of readFonts()) {
    const font = fontFromBase64(base64);
    const chars = font.characterSet.filter((c) => c >= 0x20 && isMarkFreeText(String.fromCodePoint(c))).map((c) => String.fromCodePoint(c));
    assert.ok(chars.length > 250, name);  // Latin and Cyrillic at least
    // Each character between letters, and runs of neighbours for what a lookup takes from context.
    const texts = chars.map((c) => `a${c}о`);
    for (let i = 0; i < chars.length; i += 40) texts.push(chars.slice(i, i + 40).join(''));
    const differing = texts.filter((text) => !sameLayout(font, text));
    assert.deepEqual(differing, [], name);
  }
});

test('the fonts do move glyphs by their mark lookups outside those characters', () => {
  // What the check above would miss if the features were never applied.
  const font = fontFromBase64(readFonts().get('Roboto'));
  assert.ok(!sameLayout(font, 'е\u0301'));
  assert.equal(isMarkFreeText('е\u0301'), false);
});

test('a document is set without mark lookups only when every text keeps to those characters', () => {
  const cell = (text) => ({ table: { widths: ['*'], body: [[{ text, fontSize: 8, font: 'Arial', margin: [0, 0, 0, 0] }]] } });
  const cases = [
    ['Russian text, signs and prices', [cell('Футболка «Север» № 5 — 1 990,00 ₽, 100% хлопок ™')], true],
    ['Latin with accents and line breaks', [cell('Crème brûlée\nŁódź, Ørsted')], true],
    ['a combining accent', [cell('Мука́')], false],
    ['a Cyrillic combining sign', [cell('ѻ҃')], false],
    ['a modifier letter some fonts set as a mark', [cell('a\u02DE')], false],
    ['Greek', [cell('αβγ')], false],
    ['a character outside the basic plane', [cell('Подарок 🎁')], false],
    ['a bad text deep in a table', [cell('ok'), { table: { body: [[{ stack: [{ text: ['x', { text: 'е\u0301' }] }] }]] } }], false],
    ['image and SVG sources are not text', [{ svg: '<svg><text>е\u0301</text></svg>' }, { image: 'data:image/png;base64,\u0301' }, cell('ok')], true],
    ['no content', [], true],
  ];
  for (const [name, content, expected] of cases) {
    const document = { content, defaultStyle: { font: 'Arial' } };
    assert.equal(shapeWithoutMarksWherePossible(document), expected, name);
    assert.deepEqual(document.defaultStyle, expected ? { font: 'Arial', fontFeatures: { mark: false, mkmk: false } } : { font: 'Arial' }, name);
  }
});
