Object.defineProperty(window.__KAVRA_INTERNALS__.plugins, 'path', {
  value: { sep: __TEMPLATE_sep__, delimiter: __TEMPLATE_delimiter__ }
})
