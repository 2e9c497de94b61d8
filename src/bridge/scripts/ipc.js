// The dispatch entry every invoke goes through. Under the "brownfield"
// pattern a message is handed to the transport unchanged.
;(function () {
  const pattern = window.__KAVRA_INTERNALS__.__KAVRA_PATTERN__.pattern
  const isolationOrigin = __TEMPLATE_isolation_origin__

  function dispatch(message) {
    if (pattern === 'brownfield') {
      window.__KAVRA_INTERNALS__.postMessage(message)
      return
    }
    // No other pattern is built into this shell.
    console.error(
      `[KAVRA] IPC pattern "${pattern}" is not supported` +
        (isolationOrigin ? ` (isolation origin ${isolationOrigin})` : '')
    )
  }

  Object.defineProperty(window.__KAVRA_INTERNALS__, 'ipc', {
    value: Object.freeze(dispatch)
  })
})()
