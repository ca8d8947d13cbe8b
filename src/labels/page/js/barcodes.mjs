// BARCODE: the symbology, bwip-js's SVG, and linear barcodes sized in printer dots.
import { ApplicationError, failureText } from './errors.mjs';
import { renderText } from './template_text.mjs';
import { translations } from './texts.mjs';
import { pushToRowCell } from './placement.mjs';
import { isObject, numberOr, margins, parseParams, alignmentOf } from './values.mjs';

export const BARCODE_TYPES = ['code128', 'ean13', 'ean8', 'qrcode', 'datamatrix', 'gs1datamatrix'];

export function eanCheckDigit(digits) {
  let sum = 0;
  let weight = 3;
  for (let i = digits.length - 1; i >= 0; i -= 1) {
    sum += (digits.charCodeAt(i) - 48) * weight;
    weight = 4 - weight;
  }
  return (10 - (sum % 10)) % 10;
}

export function isValid(text) {
  if (!/^\d+$/.test(text) || (text.length !== 13 && text.length !== 8)) return false;
  return eanCheckDigit(text.slice(0, -1)) === Number(text[text.length - 1]);
}

// An EAN that is not a valid EAN of either length is printed as Code 128.
export function validBarcode(params, text) {
  if (params.type !== 'ean13' && params.type !== 'ean8') return;
  if (isValid(text)) params.type = text.length === 13 ? 'ean13' : 'ean8';
  else params.type = 'code128';
}

export function parseLinearBarcodeSettings(settings) {
  if (settings === undefined) return null;
  const invalid = () => new ApplicationError(failureText.linearSettings);
  if (!settings || !isObject(settings)) throw invalid();
  const { version, dpi, moduleDots } = settings;
  if (version !== 1 && version !== 2) throw invalid();
  if (dpi !== 203 && dpi !== 300) throw invalid();
  if (typeof moduleDots !== 'number' || !Number.isFinite(moduleDots) || moduleDots < 1) throw invalid();
  if (version === 1 && !Number.isInteger(moduleDots)) throw invalid();
  return { version, dpi, moduleDots };
}

// The narrowest and widest module each symbology allows, in millimetres.
const MODULE_MM = { ean13: [0.264, 0.66], ean8: [0.264, 0.66], code128: [0.25, 1.016] };
// Quiet zones in modules, left and right.
const QUIET_ZONES = { ean13: [11, 7], ean8: [7, 7], code128: [10, 10] };
const TOLERANCE = 1e-9;

export function linearModuleLimits(symbology, dpi) {
  const [narrowest, widest] = MODULE_MM[symbology];
  const lower = Math.max(2, (narrowest * dpi) / 25.4);
  const upper = (widest * dpi) / 25.4;
  return {
    lower,
    upper,
    lowerWhole: Math.ceil(lower - TOLERANCE),
    upperWhole: Math.floor(upper + TOLERANCE),
  };
}

function moduleFits(settings, symbology) {
  const limits = linearModuleLimits(symbology, settings.dpi);
  const [lower, upper] = settings.version === 1 ? [limits.lowerWhole, limits.upperWhole] : [limits.lower, limits.upper];
  return settings.moduleDots >= lower - TOLERANCE && settings.moduleDots <= upper + TOLERANCE;
}

const VIEW_BOX = /viewBox="0 0 ([\d.]+) ([\d.]+)"/;

