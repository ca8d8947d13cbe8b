// IMAGE, LAUNDRY and LINE, and the table of the page's built-in images.
import { ApplicationError, failureText } from './errors.mjs';
import { renderText } from './template_text.mjs';
import { pushToRowCell, addToFlowRow, placeAbsolute, noBordersTable } from './placement.mjs';
import { isObject, numberOr, margins, parseParams, alignmentOf } from './values.mjs';

// The built-in icons by the name an IMAGE element selects them with.
export const ICONS = new Map([
  ['EAC', '/images/eac.jpg'],
  ['PET', '/images/pet.png'],
  ['PP5', '/images/pp5.png'],
  ['FOOD', '/images/food.png'],
  ['CHESTNY_ZNAK', '/images/chestnyznak.jpg'],
  ['VIDEO_CAMERA', '/images/video_camera.png'],
  ['VIDEO_CAMERA_BLUE', '/images/video_camera_blue.svg'],
  ['CALENDAR_CLOCK', '/images/calendar_clock.svg'],
  ['ASSEMBLY_SHIELD', '/images/assembly_shield.svg'],
  ['KEEP_DRY', '/images/keep_dry.png'],
  ['HANDLE_WITH_CARE', '/images/handle_with_care.png'],
]);

export const LAUNDRY_SYMBOLS = [
  'bleach', 'bleach_no_hlor', 'dry_clean', 'dry_clean_f', 'dry_clean_f_b', 'dry_clean_f_bb',
  'dry_flat', 'dry_vertical', 'drying', 'handwashing', 'iron1', 'iron2', 'iron3', 'no_dry_clean',
  'no_tumple_drying', 'nobleach', 'noiron', 'nowashing', 'professional_clean', 'tumble_drying',
  'tumble_drying_low', 'tumble_drying_normal', 'washing_30', 'washing_30_d', 'washing_30_dd',
  'washing_40', 'washing_60', 'washing_95',
];

export const laundryAddress = (symbol) => `/images/laundry/${symbol}.png`;

// Every address of the image table with its format and natural size in pixels.
export const IMAGE_TABLE = [
  { address: '/images/eac.jpg', format: 'jpeg', width: 65, height: 56 },
  { address: '/images/pet.png', format: 'png', width: 56, height: 56 },
  { address: '/images/pp5.png', format: 'png', width: 56, height: 56 },
  { address: '/images/food.png', format: 'png', width: 56, height: 56 },
  { address: '/images/chestnyznak.jpg', format: 'jpeg', width: 500, height: 215 },
  { address: '/images/video_camera.png', format: 'png', width: 240, height: 240 },
  { address: '/images/video_camera_blue.svg', format: 'svg', width: 155, height: 155 },
  { address: '/images/calendar_clock.svg', format: 'svg', width: 122, height: 132 },
  { address: '/images/assembly_shield.svg', format: 'svg', width: 44, height: 53 },
  { address: '/images/keep_dry.png', format: 'png', width: 56, height: 56 },
  { address: '/images/handle_with_care.png', format: 'png', width: 56, height: 56 },
  { address: '/images/video_recording_background.svg', format: 'svg', width: 1022, height: 660 },
  ...LAUNDRY_SYMBOLS.map((symbol) => ({ address: laundryAddress(symbol), format: 'png', width: 50, height: 50 })),
];

const MAX_DATA_URL = 6291456;
const IMAGE_DATA_URL = /^data:image\/(png|jpeg|webp);base64,[A-Za-z0-9+/=]+$/;

// `images` maps the table's addresses to data URLs.
export function resolveImage(address, images) {
  if (typeof address === 'string') {
    if (images.has(address)) return images.get(address);
    if (address.length <= MAX_DATA_URL && IMAGE_DATA_URL.test(address)) return address;
  }
  throw new ApplicationError(failureText.unsupportedImage);
}

function imageSource(element, params, context, data) {
  if (params.icon) {
    // An unknown icon would never load and leave the label waiting for the watchdog.
    if (!ICONS.has(params.icon)) throw new ApplicationError(failureText.unsupportedImage);
    return ICONS.get(params.icon);
  }
  const rendered = renderText(element.text, data, context.now);
  if (rendered.includes('http:') || rendered.includes('https:') || rendered.startsWith('/images/')) return rendered;
  return `/files/image?path=${rendered}`;
}

