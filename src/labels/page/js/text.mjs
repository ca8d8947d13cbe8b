// TEXT and REPEATED_TEXT: measured lines, shrinking, stretched text and repeated items.
import { renderText } from './template_text.mjs';
import { pushToRowCell } from './placement.mjs';
import { parseListLayout, listItems, listItemGeometry } from './lists.mjs';
import { hasOwn, readNumber, numberOr, margins, parseParams, alignmentOf } from './values.mjs';

export const DEFAULT_FONT = 'Arial';
const DEFAULT_TEXT_SIZE = 16;

function availableWidth(params, label) {
  return numberOr(params.width, numberOr(label.imageWidth, 0));
}

function lineLimit(params) {
  if (!params.wordWrap) return 1;
  if (params.maxLines === undefined) return Infinity;
  return numberOr(params.maxLines, 0);
}

export function drawText(element, context, document, data, next) {
  drawTextParams(element, parseParams(element.params), context, document, data, next);
}

export function drawTextParams(element, params, context, document, data, next) {
  const text = renderText(element.text, data, context.now);
  const [left, , right] = margins(element);
  const width = availableWidth(params, context.label) - left - right;
  drawMultilineText(document, text, params, width, lineLimit(params), element, context);
  if (next) next();
}

const XML_ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;' };
const escapeXml = (text) => String(text).replace(/[&<>"']/g, (ch) => XML_ESCAPES[ch]);

export function drawMultilineText(document, text, params, width, limit, element, context) {
  const family = params.textFont || DEFAULT_FONT;
  let size = numberOr(params.textSize, DEFAULT_TEXT_SIZE);
  const stretch = readNumber(params.textScaleX) > 0 ? readNumber(params.textScaleX) : 1;
  const font = { family, bold: Boolean(params.bold), size };
  // Measured as the PDF sets it (metrics.mjs).
  const measure = (candidate) => context.platform.measureText(candidate, font);

  if (params.shrinkToFit) {
    const measured = measure(text) * stretch;
    if (measured > width && width > 0) {
      size = size * (width / measured) * 0.995;
      font.size = size;
    }
  }

  if (params.textScaleX != null && params.position != null && !params.wordWrap) {
    const height = 1.4 * size;
    const svg =
      `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}">` +
      `<text x="0" y="${size}" font-family="${escapeXml(family)}" font-size="${size}" ` +
      `font-weight="${params.bold ? 'bold' : 'normal'}" fill="${escapeXml(params.color ?? '#000000')}" ` +
      `transform="scale(${stretch} 1)">${escapeXml(text)}</text></svg>`;
    pushToRowCell(document, element.row, { svg, width, height }, params);
    return;
  }

  const node = { text: splitToLines(measure, text, width, limit).join('\n'), fontSize: size, font: family };
  if ('bold' in params) node.bold = params.bold;
  if (params.color) node.color = params.color;
  node.alignment = alignmentOf(element);
  node.margin = margins(element);
  pushToRowCell(document, element.row, node, params);
}

// Runs of separators and the pieces between them; a line feed is no separator.
const TOKEN = /[ ./,_-]+|[^ ./,_-]+/g;

// Greedy filling, `measure(text)` giving a text's width: a token that does not fit starts the
// next line, a token wider than the whole line is broken between characters, and a character
// wider than the line is dropped. Past the limit the rest is dropped without a mark.
export function splitToLines(measure, text, width, limit = Infinity) {
  const lines = [];
  if (!text) return lines;
  const fits = (candidate) => measure(candidate) <= width;
  let current = '';
  // Finishes the current line; true when that reached the limit.
  const finish = () => {
    if (current) lines.push(current);
    return lines.length >= limit;
  };
  for (const token of text.match(TOKEN)) {
    if (lines.length >= limit) break;
    if (fits(current + token)) {
      current += token;
    } else if (!fits(token)) {
      let piece = '';
      for (const ch of token) {
        if (fits(piece + ch)) {
          piece += ch;
        } else if (piece) {
          if (finish()) return lines;
          current = piece;
          piece = ch;
        }
      }
      if (piece) {
        if (fits(current + piece)) {
          current += piece;
        } else {
          if (finish()) return lines;
          current = piece;
        }
      }
    } else {
      if (finish()) return lines;
      current = token;
    }
  }
  if (current && lines.length < limit) lines.push(current);
  return lines;
}

export function drawRepeatedText(element, context, document, data, next) {
  const params = parseParams(element.params);
  const layout = parseListLayout(params.repeat);
  const position = params.position;
  if (layout && position != null) {
    const items = listItems(data, params.property, layout);
    const width = availableWidth(params, context.label);
    items.forEach((item, index) => {
      const place = listItemGeometry(layout, width, items.length, index);
      const itemPosition = { x: readNumber(position.x) + place.x, y: readNumber(position.y) + place.y };
      drawTextParams(element, { ...params, width: place.width, position: itemPosition }, context, document, item);
    });
  } else if (typeof params.property === 'string' && hasOwn(data, params.property)) {
    const entries = data[params.property];
    const count = entries != null && typeof entries.length === 'number' ? entries.length : 0;
    for (let index = 0; index < count; index += 1) {
      if (entries[index]) drawTextParams(element, params, context, document, entries[index]);
    }
  }
  next();
}