// The SVG of a linear barcode whose module is a whole number of printer dots (version 1) or
// the given width (version 2), with its quiet zones, measured in points; null when the
// barcode is not a sized one.
export function sizedLinearBarcode(options, settingsValue, makeSvg) {
  const settings = parseLinearBarcodeSettings(settingsValue);
  if (!settings || !QUIET_ZONES[options.bcid]) return null;
  if (!moduleFits(settings, options.bcid)) throw new ApplicationError(failureText.moduleSize);
  const barHeight = Number(options.height);
  if (!Number.isFinite(barHeight) || barHeight <= 0) throw new ApplicationError(failureText.barcodeHeight);
  const textSize = options.textsize ?? 10;
  const unit = settings.version === 1 ? settings.moduleDots : 100;
  const scale = ((72 / settings.dpi) * settings.moduleDots) / unit;
  const [quietLeft, quietRight] = QUIET_ZONES[options.bcid];
  const svg = makeSvg({
    ...options,
    scale: unit,
    scaleX: unit,
    scaleY: unit,
    height: barHeight / scale / unit,
    textsize: textSize / scale / unit,
    paddingwidth: 0,
    paddingleft: quietLeft,
    paddingright: quietRight,
    backgroundcolor: 'FFFFFF',
  });
  const box = VIEW_BOX.exec(svg);
  if (!box) throw new ApplicationError(failureText.barcodeSvg);
  const [viewWidth, viewHeight] = [Number(box[1]), Number(box[2])];
  const width = viewWidth * scale;
  const height = viewHeight * scale;
  const rewritten = svg
    .replace('width="100%" height="100%"', () => `width="${box[1]}" height="${box[2]}"`)
    .replace(
      /<svg[^>]*>/,
      () => `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}"><g transform="scale(${scale})">`,
    )
    .replace('</svg>', () => '</g></svg>');
  return { svg: rewritten, width, height };
}

function withoutAbsent(options) {
  return Object.fromEntries(Object.entries(options).filter(([, value]) => value !== undefined));
}

export function barcodeOptions(params, text) {
  const options = {
    bcid: params.type,
    text,
    scale: params.scale,
    includetext: params.includeText,
    textxalign: 'center',
    textyalign: 'below',
    textcolor: '000000',
    textsize: numberOr(params.textSize, 10),
    monochrome: true,
    parsefnc: true,
  };
  if (params.type === 'datamatrix' || params.type === 'qrcode') {
    options.scaleX = options.scaleY = numberOr(params.scale, 2);
    options.height = options.width = numberOr(params.height, 10);
  } else {
    options.scale = numberOr(params.scale, 1);
    const height = numberOr(params.height, 0);
    if (height) options.height = height;
  }
  return withoutAbsent(options);
}

function labelSizeInPoints(label) {
  return {
    width: label.imageWidth ?? (label.width * 72) / 25.4,
    height: label.imageHeight ?? (label.height * 72) / 25.4,
  };
}

const EDGE_TOLERANCE = 0.03;

function checkOnLabel(position, sized, label) {
  const page = labelSizeInPoints(label);
  const { x, y } = position;
  const inside = x >= 0 && y >= 0 && x + sized.width <= page.width + EDGE_TOLERANCE && y + sized.height <= page.height + EDGE_TOLERANCE;
  if (!inside) throw new ApplicationError(translations.get('label.barcode_outside'));
}

function isSet(value) {
  return value !== undefined && value !== null && value !== false && value !== 0 && value !== '';
}

export function drawBarcodeSVG(element, context, document, data, next) {
  const text = renderText(element.text, data, context.now);
  const params = parseParams(element.params);
  const alignment = alignmentOf(element);
  if (!params.type) params.type = 'ean13';
  validBarcode(params, text);
  const options = barcodeOptions(params, text);
  const makeSvg = context.platform.barcodeSVG;
  try {
    const sized = sizedLinearBarcode(options, params.linearBarcode, makeSvg);
    const svg = sized ? sized.svg : makeSvg(options);
    if (sized && params.position != null) checkOnLabel(params.position, sized, context.label);
    pushToRowCell(document, element.row, { svg, alignment, margin: margins(element) }, params);
  } catch (error) {
    // A barcode with print settings must come out exactly as set, or not at all; any other
    // barcode that cannot be drawn is left out and the rest of the label goes on.
    if (isSet(params.linearBarcode)) throw error;
  }
  next();
}
