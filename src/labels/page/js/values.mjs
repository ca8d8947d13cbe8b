// Small readers of the loosely typed values that templates carry.

export function isObject(value) {
  return value !== null && typeof value === 'object';
}

export function hasOwn(value, name) {
  return isObject(value) && Object.prototype.hasOwnProperty.call(value, name);
}

// The decimal form the template checks accept for a numeric parameter written as a text:
// the whole text, an optional exponent, no surrounding blanks.
const DECIMAL = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;

// A JSON number, or a text in the decimal form above; anything else reads as NaN.
export function readNumber(value) {
  if (typeof value === 'number') return value;
  if (typeof value === 'string' && DECIMAL.test(value)) return Number(value);
  return NaN;
}

// A size or margin where absent, zero and unreadable all mean "use the other value".
export function numberOr(value, fallback) {
  const number = readNumber(value);
  return number ? number : fallback;
}

export function margins(element) {
  return [element.marginLeft, element.marginTop, element.marginRight, element.marginBottom].map(
    (margin) => numberOr(margin, 0),
  );
}

// Every drawer reads its own fresh copy, since some of them change it.
export function parseParams(text) {
  return JSON.parse(text);
}

export function alignmentOf(element) {
  // Without "align" this throws, which fails the drawing as templates without it must.
  return element.align.toLowerCase();
}