export function drawImage(element, context, document, data, next) {
  const params = parseParams(element.params);
  const alignment = alignmentOf(element);
  const source = resolveImage(imageSource(element, params, context, data), context.platform.images);
  context.platform.loadImage(
    source,
    (loaded) => {
      const node = {
        image: loaded.image,
        alignment,
        width: numberOr(params.width, loaded.width),
        height: numberOr(params.height, loaded.height),
        margin: margins(element),
      };
      pushToRowCell(document, element.row, node, params);
      next();
    },
    () => {
      throw new ApplicationError(failureText.generationFailed);
    },
  );
}

function captionOf(applicationData, symbol) {
  const list = isObject(applicationData) && Array.isArray(applicationData.laundries) ? applicationData.laundries : [];
  const entry = list.find((item) => isObject(item) && item.id === symbol);
  return entry && typeof entry.name === 'string' ? entry.name : '';
}

export function drawLaundry(element, context, document, data, next) {
  const params = parseParams(element.params);
  const rendered = renderText(element.text, data, context.now);
  const symbols = rendered.split(',').map((s) => s.trim()).filter(Boolean);
  if (symbols.length === 0) {
    next();
    return;
  }
  const sources = symbols.map((symbol) => resolveImage(laundryAddress(symbol), context.platform.images));
  const loaded = new Array(symbols.length).fill(null);
  let pending = symbols.length;
  const settle = () => {
    pending -= 1;
    if (pending > 0) return;
    layOutLaundry(element, params, document, loaded.filter(Boolean));
    next();
  };
  symbols.forEach((symbol, index) => {
    context.platform.loadImage(
      sources[index],
      (image) => {
        loaded[index] = {
          image: image.image,
          width: numberOr(params.width, image.width),
          height: numberOr(params.height, image.height),
          caption: captionOf(context.applicationData, symbol),
        };
        settle();
      },
      // A symbol that fails to load is left out.
      settle,
    );
  });
}

function layOutLaundry(element, params, document, symbols) {
  if (symbols.length === 0) return;
  const [left, top, right, bottom] = margins(element);
  const inner = numberOr(params.innerMarginTop, 0);
  const captionGap = numberOr(params.innerMarginLeft, 0);
  const captionSize = numberOr(params.textSize, 16);
  const last = symbols.length - 1;

  if (params.horizontal) {
    const columns = [];
    symbols.forEach((symbol, i) => {
      columns.push({ image: symbol.image, width: symbol.width, height: symbol.height, margin: [i === 0 ? left : inner, top, 0, bottom] });
      if (!params.onlyIcons) {
        columns.push({ text: symbol.caption, fontSize: captionSize, width: 'auto', margin: [captionGap, top, i === last ? right : inner, bottom] });
      }
    });
    const entry = { columns };
    if (params.__layoutId != null) entry.id = params.__layoutId;
    document.content.push(entry);
    return;
  }

  const body = symbols.map((symbol, i) => {
    const rowTop = i === 0 ? top : inner;
    const rowBottom = i === last ? bottom : 0;
    const cells = [{ image: symbol.image, width: symbol.width, height: symbol.height, margin: [left, rowTop, 0, rowBottom] }];
    if (!params.onlyIcons) cells.push({ text: symbol.caption, fontSize: captionSize, margin: [captionGap, rowTop, right, rowBottom] });
    return cells;
  });
  const table = noBordersTable(body, params.onlyIcons ? [symbols[0].width] : [symbols[0].width, '*']);
  if (params.__layoutId != null) table.id = params.__layoutId;
  addToFlowRow(document.content, element.row, table, table);
}

const isPositive = (value) => typeof value === 'number' && Number.isFinite(value) && value > 0;

export function drawLine(element, document, next) {
  const params = parseParams(element.params);
  const { width, height, position } = params;
  if (isPositive(width) && isPositive(height) && isObject(position) && Number.isFinite(position.x) && Number.isFinite(position.y)) {
    placeAbsolute(document, {
      absolutePosition: { x: position.x, y: position.y },
      canvas: [{ type: 'rect', x: 0, y: 0, w: width, h: height, color: '#000000', lineWidth: 0 }],
    });
  }
  next();
}
