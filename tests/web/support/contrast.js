// WCAG's contrast ratio of the page's own texts: every element outside the
// terminal's grid that shows text, its colour against the first background
// colour behind it. Runs in the page.
'use strict';

function pageTextContrasts() {
  const channel = (value) => {
    const c = value / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  const parse = (colour) => {
    const [r, g, b, a = 1] = colour.match(/[\d.]+/g).map(Number);
    return { r, g, b, a };
  };
  const luminance = ({ r, g, b }) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  const background = (element) => {
    for (let at = element; at; at = at.parentElement) {
      const colour = parse(getComputedStyle(at).backgroundColor);
      if (colour.a > 0) return colour;
    }
    return { r: 255, g: 255, b: 255, a: 1 };
  };
  const results = [];
  for (const element of document.body.querySelectorAll('*')) {
    if (element.closest('.xterm') || element.closest('.visually-hidden')) continue;
    const text = [...element.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE).map((node) => node.textContent).join('').trim();
    if (text === '' || element.getClientRects().length === 0) continue;
    const fore = luminance(parse(getComputedStyle(element).color));
    const back = luminance(background(element));
    const ratio = (Math.max(fore, back) + 0.05) / (Math.min(fore, back) + 0.05);
    results.push({ text: text.slice(0, 40), ratio: Math.round(ratio * 100) / 100 });
  }
  return results;
}

// The page's texts, each with its ratio.
function textContrasts(page) {
  return page.evaluate(`(${pageTextContrasts.toString()})()`);
}

module.exports = { textContrasts };
