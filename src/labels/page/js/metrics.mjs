// Text widths as the PDF sets the text. pdfmake cuts a line into words where its line
// breaker allows a break (each word with the blanks after it) and measures each word with
// pdfkit's font, fontkit's advance widths and kerning of the font file itself; it keeps a line
// whole while the words' sum fits. The page measures the same words of the same files through
// the same library, so a line it judged to fit is one line in the PDF. (The browser's canvas
// reads some fonts about 0.7 % narrower, more than a shrunk text's margin.)
import { fontDescriptor } from './fonts.mjs';
import { isMarkFreeText, withoutMarkFeatures } from './shaping.mjs';

// The ends of the words pdfmake cuts `text` into; the last is the text's end.
export function wordEnds(LineBreaker, text) {
  const ends = [];
  const breaker = new LineBreaker(text);
  for (let next = breaker.nextBreak(); next; next = breaker.nextBreak()) ends.push(next.position);
  return ends;
}

// `pdfkit` is a pdfkit document whose `font(file)` opens the page's font files (pdfmake's own
// document in the page); `LineBreaker` pdfmake's line breaker. Returns width(text, font) in
// points, `font` being { family, bold, size } as a text node sets it.
export function textMetrics(pdfkit, LineBreaker) {
  // A word's width is linear in the size: kept per file and word at 1000 points.
  const widths = new Map();
  const wordWidth = (file, word) => {
    const key = `${file}\u0000${word}`;
    let width = widths.get(key);
    if (width === undefined) {
      // Marks are shaped only where there are marks, as the document is (shaping.mjs).
      const features = isMarkFreeText(word) ? withoutMarkFeatures() : undefined;
      width = pdfkit.font(file, 1000).widthOfString(word, { features });
      widths.set(key, width);
    }
    return width;
  };
  return (text, { family, bold, size }) => {
    const faces = fontDescriptor(family);
    const file = bold ? faces.bold : faces.normal;
    // pdfmake sets a tab as four blanks.
    const spread = text.replace(/\t/g, '    ');
    let width = 0;
    let start = 0;
    for (const end of wordEnds(LineBreaker, spread)) {
      width += (wordWidth(file, spread.slice(start, end)) * size) / 1000;
      start = end;
    }
    return width;
  };
}

// Opens every face the families use, so a font file that cannot be read fails here and not
// half-way through a drawing.
export function openFaces(pdfkit, families) {
  for (const family of families) {
    const { normal, bold } = fontDescriptor(family);
    pdfkit.font(normal);
    pdfkit.font(bold);
  }
}
