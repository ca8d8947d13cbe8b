// The fonts and images the page carries, and their form as the generated `assets.mjs` module.
import fs from 'node:fs';
import { FONT_SOURCES } from './fonts.mjs';
import { buildImages } from './images.mjs';

export function readFonts() {
  return new Map([...FONT_SOURCES].map(([name, file]) => [name, fs.readFileSync(file).toString('base64')]));
}

export function collectAssets() {
  return { fonts: readFonts(), images: buildImages() };
}

// Families that share one file share one text in the script.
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
  const fonts = table(assets.fonts);
  const images = table(assets.images);
  const declarations = texts.map((text, i) => `const asset${i} = ${JSON.stringify(text)};`).join('\n');
  return `${declarations}\nexport const assets = {\n  fonts: ${fonts},\n  images: ${images},\n};\n`;
}
