// The template engine: which elements are drawn, in which order, and by which drawer.
import { ApplicationError, failureText } from './errors.mjs';
import { renderText, renderCondition, currentDateText } from './template_text.mjs';
import { alignAllTables } from './placement.mjs';
import { drawText, drawRepeatedText } from './text.mjs';
import { drawImage, drawLaundry, drawLine } from './images.mjs';
import { drawBarcodeSVG } from './barcodes.mjs';
import { hasOwn, parseParams } from './values.mjs';

// Any text counts as true, "0" and "false" included.
export function conditionPasses(element, data, now) {
  const condition = element.condition;
  if (condition === undefined || condition === null || condition === '') return true;
  return renderCondition(condition, data, now) !== '';
}

export function drawElement(element, context, document, data, next) {
  switch (element.type) {
    case 'LINE':
      return drawLine(element, document, next);
    case 'IMAGE':
      return drawImage(element, context, document, data, next);
    case 'TEXT':
      return drawText(element, context, document, data, next);
    case 'REPEATED_TEXT':
      return drawRepeatedText(element, context, document, data, next);
    case 'LAUNDRY':
      return drawLaundry(element, context, document, data, next);
    case 'BARCODE':
      return drawBarcodeSVG(element, context, document, data, next);
    default:
      // Waiting for a drawer that does not exist would only end at the watchdog.
      throw new ApplicationError(failureText.unknownElement);
  }
}

// A sized barcode that cannot be made fails the job before anything is drawn.
function checkSizedBarcodes(elements, context, data) {
  for (const element of elements) {
    if (element.type !== 'BARCODE' || !conditionPasses(element, data, context.now)) continue;
    if (renderText(element.text, data, context.now) === '') continue;
    if (!hasOwn(parseParams(element.params), 'linearBarcode')) continue;
    drawBarcodeSVG(element, context, { content: [] }, data, () => {});
  }
}

// `platform` gives what drawing needs from its host: `measureText(text, font)`, `loadImage(source,
// onLoad, onError)`, `barcodeSVG(options)`, the `images` table and `now()`.
export function drawLabel(label, document, data, applicationData, done, platform) {
  document.absoluteContent = [];
  const now = platform.now();
  data.currentDate = currentDateText(now);
  const context = { label, applicationData, platform, now };
  const elements = label.elements;
  checkSizedBarcodes(elements, context, data);

  let index = 0;
  const finish = () => {
    alignAllTables(document.content);
    document.content.push(...document.absoluteContent);
    delete document.absoluteContent;
    done();
  };
  // Drawers that finish at once would nest one call per element; the loop keeps them flat
  // and only an image load resumes it later.
  const walk = () => {
    while (index < elements.length) {
      const element = elements[index];
      index += 1;
      if (!conditionPasses(element, data, now)) continue;
      let finishedAtOnce = false;
      let returned = false;
      let called = false;
      drawElement(element, context, document, data, () => {
        if (called) return;
        called = true;
        if (returned) walk();
        else finishedAtOnce = true;
      });
      returned = true;
      if (!finishedAtOnce) return;
    }
    finish();
  };
  walk();
}
