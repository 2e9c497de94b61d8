// Publishes the IPC pattern the page runs under, frozen all the way down.
;(function () {
  function deepFreeze(value) {
    if (value !== null && typeof value === 'object' && !Object.isFrozen(value)) {
      for (const key of Reflect.ownKeys(value)) {
        deepFreeze(value[key])
      }
      Object.freeze(value)
    }
    return value
  }

  Object.defineProperty(window.__KAVRA_INTERNALS__, '__KAVRA_PATTERN__', {
    value: deepFreeze(__TEMPLATE_pattern__)
  })
})()
