// The served script as it is built, run with stand-ins for the web view's interfaces, makes
// real one-page PDFs whose barcodes read back.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import vm from 'node:vm';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { buildScript } from '../../../src/labels/page/build.mjs';
import { collectAssets, fontTable, readFonts } from '../../../src/labels/page/bundle/assets.mjs';
import { SESSION, dataUrlImage, mediaBoxes, hasTool } from './harness.mjs';
import { productData, builtInLabel, priceTagLabel, clothingLabel, jobText } from './fixtures.mjs';

let assets;
let script;
before(() => {
  assets = collectAssets();
  script = buildScript(assets);
});

// A window with what the page uses of WebKit: message handlers (the font table's, as the render
// child answers them), a canvas to redraw images on, images, timers and the two error events.
// Exceptions of image callbacks become "error" events, as in the browser. The page measures
// text with the script's own pdfmake, so the window has no fonts.
function runPage(job) {
  return new Promise((resolve) => {
    const listeners = { error: [], unhandledrejection: [] };
    const raise = (type, event) => listeners[type].forEach((listener) => listener(event));
    const replies = [];
    const guarded = (callback) => (...args) => {
      try {
        callback?.(...args);
      } catch (error) {
        raise('error', { error });
      }
    };
    class Image {
      set src(source) {
        setImmediate(() => {
          const loaded = dataUrlImage(source);
          if (!loaded) return guarded(this.onerror)();
          Object.assign(this, { loaded, naturalWidth: loaded.width, naturalHeight: loaded.height });
          guarded(this.onload)();
        });
      }
    }
    const canvas = () => {
      let drawn;
      const context = { drawImage: (image) => (drawn = image) };
      return { getContext: () => context, toDataURL: () => drawn.loaded.image };
    };
    const window = {
      TextEncoder,
      TextDecoder,
      btoa,
      atob,
      console,
      navigator: { userAgent: 'WebKit' },
      // pdfmake's build runs its streams' steps on short timers (its "process.nextTick"), which must
      // keep node's loop alive as a browser's would; only the page's 30 s watchdog may not hold it.
      setTimeout: (callback, ms) => {
        const timer = setTimeout(callback, ms);
        if (ms >= 1000) timer.unref();
        return timer;
      },
      clearTimeout,
      addEventListener: (type, listener) => listeners[type].push(listener),
      Image,
      document: { createElement: canvas },
      webkit: {
        messageHandlers: {
          labelJob: { postMessage: async (body) => (body === 'job' ? job : undefined) },
          labelFont: { postMessage: async (name) => assets.fonts.get(name) },
          labelReply: {
            postMessage: (text) => {
              replies.push(text);
              setTimeout(() => resolve({ reply: JSON.parse(replies[0]), count: replies.length }), 50);
            },
          },
        },
      },
    };
    window.window = window;
    window.self = window;
    const onRejection = (reason) => raise('unhandledrejection', { reason });
    process.on('unhandledRejection', onRejection);
    vm.runInContext(script, vm.createContext(window), { filename: 'labels.js' });
    setTimeout(() => process.off('unhandledRejection', onRejection), 20000).unref();
  });
}

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'labels-'));

function savePdf(name, reply) {
  const pdf = Buffer.from(reply.pdf, 'base64');
  const file = path.join(tmp, `${name}.pdf`);
  fs.writeFileSync(file, pdf);
  return { pdf, file };
}

const readBarcodes = (file) => {
  execFileSync('pdftoppm', ['-r', '600', '-png', '-singlefile', file, file]);
  return execFileSync('zbarimg', ['--quiet', `${file}.png`]).toString().trim().split('\n').sort();
};

const cases = [
  { name: 'built-in', label: builtInLabel(), size: [58, 40], texts: ['Футболка мужская', 'Цена: 1990.00'], codes: ['CODE-128:4607001234562'] },
  { name: 'price-tag', label: priceTagLabel(), size: [58, 40], texts: ['Бровик', '1990.00 ₽'], codes: ['EAN-13:4607001234562', 'QR-Code:https://brovik.example/p/101'] },
  { name: 'clothing', label: clothingLabel(), size: [70, 100], texts: ['Состав', 'хлопок 100%', 'Цвет: тёмно-синий'], codes: ['CODE-128:FT-2041'] },
];

