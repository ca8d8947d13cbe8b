// The workstation's template check and the page read placeholders by one grammar: the table
// both sides run is tests/labels/placeholder_cases.json.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { placeholderContents, isFillablePlaceholder, renderText } from '../../../src/labels/page/js/template_text.mjs';
import { drawLabel } from '../../../src/labels/page/js/engine.mjs';
import { testDrawing, testImages } from './harness.mjs';
import { productData, label, element } from './fixtures.mjs';

const cases = JSON.parse(fs.readFileSync(new URL('../placeholder_cases.json', import.meta.url), 'utf8'));

// Data in which every path exists, so that only the grammar decides.
const everything = new Proxy({}, {
  getOwnPropertyDescriptor: () => ({ value: everything, writable: true, enumerable: true, configurable: true }),
  get: () => everything,
});

test('the page accepts exactly the placeholders the workstation accepts', () => {
  for (const { name, text, accepted } of cases) {
    const fillable = placeholderContents(text).every((content) => isFillablePlaceholder(content, everything));
    assert.equal(fillable, accepted, name);
  }
});

test('every accepted placeholder is substituted', () => {
  for (const { name, text, accepted } of cases) {
    if (!accepted) continue;
    const rendered = renderText(text, everything, new Date(2026, 2, 5));
    for (const content of placeholderContents(text)) {
      assert.ok(!rendered.includes(`\${${content}}`), `${name}: \${${content}} left raw`);
    }
  }
});

// As an element's condition, against the data the workstation builds for a product: a
// placeholder the grammar accepts is judged by its value, "${product_name}" is a text of its
// own, one the grammar refuses names nothing and one outside the placeholder characters stays
// as written.
test('an element with each text as its condition is drawn or skipped as the table says', async () => {
  const drawing = testDrawing(await testImages());
  for (const { name, text, drawn } of cases) {
    const document = { content: [] };
    const elements = [element('TEXT', 1, 'X', { textSize: 8 }, { condition: text })];
    await new Promise((resolve) => drawLabel(label(58, 40, elements), document, productData(), {}, resolve, drawing));
    assert.equal(document.content.length, drawn ? 1 : 0, name);
  }
});
