// Stand-ins for what the label page takes from the web view, so the page's code and its
// built script run under node: text measured with the real font files, images loaded from
// their data URLs, pdfmake and bwip-js from the pinned packages.
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import zlib from 'node:zlib';
import { imageSize } from '../../../src/labels/page/bundle/images.mjs';
import { textMetrics, openFaces } from '../../../src/labels/page/js/metrics.mjs';

const PAGE = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../../src/labels/page');
const require = createRequire(path.join(PAGE, 'package.json'));
export const pagePath = (...parts) => path.join(PAGE, ...parts);

export const fontkit = require('@foliojs-fork/fontkit');
const PdfPrinter = require('pdfmake/src/printer.js');
export const bwipjs = require('bwip-js');
const PDFDocument = require('@foliojs-fork/pdfkit');
export const LineBreaker = require('@foliojs-fork/linebreak');

export const SESSION = 'a'.repeat(32) + '0123456789abcdef'.repeat(2);

// The page's text metrics under node: pdfkit and the line breaker as pdfmake's node build
// uses them, over the font files of a job (file name to bytes).
export function nodeTextMetrics(vfs, families) {
  const pdfkit = new PDFDocument({ font: null, autoFirstPage: false });
  for (const [file, bytes] of Object.entries(vfs)) pdfkit.registerFont(file, Buffer.from(bytes));
  openFaces(pdfkit, families);
  return textMetrics(pdfkit, LineBreaker);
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
  const { width, height } = imageSize(bytes);
  // The browser redraws every image, an SVG too, as a PNG of its natural size.
  const image = match[1] === 'svg+xml'
    ? `data:image/png;base64,${execFileSync('rsvg-convert', ['--format=png'], { input: bytes }).toString('base64')}`
    : source;
  return { image, width, height };
}

// pdfmake as node runs it, reading the fonts from the page's file table.
export function makePdf(definition, fonts, vfs) {
  const files = {};
  const file = (name) => (files[name] ??= Buffer.from(vfs[name]));
  const descriptors = Object.fromEntries(
    Object.entries(fonts).map(([family, faces]) => [family, Object.fromEntries(Object.entries(faces).map(([k, v]) => [k, file(v)]))]),
  );
  return new Promise((resolve, reject) => {
    const doc = new PdfPrinter(descriptors).createPdfKitDocument(definition);
    const chunks = [];
    doc.on('data', (chunk) => chunks.push(chunk));
    doc.on('error', reject);
    // With the lines pdfmake laid out, in the order it set them.
    const lines = () => doc._pdfMakePages.flatMap((page) => page.items.filter((i) => i.type === 'line').map((i) => i.item));
    doc.on('end', () => resolve({ bytes: new Uint8Array(Buffer.concat(chunks)), pageCount: doc._pdfMakePages.length, lines: lines() }));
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

// A blank PNG of the given size, as a data URL.
export function pngDataUrl(width, height) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type), data]);
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 0, 0, 0, 0], 8);
  const rows = Buffer.alloc((width + 1) * height, 0xff);
  for (let y = 0; y < height; y += 1) rows[y * (width + 1)] = 0;
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
  return `data:image/png;base64,${png.toString('base64')}`;
}

// Blank pictures of every entry's natural size stand in for the built images.
export async function testImages() {
  const { IMAGE_TABLE } = await import('../../../src/labels/page/js/images.mjs');
  return new Map(IMAGE_TABLE.map((entry) => [entry.address, pngDataUrl(entry.width, entry.height)]));
}

// A measure where every code point is half the font size wide.
export const halfEm = (text, font) => [...text].length * font.size * 0.5;

export const FIXED_NOW = new Date(2026, 2, 5, 14, 7, 9);

// What the template engine takes from the page, with images that load on the next turn.
export function testDrawing(images, overrides = {}) {
  return {
    measureText: halfEm,
    loadImage: (source, onLoad, onError) =>
      setImmediate(() => {
        const loaded = dataUrlImage(source);
        if (loaded) onLoad(loaded);
        else onError();
      }),
    barcodeSVG: (options) => bwipjs.toSVG(options),
    images,
    now: () => FIXED_NOW,
    ...overrides,
  };
}

// The page's surroundings under node: the job text, real fonts, pdfmake, manual timers.
export function nodePage({ job, fonts, drawing }) {
  const posted = [];
  const asked = [];
  const timers = [];
  const listeners = { error: [], unhandledrejection: [] };
  let vfs;
  const page = {
    jobText: async () => job,
    postReply: (text) => posted.push(text),
    onError: (listener) => listeners.error.push(listener),
    onRejection: (listener) => listeners.unhandledrejection.push(listener),
    setTimer: (callback, ms) => timers.push({ callback, ms }),
    fontText: async (name) => {
      asked.push(name);
      if (!fonts.has(name)) throw new Error(`no font ${name}`);
      return fonts.get(name);
    },
    registerVfs: (files) => (vfs = files),
    textMetrics: (descriptors, families) => nodeTextMetrics(vfs, families),
    makePdf: (definition, descriptors) => makePdf(definition, descriptors, vfs),
    drawing,
  };
  return { page, posted, asked, timers, listeners };
}
