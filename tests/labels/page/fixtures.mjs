// Realistic jobs: the data object the workstation builds for a product, and templates.
import { SESSION } from './harness.mjs';

export function productData() {
  return {
    product: {
      id: 101,
      name: 'Футболка мужская «Север», хлопок',
      article: 'FT-2041',
      barcode: '4607001234562',
      size: '48',
      price: '1990.00',
      view: {
        id: 7,
        color: 'тёмно-синий',
        model: {
          id: 3,
          name: 'Футболка мужская «Север», хлопок',
          title: 'Футболка мужская «Север», хлопок',
          article: 'FT-2041',
          price: '1990.00',
          brand: { name: 'Бровик' },
          category: { id: 12, name: 'Футболки' },
          materials: 'хлопок 100%',
          description: '',
        },
      },
    },
  };
}

const points = (mm) => (mm * 72) / 25.4;

export function element(type, row, text, params, extra = {}) {
  return { type, row, text, params: JSON.stringify(params), align: 'LEFT', ...extra };
}

export function label(width, height, elements) {
  return { name: 'Этикетка', width, height, imageWidth: points(width), imageHeight: points(height), elements };
}

// The workstation's built-in template.
export function builtInLabel() {
  return label(58, 40, [
    element('TEXT', 1, '${product.name}', { maxLines: 2, textFont: 'Arial', textSize: 10, wordWrap: true }),
    element('TEXT', 2, 'Арт. ${product.article}  ${product.size}  ${product.view.color}', { maxLines: 2, textFont: 'Arial', textSize: 8, wordWrap: true }),
    element('TEXT', 3, 'Цена: ${product.price}', { maxLines: 2, textFont: 'Arial', textSize: 14, wordWrap: true }),
    element('BARCODE', 4, '${product.barcode}', { height: 10, includeText: true, scale: 1, textSize: 8, type: 'code128', width: 150 }, { align: 'CENTER' }),
  ]);
}

// A price tag: rouble sign, a sized EAN-13 at a position, a QR code and two icons in one row.
export function priceTagLabel() {
  return label(58, 40, [
    element('TEXT', 1, '${product.view.model.brand.name}', { textFont: 'Roboto', textSize: 9, bold: true, width: 100 }),
    element('TEXT', 2, '${product.name}', { textFont: 'Roboto', textSize: 8, wordWrap: true, maxLines: 2, width: 100 }),
    element('TEXT', 3, '${product.price} ₽', { textFont: 'Times New Roman', textSize: 13, bold: true }),
    element('IMAGE', 3, '', { icon: 'EAC', width: 16, height: 14 }),
    element('BARCODE', 5, 'https://brovik.example/p/${product.id}', { type: 'qrcode', position: { x: 106, y: 2 } }),
    element('BARCODE', 5, '${product.barcode}', {
      type: 'ean13', height: 7, includeText: true, textSize: 7,
      linearBarcode: { version: 1, dpi: 203, moduleDots: 3 }, position: { x: 4, y: 64 },
    }),
  ]);
}

// A clothing label: composition, care symbols as a table, repeated lines, a Code 128 article.
export function clothingLabel() {
  return label(70, 100, [
    element('TEXT', 1, 'i18n:label_text.composition', { textFont: 'Georgia', textSize: 9, bold: true }),
    element('TEXT', 2, '${product.view.model.materials}', { textFont: 'Georgia', textSize: 9 }),
    element('LAUNDRY', 3, 'washing_30, bleach_no_hlor, iron2, dry_clean_f, tumble_drying_low', { onlyIcons: true, width: 22, height: 22, horizontal: true, innerMarginTop: 4 }),
    element('TEXT', 4, 'Цвет: ${product.view.color}, размер ${product.size}', { textFont: 'Tahoma', textSize: 9, wordWrap: true }),
    element('LINE', 5, '', { width: 170, height: 1, position: { x: 14, y: 150 } }),
    element('BARCODE', 6, '${product.article}', { type: 'code128', height: 12, scale: 1, includeText: true, textSize: 9, position: { x: 40, y: 160 } }),
    element('TEXT', 7, 'Дата печати: ${todayDate()}', { textFont: 'Courier', textSize: 7, position: { x: 14, y: 255 }, width: 170 }),
  ]);
}

export function jobText(labelObject, data = productData(), session = SESSION) {
  return JSON.stringify({ session, label: labelObject, data });
}
