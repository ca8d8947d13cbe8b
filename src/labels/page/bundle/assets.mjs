// The fonts and images the page uses: the images as the generated `assets.mjs` module of the
// script, the fonts as a table the render child hands out one font at a time.
import fs from 'node:fs';
import { FONT_SOURCES } from './fonts.mjs';
import { buildImages } from './images.mjs';

export function readFonts() {
  return new Map([...FONT_SOURCES].map(([name, file]) => [name, fs.readFileSync(file).toString('base64')]));
}

export function collectAssets() {
  return { fonts: readFonts(), images: buildImages() };
}

// One line per name of the font table, "name<TAB>base64"; a name whose file an earlier name
// already holds says "name<TAB>@earlier name" instead, so a shared file is stored once.
// Only the fonts a template names cross into the page, and a script without them starts sooner.
export function fontTable(fonts) {
  const first = new Map();
  const lines = [];
  for (const [name, base64] of fonts) {
    if (/[\t\n@]/.test(name)) throw new Error(`font name ${JSON.stringify(name)} does not fit the table`);
    lines.push(`${name}\t${first.has(base64) ? `@${first.get(base64)}` : base64}\n`);
    if (!first.has(base64)) first.set(base64, name);
  }
  return lines.join('');
}

// Images that share one picture share one text in the script.
export function assetsModule(assets) {
  const texts = [];
  const textIndex = new Map();
  const constant = (text) => {
    if (!textIndex.has(text)) {
      textIndex.set(text, texts.length);
      texts.push(text);
    }
    return `asset${textIndex.get(text)}`;
  };
  const table = (map) => `new Map([\n${[...map].map(([key, text]) => `  [${JSON.stringify(key)}, ${constant(text)}],`).join('\n')}\n])`;
  const images = table(assets.images);
  const declarations = texts.map((text, i) => `const asset${i} = ${JSON.stringify(text)};`).join('\n');
  return `${declarations}\nexport const assets = {\n  images: ${images},\n};\n`;
}
