// Where drawn nodes go: side by side in numbered flow rows, or at absolute positions.
import { isObject } from './values.mjs';

export function noBordersTable(body, widths) {
  const table = widths === undefined ? { body } : { widths, body };
  return { table, layout: 'noBorders' };
}

function isRowTable(entry) {
  return isObject(entry) && isObject(entry.table) && Array.isArray(entry.table.body) && Array.isArray(entry.table.body[0]);
}

function absoluteTarget(document) {
  return document.absoluteContent ?? document.content;
}

export function placeAbsolute(document, node) {
  absoluteTarget(document).push(node);
}

// Adds a cell to flow row `row` (1-based). When the row has no table yet, the rows before it
// are filled with empty placeholders and `newRow` becomes the row.
export function addToFlowRow(content, row, cell, newRow) {
  const entry = content[row - 1];
  if (isRowTable(entry)) {
    // A placeholder row has no widths yet; giving it one keeps the cell through alignment.
    if (!Array.isArray(entry.table.widths)) entry.table.widths = entry.table.body[0].map(() => '*');
    entry.table.widths.push('*');
    entry.table.body[0].push(cell);
    return;
  }
  while (content.length < row - 1) content.push(noBordersTable([[]]));
  content.push(newRow);
}

export function pushToRowCell(document, row, node, params) {
  if (params.__layoutId != null) node.id = params.__layoutId;
  const position = params.position;
  if (position != null) {
    if (typeof node.text === 'string' && params.width !== undefined) {
      // The table cell's top padding is 2 points; the table starts that much higher.
      const table = noBordersTable([[node]], [params.width]);
      table.absolutePosition = { x: position.x, y: position.y - 2 };
      placeAbsolute(document, table);
    } else {
      const placed = { ...node, absolutePosition: position };
      if ('svg' in node || 'image' in node) placed.alignment = 'left';
      placeAbsolute(document, placed);
    }
    return;
  }
  addToFlowRow(document.content, row, node, noBordersTable([[node]], ['*']));
}

export function alignTableBody(table) {
  const count = Array.isArray(table.widths) ? table.widths.length : 0;
  table.body = table.body.map((cells) => Array.from({ length: count }, (_, i) => cells[i] ?? ''));
}

export function alignAllTables(content) {
  for (const entry of content) {
    if (isObject(entry) && isObject(entry.table) && Array.isArray(entry.table.body)) alignTableBody(entry.table);
  }
}
