import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  renderText, localizeTemplateText, hasObjectInModel, getObjectInModel, isFillablePlaceholder,
  dateTextFormat, dateTimeTextFormat, currentDateText,
} from '../../../src/labels/page/js/template_text.mjs';
import { FIXED_NOW } from './harness.mjs';
import { productData } from './fixtures.mjs';

const data = {
  ...productData(),
  count: 100,
  ratio: 12.5,
  flag: true,
  nothing: null,
  product_name: 'Подчёркнутое имя',
  list: ['a'],
};

test('placeholders render values as texts', () => {
  const cases = [
    ['a number', '${count}', '100'],
    ['a fraction', '${ratio}', '12.5'],
    ['a boolean', '${flag}', 'true'],
    ['an object', '${product.view}', ''],
    ['a nested object', '${product.view.model.brand}', ''],
    ['the root object', '${product}', ''],
    ['null', '${nothing}', ''],
    ['an array', '${list}', ''],
    ['a missing path', '${product.weight}', ''],
    ['a path through a text', '${product.name.length}', ''],
    ['blanks between values kept', 'Арт. ${product.article}  ${product.size}', 'Арт. FT-2041  48'],
    ['a name with "_"', '${product_name}', 'Подчёркнутое имя'],
    ['a blank inside', '${product.name }', '${product.name }'],
    ['a hyphen inside', '${product-name}', '${product-name}'],
    ['a digit first', '${1st}', '${1st}'],
    ['an empty name', '${product..name}', '${product..name}'],
    ['a call other than the dates', '${constructor.constructor()}', '${constructor.constructor()}'],
    ['the date', '${todayDate()}', '5 марта 2026'],
    ['the date and time', 'Печать: ${todayDateTime()}', 'Печать: 05.03.2026 14:07:09'],
    ['the date without parentheses', '${todayDate}', ''],
    ['a translated text', 'i18n:label_text.price', 'Цена'],
  ];
  for (const [name, text, expected] of cases) assert.equal(renderText(text, data, FIXED_NOW), expected, name);
});

// The checks and the rendering share one grammar: whatever the checks accept is filled in.
// A placeholder outside the grammar stays as written and the checks refuse it.
test('every placeholder the checks accept is substituted', () => {
  const cases = [
    // content, accepted by the checks, substituted when rendered
    ['product.name', true, true],
    ['product_name', true, true],
    ['product.view.model.brand.name', true, true],
    ['nothing', true, true],
    ['todayDate()', true, true],
    ['todayDateTime()', true, true],
    ['product.weight', false, true],
    ['todayDate', false, true],
    ['constructor', false, true],
    ['product.name ', false, false],
    ['product-name', false, false],
    ['a\\b', false, false],
    ['1st', false, false],
    ['product..name', false, false],
    ['(x)', false, false],
  ];
  for (const [content, accepted, substituted] of cases) {
    const text = `\${${content}}`;
    assert.equal(isFillablePlaceholder(content, data), accepted, content);
    assert.equal(renderText(text, data, FIXED_NOW) !== text, substituted, content);
  }
});

test('paths follow own properties of objects only', () => {
  const cases = [
    ['product.name', true],
    ['product.view.model.brand', true],
    ['nothing', true],
    ['product.weight', false],
    ['product.name.length', false],
    ['constructor', false],
    ['product.toString', false],
    ['', false],
    ['product.', false],
  ];
  for (const [path, exists] of cases) assert.equal(hasObjectInModel(path, data), exists, path);
  assert.equal(getObjectInModel('constructor', data), '');
  const parsed = JSON.parse('{"__proto__": {"x": "own"}}');
  assert.equal(renderText('${__proto__.x}', parsed), 'own');
});

test('translation keys become Russian texts', () => {
  const cases = [
    ['i18n:label_text.price', 'Цена'],
    ['i18n:label_text.of', ' из '],
    ['i18n:label.barcode_outside', 'Штрихкод не помещается на этикетке. Измените его ширину или расположение.'],
    ['i18n:label_text.missing_key', 'label_text.missing_key'],
    ['i18n:constructor', 'constructor'],
    ['i18n:Цена шт', 'i18n:Цена Шт'],
    ['i18n:ШК Короб', 'i18n:ШК короба'],
    ['10 шт', '10 шт'],
    ['', ''],
  ];
  for (const [text, expected] of cases) assert.equal(localizeTemplateText(text), expected, text);
  assert.equal(localizeTemplateText(undefined), undefined);
});

test('dates are written the Russian way', () => {
  const cases = [
    [new Date(2026, 2, 5, 14, 7, 9), '5 марта 2026', '05.03.2026 14:07:09', '5.3.2026'],
    [new Date(2025, 0, 1, 0, 0, 0), '1 января 2025', '01.01.2025 00:00:00', '1.1.2025'],
    [new Date(1999, 11, 31, 23, 59, 59), '31 декабря 1999', '31.12.1999 23:59:59', '31.12.1999'],
    [new Date(2024, 4, 9, 9, 5, 3), '9 мая 2024', '09.05.2024 09:05:03', '9.5.2024'],
  ];
  for (const [date, long, stamp, short] of cases) {
    assert.equal(dateTextFormat(date), long);
    assert.equal(dateTimeTextFormat(date), stamp);
    assert.equal(currentDateText(date), short);
  }
});
