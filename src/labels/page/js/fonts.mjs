// The nine font families a template may name, and how pdfmake finds their files.
export const FONT_FAMILIES = [
  'Arial', 'Roboto', 'Courier', 'Georgia', 'Times New Roman',
  'Palatino Linotype', 'Comic Sans MS', 'Tahoma', 'MS Sans Serif',
];
export const ROBOTO_BOLD_FILE = 'Roboto-Bold.ttf';

export const fontFileName = (family) => `${family}.ttf`;

// Only Roboto has a bold face; bold text in the other families is set in their regular face.
export function fontDescriptor(family) {
  const file = fontFileName(family);
  return { normal: file, bold: family === 'Roboto' ? ROBOTO_BOLD_FILE : file, italics: file, bolditalics: file };
}

// The families of the table that a label can set text in: the default font and every
// `textFont` its elements name, in table order. Params that do not read as an object name
// nothing here; the element checks refuse them later.
export function familiesUsedBy(elements, defaultFamily) {
  const named = new Set([defaultFamily]);
  for (const element of elements) {
    let params;
    try {
      params = JSON.parse(element?.params);
    } catch {
      continue;
    }
    if (params !== null && typeof params === 'object') named.add(params.textFont);
  }
  return FONT_FAMILIES.filter((family) => named.has(family));
}
