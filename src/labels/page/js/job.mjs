// The page's one job: take the job, load the fonts, check the template, draw it, make the
// PDF, and answer exactly once, whatever happens first: the result, a failure or the watchdog.
import { ApplicationError, failureText } from './errors.mjs';
import { placeholderContents, isFillablePlaceholder, renderText } from './template_text.mjs';
import { FONT_FAMILIES, ROBOTO_BOLD_FILE, fontFileName, fontDescriptor, familiesUsedBy } from './fonts.mjs';
import { BARCODE_TYPES } from './barcodes.mjs';
import { DEFAULT_FONT } from './text.mjs';
import { shapeWithoutMarksWherePossible } from './shaping.mjs';
import { drawLabel } from './engine.mjs';
import { parseJobText, hasValidSession, successReply, failureReply } from './host.mjs';
import { base64ToBytes, bytesToBase64 } from './base64.mjs';
import { isObject, readNumber } from './values.mjs';

// From the script's start, not the job's; the render child's own deadline is later.
export const WATCHDOG_MS = 30000;
export const PDF_MAX_BYTES = 6291456;
const MAX_ELEMENTS = 128;
const MAX_TEXT = 16384;
const MAX_BARCODE_TEXT = 512;
const MAX_SCALE = 10;

const isGiven = (value) => value !== undefined && value !== null && value !== '';

function refuse() {
  return new ApplicationError(failureText.job);
}

export function validateElements(elements, data, now) {
  for (const element of elements) {
    if (!isObject(element) || typeof element.params !== 'string') throw refuse();
    const params = JSON.parse(element.params);
    if (!isObject(params) || Array.isArray(params)) throw refuse();
    if (isGiven(params.textFont) && !FONT_FAMILIES.includes(params.textFont)) throw refuse();
    const text = element.text;
    if (typeof text !== 'string' || text.length > MAX_TEXT) throw refuse();
    if (!placeholderContents(text).every((content) => isFillablePlaceholder(content, data))) throw refuse();
    const rendered = renderText(text, data, now);
    if (rendered.length > MAX_TEXT) throw refuse();
    if (element.type === 'BARCODE' && (rendered.length < 1 || rendered.length > MAX_BARCODE_TEXT)) throw refuse();
    if (isGiven(params.type) && !BARCODE_TYPES.includes(params.type)) throw refuse();
    for (const key of ['scale', 'scaleX', 'scaleY', 'textScaleX']) {
      if (readNumber(params[key] ?? 1) > MAX_SCALE) throw refuse();
    }
  }
}

function takeLabel(job) {
  if (!hasValidSession(job)) throw refuse();
  const { label, data } = job;
  if (!isObject(label) || !Array.isArray(label.elements)) throw refuse();
  if (label.elements.length < 1 || label.elements.length > MAX_ELEMENTS) throw refuse();
  return { label, data };
}

// The families the label can use, as the font files pdfmake reads and its font dictionary.
// Only the families the label can set text in are asked for: each font is hundreds of
// kilobytes to carry and decode. They are asked for all at once rather than one after the
// other, each a round trip to the child.
async function loadFonts(page, elements) {
  const families = familiesUsedBy(elements, DEFAULT_FONT);
  const names = families.flatMap((family) => {
    const file = fontDescriptor(family).bold;
    return file === ROBOTO_BOLD_FILE ? [family, ROBOTO_BOLD_FILE] : [family];
  });
  const texts = await Promise.all(names.map((name) => page.fontText(name)));
  const vfs = {};
  names.forEach((name, i) => {
    vfs[name === ROBOTO_BOLD_FILE ? name : fontFileName(name)] = base64ToBytes(texts[i]);
  });
  const fonts = {};
  for (const family of families) fonts[family] = fontDescriptor(family);
  return { vfs, fonts, families };
}

async function runLabelJob(page, state, reply) {
  const job = parseJobText(await page.jobText());
  state.job = job;
  const { label, data } = takeLabel(job);

  state.stage = 'fonts';
  const { vfs, fonts, families } = await loadFonts(page, label.elements);
  state.stage = 'vfs';
  page.registerVfs(vfs);
  // Text is measured with pdfmake's own fonts (metrics.mjs); a file that does not read fails here.
  const measureText = page.textMetrics(fonts, families);

  state.stage = 'validation';
  validateElements(label.elements, data, page.drawing.now());

  const document = {
    content: [],
    pageSize: { width: label.imageWidth, height: label.imageHeight },
    pageMargins: [0, 0, 0, 0],
    defaultStyle: { font: DEFAULT_FONT },
  };
  state.stage = 'draw';
  const drawing = { ...page.drawing, measureText };
  await new Promise((resolve) => drawLabel(label, document, data, {}, resolve, drawing));

  state.stage = 'pdf';
  shapeWithoutMarksWherePossible(document);
  const pdf = await page.makePdf(document, fonts);
  if (pdf.pageCount !== 1 || pdf.bytes.length > PDF_MAX_BYTES) throw new ApplicationError(failureText.document);
  reply(successReply(job.session, bytesToBase64(pdf.bytes)));
}

// `page` is what the page needs from its surroundings: `jobText()`, `postReply(text)`,
// `onError(listener)`, `onRejection(listener)`, `setTimer(callback, ms)`, `fontText(name)`
// (a font of the table as base64), `registerVfs(vfs)`, `textMetrics(fonts, families)` (the
// width of a text as the PDF will set it, from the registered files), `makePdf(document,
// fonts)` and the `drawing` platform of the template engine but its `measureText`. Returns
// the job's state, which only moves forward.
export function startLabelPage(page) {
  const state = { stage: 'start', job: undefined, replied: false };
  const reply = (text) => {
    if (state.replied) return;
    state.replied = true;
    page.postReply(text);
  };
  const fail = () => reply(failureReply(state.stage, state.job));
  page.onError(fail);
  page.onRejection(fail);
  page.setTimer(fail, WATCHDOG_MS);
  runLabelJob(page, state, reply).catch(fail);
  return state;
}
