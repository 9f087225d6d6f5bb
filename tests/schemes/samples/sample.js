// Line comment
/**
 * Adds the prices.
 * @param {Array} rows the rows
 */
'use strict';
import { total } from "./lib.js";
const rx = /ab+c\/[a-z\]]+/gi, half = 10 / 2 / 1;
let big = 0x1F_FFn + 0o17 + 0b1010 + 1.5e-3 + .25;
class Cart extends Base {
  #items = [];
  static of(...items) {
    return new Cart(items.map(x => x?.price ?? 0));
  }
  get size() { return this.#items.length; }
}
async function load(url) {
  try {
    const res = await fetch(`${url}/items?n=${count({ a: 1, b: { c: 2 } })}`);
    if (!res.ok) throw new Error("bad \"status\": " + res.status);
  } catch (e) {
    console.log('failed: \x41\u{1F600}', e);
  } finally {
    done = typeof res === "undefined" || res instanceof Response;
  }
}
const multi = `first line
second line ${1 + 2}
third line`;
switch (kind) {
  case 1: break;
  default: debugger;
}
var list = [
  1, 2,
  3
];
