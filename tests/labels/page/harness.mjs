// Stand-ins for what the label page takes from the web view, so the page's code and its
// built script run under node: text measured with the real font files, images loaded from
// their data URLs, pdfmake and bwip-js from the pinned packages.
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import path from 'node:path';

const PAGE = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../../src/labels/page');
const require = createRequire(path.join(PAGE, 'package.json'));
export const pagePath = (...parts) => path.join(PAGE, ...parts);

const fontkit = require('@foliojs-fork/fontkit');
const PdfPrinter = require('pdfmake/src/printer.js');
export const bwipjs = require('bwip-js');

export const SESSION = 'a'.repeat(32) + '0123456789abcdef'.repeat(2);

// A canvas 2D context that measures with fontkit fonts by family, as the browser measures
// with the fonts the page added to its document.
export function measuringContext(fontsByFamily) {
  return {
    font: '',
    measureText(text) {
      const match = /^(?:bold )?([\d.e+-]+)px (.+)$/.exec(this.font);
      const font = match && fontsByFamily.get(match[2]);
      if (!font) throw new Error(`no font for "${this.font}"`);
      return { width: (font.layout(text).advanceWidth / font.unitsPerEm) * Number(match[1]) };
    },
  };
}

export const fontFromBase64 = (base64) => fontkit.create(Buffer.from(base64, 'base64'));

// Natural size of a data URL's image: PNG header, JPEG frame, or the SVG root's attributes.
export function dataUrlImage(source) {
  try {
    return imageOf(source);
  } catch {
    return null;
  }
}

function imageOf(source) {
  const match = /^data:image\/(png|jpeg|svg\+xml);base64,(.*)$/.exec(source);
  if (!match) return null;
  const bytes = Buffer.from(match[2], 'base64');
  if (match[1] === 'svg+xml') {
    const root = /<svg[^>]* width="(\d+)" height="(\d+)"/.exec(bytes.toString());
    const png = execFileSync('rsvg-convert', ['--format=png'], { input: bytes });
    return { image: `data:image/png;base64,${png.toString('base64')}`, width: Number(root[1]), height: Number(root[2]) };
  }
  if (match[1] === 'png') return { image: source, width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
  for (let offset = 2; offset + 9 < bytes.length; offset += 2 + bytes.readUInt16BE(offset + 2)) {
    const marker = bytes[offset + 1];
    if (marker >= 0xc0 && marker <= 0xc3) {
      return { image: source, width: bytes.readUInt16BE(offset + 7), height: bytes.readUInt16BE(offset + 5) };
    }
  }
  return null;
}

// pdfmake as node runs it, reading the fonts from the page's file table.
export function makePdf(definition, fonts, vfs) {
  const files = {};
  const file = (name) => (files[name] ??= Buffer.from(vfs[name], 'base64'));
  const descriptors = Object.fromEntries(
    Object.entries(fonts).map(([family, faces]) => [family, Object.fromEntries(Object.entries(faces).map(([k, v]) => [k, file(v)]))]),
  );
  return new Promise((resolve, reject) => {
    const doc = new PdfPrinter(descriptors).createPdfKitDocument(definition);
    const chunks = [];
    doc.on('data', (chunk) => chunks.push(chunk));
    doc.on('error', reject);
    doc.on('end', () => resolve({ bytes: new Uint8Array(Buffer.concat(chunks)), pageCount: doc._pdfMakePages.length }));
    doc.end();
  });
}

// The page box of every page of a PDF, in points.
export function mediaBoxes(pdf) {
  return Array.from(Buffer.from(pdf).toString('latin1').matchAll(/\/MediaBox \[([\d.\s-]+)\]/g), (m) =>
    m[1].trim().split(/\s+/).map(Number),
  );
}

export function hasTool(tool) {
  try {
    execFileSync('sh', ['-c', `command -v ${tool}`], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}
