// First script of every document: marks the page as hosted by the shell and
// creates the internals object that every later script extends.
Object.defineProperty(window, 'isKavra', { value: true })

if (!('__KAVRA_INTERNALS__' in window)) {
  const internals = {}
  Object.defineProperty(internals, 'plugins', { value: {} })
  Object.defineProperty(window, '__KAVRA_INTERNALS__', { value: internals })
}
