// The development build's page: each document reports itself (a number of
// its own, its origin), a bridge call, every key press and every change of
// its height; it writes one console message the test finds on the program's
// standard error.
;(async function () {
  const doc = String(Math.floor(Math.random() * 1e9))
  const { call, report } = window.e2e
  window.addEventListener('keydown', (e) => {
    report('key', { doc, key: e.key, ctrl: e.ctrlKey, shift: e.shiftKey })
  })
  window.addEventListener('resize', () => {
    report('resize', { doc, height: window.innerHeight })
  })
  console.warn('quenora-dev-console ' + doc) // the console line the test looks for
  const version = await call('plugin:app|version')
  report('loaded', { doc, origin: location.origin, height: window.innerHeight, version })
})()