for (const c of cases) {
  test(`the built page renders the ${c.name} label to one page of its size`, async () => {
    const { reply, count } = await runPage(jobText(c.label));
    assert.equal(count, 1);
    assert.equal(reply.session, SESSION, JSON.stringify(reply));
    const { pdf, file } = savePdf(c.name, reply);
    assert.equal(pdf.subarray(0, 5).toString(), '%PDF-');
    const boxes = mediaBoxes(pdf);
    assert.equal(boxes.length, 1);
    const [width, height] = c.size.map((mm) => (mm * 72) / 25.4);
    assert.ok(Math.abs(boxes[0][2] - width) < 0.01 && Math.abs(boxes[0][3] - height) < 0.01, `${boxes[0]}`);
    if (hasTool('pdftotext')) {
      const text = execFileSync('pdftotext', [file, '-']).toString();
      for (const expected of c.texts) assert.ok(text.includes(expected), `"${expected}" not in ${text}`);
    }
    if (hasTool('pdftoppm') && hasTool('zbarimg')) assert.deepEqual(readBarcodes(file), c.codes);
  });
}

// The built script measures with its own pdfmake: a shrunk line keeps all its words in the PDF.
test('the built page sets each shrunk line whole, in every family', { skip: !hasTool('pdftotext') }, async () => {
  const lines = [
    ['Arial', false, 'Шерсть 80% полиамид 20% подкладка вискоза'],
    ['Roboto', true, 'Футболка мужская «Север», хлопок'],
    ['Times New Roman', false, 'Платье вечернее, тёмно-синий, р. 48'],
    ['Georgia', false, 'Состав: хлопок 95%, эластан 5%'],
    ['Palatino Linotype', false, 'Куртка демисезонная на молнии'],
    ['Comic Sans MS', false, 'Шапка вязаная, шерсть 50%'],
    ['Courier', false, 'Арт. FT-2041, размер 48/50'],
    ['Tahoma', false, 'Носки хлопковые, 3 пары'],
  ];
  const elements = lines.map(([family, bold, text], i) => ({
    type: 'TEXT', row: i + 1, align: 'LEFT', text,
    params: JSON.stringify({ textFont: family, bold, textSize: 16, shrinkToFit: true, width: 120, position: { x: 10, y: 10 + 22 * i } }),
  }));
  const job = JSON.parse(jobText(builtInLabel()));
  job.label = { ...job.label, width: 70, height: 70, imageWidth: (70 * 72) / 25.4, imageHeight: (70 * 72) / 25.4, elements };
  const { reply } = await runPage(JSON.stringify(job));
  const { file } = savePdf('shrunk', reply);
  const text = execFileSync('pdftotext', ['-layout', file, '-']).toString().split('\n').map((line) => line.trim());
  for (const [family, , line] of lines) assert.ok(text.includes(line), `${family}: "${line}" not a line of ${JSON.stringify(text)}`);
});

test('a job the page refuses gets one failure reply with its stage and session', async () => {
  const job = JSON.parse(jobText(builtInLabel()));
  job.label.elements[0].params = JSON.stringify({ textFont: 'Verdana' });
  const { reply, count } = await runPage(JSON.stringify(job));
  assert.equal(count, 1);
  assert.deepEqual(reply, { error: true, stage: 'validation', session: SESSION });
});

test('an image that fails to load fails the drawing through the error event', async () => {
  const broken = builtInLabel();
  broken.elements.push({ type: 'IMAGE', row: 5, text: '', align: 'LEFT', params: JSON.stringify({ icon: 'PET' }) });
  const withoutImage = { ...assets, images: new Map([...assets.images].filter(([address]) => address !== '/images/pet.png')) };
  withoutImage.images.set('/images/pet.png', 'data:image/png;base64,AAAA');
  script = buildScript(withoutImage);
  try {
    const { reply } = await runPage(jobText(broken));
    assert.deepEqual(reply, { error: true, stage: 'draw', session: SESSION });
  } finally {
    script = buildScript(assets);
  }
});

test('the same sources build the same script', () => {
  assert.equal(buildScript(assets), script);
  assert.ok(!/sourceMappingURL/.test(script));
});

test('the fonts travel in their table, not in the script', () => {
  const table = fontTable(assets.fonts);
  assert.equal(table, fontTable(readFonts()));
  const lines = table.trimEnd().split('\n').map((line) => line.split('\t'));
  assert.deepEqual(lines.map(([name]) => name), [...assets.fonts.keys()]);
  assert.deepEqual(lines.find(([name]) => name === 'MS Sans Serif'), ['MS Sans Serif', '@Arial']);
  for (const [name, text] of lines) {
    if (!text.startsWith('@')) assert.equal(text, assets.fonts.get(name), name);
    assert.ok(!script.includes(assets.fonts.get(name).slice(0, 4096)), name);
  }
});
