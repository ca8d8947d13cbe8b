// The list layouts of repeated texts.
import { isObject, hasOwn } from './values.mjs';

const LAYOUTS = ['vertical', 'horizontal', 'single'];

export function parseListLayout(repeat) {
  if (!isObject(repeat) || Array.isArray(repeat) || repeat.version !== 1) return null;
  const { layout, gap, itemHeight } = repeat;
  if (!LAYOUTS.includes(String(layout))) return null;
  if (typeof gap !== 'number' || !Number.isFinite(gap) || gap < 0) return null;
  if (typeof itemHeight !== 'number' || !Number.isFinite(itemHeight) || itemHeight <= 0) return null;
  return { layout: String(layout), gap, itemHeight };
}

export function listItems(data, property, layout) {
  if (layout.layout === 'single') return [data];
  if (!hasOwn(data, property) || !Array.isArray(data[property])) return [];
  return data[property].filter((item) => isObject(item) && !Array.isArray(item));
}

export function listItemGeometry(layout, width, count, index) {
  if (layout.layout === 'horizontal') {
    const itemWidth = Math.max(1, (width - layout.gap * Math.max(0, count - 1)) / Math.max(1, count));
    return { x: index * (itemWidth + layout.gap), y: 0, width: itemWidth, height: layout.itemHeight };
  }
  return { x: 0, y: index * (layout.itemHeight + layout.gap), width, height: layout.itemHeight };
}
