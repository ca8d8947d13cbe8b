// What pdfmake is asked to shape text with. A font's mark-attachment lookups (GPOS "mark" and
// "mkmk") are among the largest tables fontkit decodes before it sets a first line: tens of
// milliseconds for Roboto or Palatino Linotype on every render. They move nothing unless the
// text has a glyph the font classes as a mark, and for the characters below none of the
// table's fonts has one: the page's tests set each such character in every font with and
// without them and get the same glyphs at the same places. So a document whose texts all keep
// to these characters (Latin, Cyrillic, punctuation, currency and letterlike signs, less their
// combining marks) is set without those lookups, and any other keeps them.
const MARK_FREE_BLOCKS = /^[\u0000-\u024F\u0400-\u052F\u2000-\u206F\u20A0-\u20CF\u2100-\u214F]*$/;
const COMBINING = /\p{M}/u;

export const withoutMarkFeatures = () => ({ mark: false, mkmk: false });

export const isMarkFreeText = (text) => MARK_FREE_BLOCKS.test(text) && !COMBINING.test(text);

// Every string of a document's content but the image and SVG sources: texts, and the
// property values beside them, which are plain ASCII.
function everyTextIsMarkFree(node) {
  if (typeof node === 'string') return isMarkFreeText(node);
  if (Array.isArray(node)) return node.every(everyTextIsMarkFree);
  if (node === null || typeof node !== 'object') return true;
  return Object.entries(node).every(([key, value]) => key === 'svg' || key === 'image' || everyTextIsMarkFree(value));
}

// Sets the document's shaping features when its texts allow it; returns whether it did.
export function shapeWithoutMarksWherePossible(document) {
  if (!everyTextIsMarkFree(document.content)) return false;
  document.defaultStyle = { ...document.defaultStyle, fontFeatures: withoutMarkFeatures() };
  return true;
}
