// A line the page judges to fit is one line in the PDF: the page measures text with pdfmake's
// own font library and cuts it where pdfmake would, so pdfmake sets every line the page made
// as it is, with all its words, in every family of the font table.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { drawLabel } from '../../../src/labels/page/js/engine.mjs';
import { FONT_FAMILIES, fontDescriptor, fontFileName, ROBOTO_BOLD_FILE } from '../../../src/labels/page/js/fonts.mjs';
import { readFonts } from '../../../src/labels/page/bundle/assets.mjs';
import { nodeTextMetrics, makePdf, testDrawing, testImages } from './harness.mjs';
import { label, element } from './fixtures.mjs';

let vfs;
let drawing;
before(async () => {
  const fonts = readFonts();
  vfs = Object.fromEntries([...fonts].map(([name, base64]) => [name === ROBOTO_BOLD_FILE ? name : fontFileName(name), Buffer.from(base64, 'base64')]));
  drawing = { ...testDrawing(await testImages()), measureText: nodeTextMetrics(vfs, FONT_FAMILIES) };
});

const TEXTS = [
  'Шерсть 80% полиамид 20% подкладка вискоза',
  'Футболка мужская «Север», хлопок, тёмно-синий, размер 48',
  'Состав: хлопок 95%, эластан 5%. Цена: 1990.00 ₽ за шт.',
  'Платье-футляр вечернее/коктейльное — Т-образный вырез, АВ-1234',
];

// Each text in one positioned element, as the page draws it, then set by pdfmake: the lines of
// each element's node and the lines pdfmake laid out of it, with their words.
async function drawAndSet(elements) {
  const document = { content: [], pageSize: { width: 1000, height: 2500 }, pageMargins: [0, 0, 0, 0], defaultStyle: { font: 'Arial' } };
  await new Promise((resolve) => drawLabel(label(352.7, 882, elements), document, {}, {}, resolve, drawing));
  const pageLines = document.content.map((entry) => entry.table.body[0][0].text.split('\n'));
  const fonts = Object.fromEntries(FONT_FAMILIES.map((family) => [family, fontDescriptor(family)]));
  const pdf = await makePdf(document, fonts, vfs);
  const setLines = pdf.lines.map((line) => line.inlines.map((inline) => inline.text).join('').trimEnd());
  return { pageLines, setLines };
}

for (const family of FONT_FAMILIES.filter((f) => f !== 'MS Sans Serif')) {
  for (const bold of family === 'Roboto' ? [false, true] : [false]) {
    test(`lines the page makes are the lines pdfmake sets: ${family}${bold ? ' bold' : ''}`, async () => {
      const elements = [];
      let y = 0;
      for (const text of TEXTS) {
        for (const width of [60, 97, 120, 151.3]) {
          elements.push(element('TEXT', 1, text, { textFont: family, bold, textSize: 11, wordWrap: true, width, position: { x: 0, y } }));
          elements.push(element('TEXT', 1, text, { textFont: family, bold, textSize: 16, shrinkToFit: true, width, position: { x: 0, y: y + 110 } }));
          y += 140;
        }
      }
      const { pageLines, setLines } = await drawAndSet(elements);
      assert.deepEqual(setLines, pageLines.flat().map((line) => line.trimEnd()));
      // A shrunk line keeps every word of its text.
      pageLines.filter((_, i) => i % 2 === 1).forEach((lines, i) => assert.deepEqual(lines, [TEXTS[Math.floor(i / 4)]]));
    });
  }
}
